/*
 * Works out what the resample panel shows and writes the panel's choices back into one script
 * step's fields. resample_size maps the picture's content box through the element's matrix, scales
 * it by the raster step and formats it in the chosen unit. resample_pixels_text reports the stored
 * pixel size. ResampleRules reads the step, units and aspect fields, falling back to the first
 * entry, and writes changes. It calls changed_ only for edits that should produce a new picture.
 */
#include "gui/raster/resample_rules.h"

#include "kernel/base/textform.h"
#include "platform/geom/scene_units.h"
#include "platform/image/geometry.h"

#include <cmath>
#include <fmt/format.h>

namespace vantrel::gui {

namespace {

// Unit 1 (percent) always shows "100", and unit 0 or any unknown unit shows whole pixels,
// truncated by the integer cast. In the tests, 200 pixels in inches (unit 2) shows "0.2".
std::string in_units(double pixels, int units) {
    switch (units) {
    case 1:
        return "100";
    case 2:
        return real_repr(pixels / geom::SCENE_UNITS_PER_INCH);
    case 3:
        return real_repr(pixels / geom::SCENE_UNITS_PER_MM);
    case 4:
        return real_repr(pixels / (geom::SCENE_UNITS_PER_MM * 10));
    default:
        return fmt::format("{}", static_cast<std::int64_t>(pixels));
    }
}

} // namespace

const std::vector<std::string>& resample_units() {
    static const std::vector<std::string> units = {"pixels", "percent", "inches", "mm", "cm"};
    return units;
}

std::optional<ResampleSize> resample_size(const elements::Element& image, int units) {
    const elements::ImagePayload* payload = image.image();
    if (!payload || !payload->image)
        return std::nullopt;
    // A picture with no content box has nothing to measure.
    const auto box = image::content_box(*payload->image);
    if (!box)
        return std::nullopt;
    geom::BBox mapped;
    // All four corners are mapped because the matrix may rotate or skew; the size is the box
    // around the mapped corners. Content of 40 x 20 under a 2.5 scaling maps to 100 x 50.
    for (const geom::Point corner :
         {geom::Point(box->left, box->upper), geom::Point(box->right, box->upper),
          geom::Point(box->left, box->lower), geom::Point(box->right, box->lower)})
        mapped.include(image.matrix.apply(corner));
    // Sides are rounded up before they are multiplied by the step: 100 x 50 with step 2 gives 200
    // x 100.
    const double step = static_cast<double>(image.raster_step());
    return ResampleSize{in_units(std::ceil(mapped.width()) * step, units),
                        in_units(std::ceil(mapped.height()) * step, units)};
}

std::string resample_pixels_text(const elements::Element& image) {
    const elements::ImagePayload* payload = image.image();
    // Without a picture the fallback size is 0 x 0.
    const int width = payload && payload->image ? payload->image->width() : 0;
    const int height = payload && payload->image ? payload->image->height() : 0;
    // Stored image_width and image_height values win over the picture's own size, each one
    // independently.
    return fmt::format("{} x {} pixels", image.int_value("image_width").value_or(width),
                       image.int_value("image_height").value_or(height));
}

ResampleRules::ResampleRules(planning::ScriptStep& step, std::function<void()> changed)
    : step_(&step)
    , changed_(std::move(changed)) {}

int ResampleRules::entry() const {
    const Value* v = step_->field("step");
    if (!v || !v->is_number())
        return 0;
    // Truncated, so a step of 4.7 reads as entry 3. Steps outside 1..STEPS, such as 12, read as
    // entry 0.
    const double step = std::trunc(*v->to_real());
    return step >= 1 && step <= STEPS ? static_cast<int>(step) - 1 : 0;
}

int ResampleRules::units() const {
    const Value* v = step_->field("units");
    if (!v || !v->is_number())
        return 0;
    const double u = std::trunc(*v->to_real());
    // Units outside the list of five read as 0, which means pixels.
    return u >= 0 && u < static_cast<double>(resample_units().size()) ? static_cast<int>(u) : 0;
}

bool ResampleRules::aspect() const {
    const Value* v = step_->field("aspect");
    // A step with no aspect field counts as keeping the aspect ratio.
    return !v || v->truthy();
}

bool ResampleRules::choose_step(int entry) {
    if (entry < 0 || entry >= STEPS)
        return false;
    const Value* v = step_->field("step");
    // The same step again writes nothing and sends no signal. A missing or non-number field is
    // always overwritten.
    if (v && v->is_number() && *v->to_real() == entry + 1)
        return false;
    step_->fields.set("step", Value(entry + 1));
    if (changed_)
        changed_();
    return true;
}

bool ResampleRules::choose_dpi(int entry, int step_entry) {
    // Compares against the step drop-down's current entry rather than the field, so choosing the
    // entry already shown does nothing.
    if (entry < 0 || entry >= STEPS || entry == step_entry)
        return false;
    step_->fields.set("step", Value(entry + 1));
    if (changed_)
        changed_();
    return true;
}

void ResampleRules::choose_units(int units) {
    // Units only change how the size boxes read, so changed_ is not called.
    step_->fields.set("units", Value(units));
}

void ResampleRules::set_aspect(bool aspect) {
    step_->fields.set("aspect", Value(aspect));
    // Signals even when the value is unchanged.
    if (changed_)
        changed_();
}

} // namespace vantrel::gui
