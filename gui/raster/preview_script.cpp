/*
 * Shrinks a raster script for the wizard's quick preview. preview_reduction maps the picture's
 * corners through the matrix, divides the box by the last enabled resample step to get full-size
 * pixels, and picks the whole factor that keeps the quick picture at least as large as the
 * preview. reduced_script then coarsens the resample step by that factor and scales the other
 * steps' pixel lengths down to match.
 */
#include "gui/raster/preview_script.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel::gui {

namespace {

// A field counts only when it is present, numeric and finite; anything else reads as absent, and
// callers leave it unchanged.
std::optional<double> number(const planning::ScriptStep& s, const char* key) {
    const Value* v = s.field(key);
    if (!v || !v->is_number())
        return std::nullopt;
    const auto real = v->to_real();
    if (!real || !std::isfinite(*real))
        return std::nullopt;
    return real;
}

// The raster step of the last enabled resample step, which sets the full picture's pixels.
std::optional<double> last_resample_step(const planning::RasterScript& steps) {
    std::optional<double> found;
    // Later matches overwrite found, so the last enabled resample step with a step of at least 1
    // wins; a step of 2.7 counts as 2.
    for (const auto& s : steps)
        if (s.name == "resample" && s.enable)
            if (const auto step = number(s, "step"); step && *step >= 1)
                found = std::trunc(*step);
    return found;
}

} // namespace

int preview_reduction(const planning::RasterScript& steps, int picture_width, int picture_height,
                      const geom::Matrix& matrix, int preview_width, int preview_height) {
    const std::optional<double> step = last_resample_step(steps);
    // No resample step, or any size below 1, means no reduction.
    if (!step || preview_width < 1 || preview_height < 1 || picture_width < 1 || picture_height < 1)
        return 1;
    // The placed picture's box in scene units, as the resample step measures it.
    double left = std::numeric_limits<double>::infinity(), right = -left, top = left,
           bottom = -left;
    // All four corners are mapped, because a rotation or flip can carry any of them to an edge of
    // the box.
    for (const geom::Point corner : {geom::Point{0, 0}, geom::Point{double(picture_width), 0},
                                     geom::Point{0, double(picture_height)},
                                     geom::Point{double(picture_width), double(picture_height)}}) {
        const geom::Point p = matrix.apply(corner);
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    // For the test's 250 mm print, 3000 x 2000 pixels span about 9843 x 6562 units; at step 2 that
    // is 4921 x 3281 pixels, or 8.1 and 7.7 times a 605 x 424 preview, and the smaller ratio gives
    // 7.
    const double full_width = (right - left) / *step, full_height = (bottom - top) / *step;
    const double by = std::min(full_width / preview_width, full_height / preview_height);
    // Below twice the preview the full picture is used, and a non-finite ratio also gives 1.
    if (!std::isfinite(by) || by < 2)
        return 1;
    // Capped at 1000 and truncated toward zero.
    return static_cast<int>(std::min(by, 1000.0));
}

planning::RasterScript reduced_script(const planning::RasterScript& steps, int reduction) {
    planning::RasterScript out = steps;
    // A reduction of 1 or less returns an unchanged copy.
    if (reduction <= 1)
        return out;
    const double k = reduction;
    bool resampled = false;
    // Order matters: a crop is rescaled only once a resample step earlier in the script has been
    // rescaled, since only then are its bounds in the coarser pixels.
    for (auto& s : out) {
        if (s.name == "resample" && s.enable) {
            if (const auto step = number(s, "step"); step && *step >= 1) {
                // A step of 2 with a reduction of 4 becomes 8.
                s.fields.set("step",
                             Value(static_cast<std::int64_t>(std::trunc(*step)) * reduction));
                resampled = true;
            }
        } else if (s.name == "unsharp_mask") {
            if (const auto radius = number(s, "radius"))
                s.fields.set("radius", Value(*radius / k));
        } else if (s.name == "halftone") {
            // Cells of 1 pixel lose the tone of the dots: 2 at least, unless they were less.
            if (const auto sample = number(s, "sample"); sample && *sample >= 2)
                s.fields.set("sample", Value(std::max<std::int64_t>(
                                           2, std::llround(std::trunc(*sample) / k))));
            // The sample above has a floor of 2 (10 over 4 rounds to 3); oversample has none, so 4
            // over 4 gives 1 and 1 over 8 gives 0.
            if (const auto over = number(s, "oversample"))
                s.fields.set("oversample", Value(std::llround(std::trunc(*over) / k)));
        } else if (s.name == "crop" && resampled) {
            // A crop without a list of bounds is left as it is.
            const Value* bounds = s.field("bounds");
            if (!bounds || !bounds->is_list())
                continue;
            std::vector<Value> scaled;
            // Numeric bounds are divided by the reduction, and any other items are copied as they
            // are.
            for (const Value& b : bounds->as_list().items)
                scaled.push_back(b.is_number() ? Value(*b.to_real() / k) : b);
            s.fields.set("bounds", Value::list(std::move(scaled)));
        }
    }
    return out;
}

} // namespace vantrel::gui
