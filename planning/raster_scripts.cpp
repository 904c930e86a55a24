/*
 * Runs raster scripts, which are ordered lists of named steps, over a picture and writes the
 * result back onto an image element. `Pipeline` carries the picture, its placement matrix, the
 * step of the last resample, and two masks. The alpha mask is taken from the starting picture; the
 * empty mask comes from the grayscale step. Each step reads its fields through helpers that give
 * nothing when a field is missing or of the wrong type, and the step then returns unchanged.
 * `wizard_image` feeds the steps to `Pipeline::run` in order and passes over a step that throws
 * one of three error kinds. The built-in scripts are built once, registered on a device as shared
 * payloads, and found again by name.
 */
#include "planning/raster_scripts.h"

#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "kernel/kernel.h"
#include "kernel/registry.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"
#include "platform/image/tones.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <opencv2/core.hpp>
#include <stdexcept>

namespace vantrel::planning {

namespace {

using image::Image;
using image::Mode;

// ---- Reading step fields: nothing when missing or of the wrong type. ----

std::optional<double> real_field(const ScriptStep& s, std::string_view key) {
    // Only a number counts: text or a flag under the key reads as missing.
    const Value* v = s.field(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->to_real();
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and infinities give nothing, so
// they never reach the cast.
std::optional<std::int64_t> whole_field(const ScriptStep& s, std::string_view key) {
    const std::optional<double> v = real_field(s, key);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(*v));
}

// Unlike the number readers, any present value counts here and is read by its truthiness, so a
// flag field is missing only when absent.
std::optional<bool> flag_field(const ScriptStep& s, std::string_view key) {
    const Value* v = s.field(key);
    if (!v)
        return std::nullopt;
    return v->truthy();
}

// All or nothing: one non-number item spoils the whole list. An empty list gives an empty vector.
std::optional<std::vector<double>> numbers(const Value& v) {
    if (!v.is_list())
        return std::nullopt;
    std::vector<double> out;
    for (const Value& item : v.as_list().items) {
        if (!item.is_number())
            return std::nullopt;
        out.push_back(*item.to_real());
    }
    return out;
}

// Tone control points; entries that are empty are left out, a malformed one spoils the list.
std::optional<std::vector<TonePoint>> tone_points(const Value& v) {
    if (!v.is_list())
        return std::nullopt;
    std::vector<TonePoint> out;
    for (const Value& item : v.as_list().items) {
        // A none entry or an empty list is skipped rather than failing the whole list.
        if (item.is_none() || (item.is_list() && item.as_list().items.empty()))
            continue;
        const auto pair = numbers(item);
        // Each kept entry must hold exactly two numbers, an x and a y.
        if (!pair || pair->size() != 2)
            return std::nullopt;
        out.emplace_back((*pair)[0], (*pair)[1]);
    }
    return out;
}

// Taken by value so it can be padded or cut to 256 entries. A curve of 200 values maps greys 200
// to 255 to white (255). Each entry is clamped to 0..255 before narrowing.
image::LookupTable table_of(std::vector<long> values) {
    values.resize(256, 255);
    image::LookupTable table{};
    for (std::size_t i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(std::clamp(values[i], 0L, 255L));
    return table;
}

// 0 where the grey picture holds empty_value, 255 elsewhere.
Image grey_mask(const Image& grey, int empty_value) {
    cv::Mat mask;
    // CMP_NE writes 255 where the pixel differs from `empty_value` and 0 where it equals it.
    cv::compare(grey.pixels(), cv::Scalar(empty_value), mask, cv::CMP_NE);
    return Image::from_pixels(mask, Mode::grey);
}

// Carries the state shared between steps. `step` is set only by resample, `alpha_mask` starts from
// the input picture, and `empty_mask` is set by grayscale.
struct Pipeline {
    Image picture;
    geom::Matrix matrix;
    std::optional<std::int64_t> step;
    std::optional<Image> alpha_mask;
    std::optional<Image> empty_mask;

    // Transparent (or marked empty) pixels become white; a mask that no longer fits the
    // picture is dropped with nothing pasted.
    void apply_masks() {
        // The alpha mask goes first, then the empty mask. Each is reset after its attempt whether
        // or not the paste worked, so a mask is applied at most once.
        for (std::optional<Image>* mask : {&alpha_mask, &empty_mask}) {
            if (!*mask)
                continue;
            try {
                picture = image::paste_onto_white(picture, **mask);
            } catch (const image::ImageError&) {
            }
            mask->reset();
        }
    }

    void run(const ScriptStep& s) {
        const std::string& kind = s.name;
        // Bounds are truncated to int. A disabled step, missing bounds, or a list that is not four
        // numbers is passed over.
        if (kind == "crop") {
            const Value* bounds = s.field("bounds");
            if (!s.enable || !bounds)
                return;
            const auto box = numbers(*bounds);
            if (!box || box->size() != 4)
                return;
            const int left = static_cast<int>((*box)[0]), upper = static_cast<int>((*box)[1]),
                      right = static_cast<int>((*box)[2]), lower = static_cast<int>((*box)[3]);
            // A box with no area would hand on a picture of no pixels: pass it over.
            if (right <= left || lower <= upper)
                return;
            picture = image::crop(picture, left, upper, right, lower);
        } else if (kind == "resample") {
            const auto level = whole_field(s, "step");
            if (!s.enable || !level)
                return;
            // The range check comes before the cast to int, so the narrowing cannot overflow.
            if (*level < 1 || *level > 100000)
                throw ValueError(fmt::format(
                    "resample step must be a whole number of at least 1, not {}", *level));
            // `actualize` resamples the picture to the step and gives the matching matrix. The new
            // picture has another size, so a pending alpha mask is taken again from it and the
            // empty mask, which no longer lines up, is dropped.
            Actualized a = actualize(picture, matrix, static_cast<int>(*level));
            picture = std::move(a.picture);
            matrix = a.matrix;
            step = *level;
            if (alpha_mask)
                alpha_mask = image::alpha_channel(picture);
            empty_mask.reset();
        } else if (kind == "grayscale") {
            const auto red = real_field(s, "red"), green = real_field(s, "green"),
                       blue = real_field(s, "blue"), lightness = real_field(s, "lightness");
            const auto invert = flag_field(s, "invert");
            if (!s.enable || !red || !green || !blue || !lightness || !invert)
                return;
            // Starts from the usual luma weights scaled by the step's factors, then rescales them
            // to sum to `lightness`. With all factors 1, the sum is 1.0, so lightness 1 leaves the
            // weights unchanged and lightness 2 doubles each. A zero lightness or zero sum leaves
            // them as they are.
            double r = *red * 0.299, g = *green * 0.587, b = *blue * 0.114;
            const double sum = r + g + b;
            if (*lightness != 0 && sum != 0) {
                const double scale = sum / *lightness;
                r /= scale, g /= scale, b /= scale;
            }
            // A picture that is already grey is kept as is and the weights go unused.
            if (picture.mode() != Mode::grey)
                picture = image::to_grey_weighted(image::to_rgb(picture), r, g, b, 1.0);
            // The empty mask marks the pixels that will be white in the result. With invert those
            // are the pixels black before inverting; otherwise they are the pixels already white.
            if (*invert) {
                empty_mask = grey_mask(picture, 0);
                picture = image::invert(picture);
            } else {
                empty_mask = grey_mask(picture, 255);
            }
        } else if (kind == "edge_enhance") {
            if (!s.enable)
                return;
            // Only a palette picture is turned grey first; other modes go to edge enhancement
            // unchanged.
            if (picture.mode() == Mode::palette)
                picture = image::to_grey(picture);
            picture = image::edge_enhance(picture);
        } else if (kind == "auto_contrast") {
            const auto cutoff = real_field(s, "cutoff");
            if (!s.enable || !cutoff)
                return;
            // Every mode but palette is turned grey; a palette picture is handed on as it is.
            if (picture.mode() != Mode::palette)
                picture = image::to_grey(picture);
            picture = image::auto_contrast(picture, *cutoff);
        } else if (kind == "tone") {
            const Value* values = s.field("values");
            const Value* type = s.field("type");
            // Tone works only on grey pictures; any other mode is passed over unchanged.
            if (!s.enable || !values || !type || picture.mode() != Mode::grey)
                return;
            const auto points = tone_points(*values);
            if (!points || points->empty())
                return;
            // Only the text "spline" selects the smooth curve. Any other type, text or not, uses
            // straight segments.
            const bool smooth = type->is_text() && type->as_text() == "spline";
            picture =
                image::apply_lookup(picture, table_of(smooth ? spline(*points) : line(*points)));
        } else if (kind == "contrast") {
            const auto contrast = real_field(s, "contrast"),
                       brightness = real_field(s, "brightness");
            if (!s.enable || !contrast || !brightness)
                return;
            // Both values become factors around 1: 0 gives 1 (no change), 25 gives (25 + 128) /
            // 128 ≈ 1.195, and -128 gives 0.
            picture = image::enhance_contrast(picture, (*contrast + 128) / 128);
            picture = image::enhance_brightness(picture, (*brightness + 128) / 128);
        } else if (kind == "gamma") {
            const auto factor = real_field(s, "factor");
            if (!s.enable || !factor || picture.mode() != Mode::grey)
                return;
            image::LookupTable table{};
            // Each grey i maps to 255·(i/255)^(1/factor), so a factor above 1 lifts dark greys.
            // For factor 3.5, grey 64 gives 255·0.251^0.2857 ≈ 172.
            if (*factor != 0)
                for (int i = 0; i < 256; ++i)
                    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(
                        std::nearbyint(255.0 * std::pow(i / 255.0, 1.0 / *factor)), 0.0, 255.0));
            picture = image::apply_lookup(picture, table);
        } else if (kind == "unsharp_mask") {
            const auto percent = real_field(s, "percent"), radius = real_field(s, "radius");
            const auto threshold = whole_field(s, "threshold");
            if (!s.enable || !percent || !radius || !threshold)
                return;
            // The helper takes radius before percent, the reverse of the field order read above.
            picture = image::unsharp_mask(picture, *radius, *percent, static_cast<int>(*threshold));
        } else if (kind == "dither") {
            // Runs before the enable check, so even a disabled dither step pastes the pending
            // masks onto white.
            apply_masks();
            const Value* type = s.field("type");
            // Any type that is not none dithers the same way; its value picks nothing further.
            if (!s.enable || !type || type->is_none())
                return;
            // Transparency left after the masks is flattened to white before the one-bit dither.
            picture = image::to_one_bit_dithered(image::transparent_to_white(picture));
        } else if (kind == "halftone") {
            const auto sample = whole_field(s, "sample"), oversample = whole_field(s, "oversample");
            const auto angle = real_field(s, "angle");
            const auto black = flag_field(s, "black");
            if (!s.enable || !sample || !oversample || !angle || !black)
                return;
            // These bounds keep sample and oversample within int before the casts below.
            if (*sample < 1 || *sample > 1000000 || std::llabs(*oversample) > 1000000)
                throw ValueError(
                    fmt::format("halftone sample must be at least 1 pixel, not {}", *sample));
            picture = halftone(picture, {static_cast<int>(*sample), 2.0, *angle,
                                         static_cast<int>(*oversample), *black});
        }
    }
};

// Builds a list of (x, y) points, each point either a tuple or a two-item list.
Value points_value(std::initializer_list<std::pair<int, int>> points, bool as_tuples) {
    std::vector<Value> items;
    for (const auto& [x, y] : points)
        items.push_back(as_tuples ? Value::tuple({Value(x), Value(y)})
                                  : Value::list({Value(x), Value(y)}));
    return Value::list(std::move(items));
}

// Copies each field into the step's ordered map in the order given.
ScriptStep step(std::string name, bool enable,
                std::initializer_list<std::pair<const char*, Value>> fields) {
    ScriptStep s{std::move(name), enable, {}};
    for (const auto& [key, value] : fields)
        s.fields.set(key, value);
    return s;
}

// Every built-in script starts with a resample at the given step, then a grayscale with neutral
// weights and no inversion. The caller's steps follow in their order.
RasterScript script(int resample_step, std::vector<ScriptStep> rest) {
    RasterScript out = {
        step("resample", true, {{"aspect", true}, {"units", 0}, {"step", resample_step}}),
        step("grayscale", true,
             {{"invert", false}, {"red", 1.0}, {"green", 1.0}, {"blue", 1.0}, {"lightness", 1.0}}),
    };
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Type 0 is a number, not none, so this step dithers when enabled.
ScriptStep dither() {
    return step("dither", true, {{"type", 0}});
}

ScriptStep unsharp(bool enable, int percent, int radius, int threshold) {
    return step("unsharp_mask", enable,
                {{"percent", percent}, {"radius", radius}, {"threshold", threshold}});
}

} // namespace

// A function-local static, so the list is built once on first call and the returned reference
// stays valid for the rest of the program.
const std::vector<std::pair<std::string, RasterScript>>& RasterScripts::built_in() {
    static const std::vector<std::pair<std::string, RasterScript>> scripts = {
        {"Gold", script(3, {step("contrast", true, {{"contrast", 25}, {"brightness", 25}}),
                            unsharp(true, 500, 4, 0), unsharp(false, 150, 1, 0), dither()})},
        {"Stipo",
         script(2, {step("tone", true,
                         {{"type", "spline"},
                          {"values", points_value({{0, 0}, {100, 150}, {255, 255}}, false)}}),
                    step("gamma", true, {{"factor", 3.5}}), unsharp(true, 500, 20, 6), dither()})},
        {"Gravy", script(3, {step("edge_enhance", false, {}),
                             step("auto_contrast", true, {{"cutoff", 3}}), unsharp(true, 500, 4, 0),
                             step("tone", true,
                                  {{"type", "line"},
                                   {"values", points_value({{2, 32},
                                                            {9, 50},
                                                            {30, 84},
                                                            {40, 99},
                                                            {76, 144},
                                                            {101, 170},
                                                            {126, 193},
                                                            {156, 214},
                                                            {181, 230},
                                                            {206, 246},
                                                            {256, 254}},
                                                           true)}}),
                             dither()})},
        {"Xin",
         script(2, {step("tone", true,
                         {{"type", "spline"},
                          {"values", points_value({{0, 0}, {100, 125}, {255, 255}}, false)}}),
                    unsharp(true, 100, 8, 0), dither()})},
        {"Newsy", script(2, {step("contrast", true, {{"contrast", 25}, {"brightness", 25}}),
                             step("halftone", true,
                                  {{"black", true},
                                   {"sample", 10},
                                   {"scale", 2},
                                   {"angle", 22},
                                   {"oversample", 0}}),
                             dither()})},
        {"Simple", script(3, {dither()})},
    };
    return scripts;
}

void RasterScripts::sub_register(Device& device) {
    // Each built-in is copied into its own shared const payload. The factory gives no object, so
    // the entry serves only to carry the script.
    for (const auto& [name, s] : built_in()) {
        ClassEntry entry;
        entry.class_name = name;
        entry.factory = [](Device&, const OpenArgs&) -> std::shared_ptr<Object> { return nullptr; };
        entry.payload = std::make_shared<const RasterScript>(s);
        device.register_class("raster_script", name, std::move(entry));
    }
}

std::shared_ptr<const RasterScript> RasterScripts::find(const Device& device,
                                                        std::string_view name) {
    const std::optional<ClassEntry> entry = device.registry().find("raster_script", name);
    if (!entry)
        return nullptr;
    // The pointer form of `any_cast` gives null when the payload holds some other type, and the
    // lookup then gives nothing.
    const auto* script = std::any_cast<std::shared_ptr<const RasterScript>>(&entry->payload);
    return script ? *script : nullptr;
}

WizardResult RasterScripts::wizard_image(const elements::Element& svg_image,
                                         const RasterScript& operations) {
    const elements::ImagePayload* payload = svg_image.image();
    // Throws when the element has no image payload or its payload has no picture.
    if (!payload || !payload->image)
        throw ValueError("the element holds no picture");
    return wizard_image(*payload->image, svg_image.matrix, operations);
}

WizardResult RasterScripts::wizard_image(const image::Image& picture, const geom::Matrix& matrix,
                                         const RasterScript& operations) {
    // An empty `keep_going` never stops the loop, so the optional always holds a result here.
    return *wizard_image(picture, matrix, operations, {});
}

std::optional<WizardResult> RasterScripts::wizard_image(const image::Image& picture,
                                                        const geom::Matrix& matrix,
                                                        const RasterScript& operations,
                                                        const std::function<bool()>& keep_going) {
    // The alpha mask comes from the untouched input, before any step can change the mode.
    Pipeline p{picture, matrix, std::nullopt, image::alpha_channel(picture), std::nullopt};
    for (const ScriptStep& s : operations) {
        // Asked before each step only, so a no after the last step has begun still yields a
        // result.
        if (keep_going && !keep_going())
            return std::nullopt;
        try {
            p.run(s);
        } catch (const image::ImageError&) {
            // A mode the step cannot work on: the step is passed over.
        } catch (const cv::Exception&) {
        } catch (const std::invalid_argument&) {
        }
    }
    // Masks not used up by a dither step are pasted onto white here, so transparent areas always
    // come out white.
    p.apply_masks();
    return WizardResult{std::move(p.picture), p.matrix, p.step};
}

void apply_wizard_result(elements::Elemental& store, const elements::ElementPtr& element,
                         WizardResult result) {
    // `get_if` gives null when the element's payload is another variant alternative.
    auto* payload = std::get_if<elements::ImagePayload>(&element->payload);
    if (!payload)
        throw ValueError("the element holds no picture");
    // Without a resample in the script, the element keeps its earlier raster step.
    if (result.step) {
        element->values["raster_step"] = std::to_string(*result.step);
        payload->raster_step = *result.step;
    }
    element->matrix = result.matrix;
    element->values["lock"] = "True";
    // A new shared picture replaces the pointer rather than changing the old picture in place.
    payload->image = std::make_shared<const image::Image>(std::move(result.picture));
    // The store is told only after the matrix, values and picture have all been set.
    store.altered(element);
}

void register_raster_scripts(Kernel& kernel) {
    ClassEntry entry;
    entry.class_name = "RasterScripts";
    entry.factory = [](Device&, const OpenArgs&) -> std::shared_ptr<Object> { return nullptr; };
    // Registering the class also hands the device a hook that registers each built-in script on
    // it.
    entry.sub_register = [](Device& d) { RasterScripts::sub_register(d); };
    kernel.register_class("static", "RasterScripts", std::move(entry));
}

} // namespace vantrel::planning
