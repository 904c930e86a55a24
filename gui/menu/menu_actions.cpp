/*
 * Store edits for context-menu items that change elements, operations or an image's step in place;
 * those that change the store take the model lock first, while the step check and the RGBA
 * conversion take none.
 */
#include "gui/menu/menu_actions.h"

#include "gui/render/laser_render.h"
#include "platform/geom/scene_units.h"
#include "platform/image/convert.h"

#include <algorithm>

namespace vantrel::gui {

using elements::ElementPtr;

void duplicate_emphasized(elements::Elemental& store, int copies, std::mt19937& random) {
    auto lock = elements::lock_model();
    auto originals = store.elems({.emphasized = true});
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<ElementPtr> added;
    for (int k = 0; k < copies; ++k) {
        // Each set draws one colour as three channels from the shared generator, so a fixed seed
        // repeats the colours.
        int r = channel(random), g = channel(random), b = channel(random);
        auto colour = geom::Color::from_rgb(r, g, b);
        // Set k sits (k + 1) x 5 mm from the originals, e.g. 10 mm for the second set.
        double offset = geom::SCENE_UNITS_PER_MM * 5.0 * (k + 1);
        for (const auto& e : originals) {
            auto copy = e->clone();
            copy->matrix.post_translate(offset, offset);
            copy->stroke = colour;
            added.push_back(copy);
        }
    }
    store.add_elems(added);
    store.classify(added);
    store.set_selected(std::vector<ElementPtr>{});
}

void reclassify(elements::Elemental& store) {
    auto lock = elements::lock_model();
    // Slots may be empty; those are skipped.
    for (const auto& op : store.operation_slots())
        if (op)
            op->children.clear();
    store.classify(store.elems());
}

void add_passes(elements::LaserOperation& op, int passes) {
    auto lock = elements::lock_model();
    // Passes not yet enabled count as one run, and an enabled count below 1 counts as 1: from off,
    // adding 2 gives 3; from 3, adding 1 gives 4.
    const std::int64_t runs = op.passes_custom ? std::max<std::int64_t>(1, op.passes) : 1;
    op.passes_custom = true;
    op.passes = runs + passes;
}

void rasterize_into_operation(elements::Elemental& store, const elements::OperationPtr& op) {
    auto lock = elements::lock_model();
    std::vector<ElementPtr> drawn;
    for (const auto& e : op->children)
        if (e)
            drawn.push_back(e);
    auto bounds = elements::Elemental::bounding_box(drawn);
    // No usable children, or none with bounds, leaves the operation untouched, and so does a
    // failed raster.
    if (!bounds)
        return;
    const auto step = static_cast<double>(op->raster_step);
    auto picture = LaserRender::make_raster(drawn, bounds, step);
    if (!picture)
        return;
    auto image = elements::Element::make(elements::ImagePayload{picture, op->raster_step});
    // Pixels are scaled by the step and placed at the bounds' minimum corner; e.g. step 2 over a
    // 1000-unit-high box gave 500 rows.
    image->matrix =
        geom::Matrix::translation(bounds->min_x, bounds->min_y) * geom::Matrix::scaling(step, step);
    image->values.set("raster_step", std::to_string(op->raster_step));
    store.add_elem(image);
    // The drawn elements stay in the store; only the operation's list is replaced.
    op->children = {image};
}

void set_image_step(elements::Elemental& store, const ElementPtr& image, int step) {
    auto lock = elements::lock_model();
    image->values.set("raster_step", std::to_string(step));
    // A picture made from an operation carries its own step, which the job reads before the
    // value: it must follow too, or the job plots at the old step.
    if (auto* picture = std::get_if<elements::ImagePayload>(&image->payload);
        picture && picture->raster_step)
        picture->raster_step = step;
    auto& m = image->matrix;
    // Rotation and shear are dropped; only the translation is kept.
    m = geom::Matrix(step, 0, 0, step, m.e, m.f);
    store.modified(image);
}

bool image_step_checked(const elements::Element& image, int step) {
    // Without raster_step the current step is 1.
    std::int64_t current = image.int_value("raster_step").value_or(1);
    const auto& m = image.matrix;
    const double s = static_cast<double>(current);
    return current == step && (m.a == s || m.b == 0.0 || m.c == 0.0 || m.d == s);
}

void make_rgba(elements::Element& image) {
    auto* payload = std::get_if<elements::ImagePayload>(&image.payload);
    if (!payload || !payload->image || payload->image->mode() == image::Mode::rgba)
        return;
    payload->image = std::make_shared<const image::Image>(image::to_rgba(*payload->image));
}

} // namespace vantrel::gui
