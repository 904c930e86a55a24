#pragma once
// What the start-up's command-line options do to the project (--path, --transform, --auto);
// the start-up parses the options and reports, these do the work under the model lock.
#include "kernel/elements/elemental.h"
#include "platform/geom/matrix.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vantrel::elements {

// --path: a path element with a blue stroke, added to the store. Throws geom::ParseError on
// text that is not path data, and adds nothing then.
ElementPtr add_path_element(Elemental& store, std::string_view path_data);

// --transform: the matrix applied after every element's own, each element then modified().
void transform_elements(Elemental& store, const geom::Matrix& matrix);
// The same from an SVG transform list; throws geom::ParseError and changes nothing on bad text.
void transform_elements(Elemental& store, std::string_view transform_list);

// --auto: classifies every element and returns the live operations, with `speed` set on each
// when given, for the device's spooler (spool_job() wraps each).
std::vector<OperationPtr> operations_for_auto(Elemental& store,
                                              std::optional<double> speed = std::nullopt);

} // namespace vantrel::elements
