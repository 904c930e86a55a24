/*
 * Carries out the start-up options on a store: a parsed path is added as a stroked element, a
 * matrix is composed onto every element, and the store is classified for --auto. The transform and
 * --auto passes hold the model lock over the whole loop.
 */
#include "kernel/elements/startup_support.h"

#include "platform/geom/path_data.h"
#include "platform/geom/transform_parser.h"

namespace vantrel::elements {

ElementPtr add_path_element(Elemental& store, std::string_view path_data) {
    // Parsing comes first, so a ParseError leaves before anything reaches the store.
    auto element = Element::make(geom::parse_path(path_data));
    element->stroke = geom::Color::from_rgb(0, 0, 255);
    store.add_elem(element);
    return element;
}

void transform_elements(Elemental& store, const geom::Matrix& matrix) {
    auto lock = lock_model();
    for (const auto& e : store.elems()) {
        // The new matrix is on the left, so it applies after the element's own. A scaling here
        // scales positions that the element's matrix has already moved.
        e->matrix = matrix * e->matrix;
        store.modified(e);
    }
}

void transform_elements(Elemental& store, std::string_view transform_list) {
    transform_elements(store, geom::parse_transform(transform_list));
}

std::vector<OperationPtr> operations_for_auto(Elemental& store, std::optional<double> speed) {
    auto lock = lock_model();
    // Classifying and reading ops() happen under one lock, so the returned list matches the
    // classification just made.
    store.classify(store.elems());
    auto live = store.ops();
    if (speed)
        for (const auto& op : live)
            op->speed = *speed;
    return live;
}

} // namespace vantrel::elements
