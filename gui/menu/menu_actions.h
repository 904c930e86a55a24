#pragma once
// The context menu's actions that change the store directly rather than through the console.
// Each takes the model lock.
#include "kernel/elements/elemental.h"

#include <cstdint>
#include <random>
#include <string>

namespace vantrel::gui {

// n sets of copies of the emphasized elements, set k moved 5 mm x (k + 1) right and down in
// one random stroke colour; added, classified, and the selection cleared.
void duplicate_emphasized(elements::Elemental& store, int copies, std::mt19937& random);
// Every element out of every operation, then all classified anew.
void reclassify(elements::Elemental& store);
// `passes` more runs of the operation: its passes enabled and raised by that many. The count is
// a field of the operation, so the design saved keeps it and the operation window shows it;
// copies of the element list, which no file keeps, were lost on saving.
void add_passes(elements::LaserOperation& op, int passes);
// The operation's elements drawn into one picture at its raster step, which becomes its only
// element (and is added to the store). Nothing without bounds; throws ValueError for a
// picture past the pixel cap or a step that is not positive.
void rasterize_into_operation(elements::Elemental& store, const elements::OperationPtr& op);
// The image's step set to n: "raster_step" n, the matrix a uniform scale by n at the former
// translation; reported modified.
void set_image_step(elements::Elemental& store, const elements::ElementPtr& image, int step);
// Whether the menu checks "Step n" for the image.
bool image_step_checked(const elements::Element& image, int step);
// An image's picture in RGBA, converted in place when it is in another mode.
void make_rgba(elements::Element& image);

} // namespace vantrel::gui
