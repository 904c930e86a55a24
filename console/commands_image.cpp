// The image command: the store's pictures listed, and the selected ones outlined, run through
// a raster script, split, resampled, dithered, recoloured, cropped, enhanced, filtered,
// turned, saved and stretched. A picture is swapped whole for its edited copy, so a renderer
// or a job that holds the old one keeps it unchanged; every edit marks the element altered,
// since its size, bounds and render cache may all have changed.
#include "console/console.h"
#include "console/element_support.h"
#include "console/image_edits.h"
#include "console/image_save.h"
#include "console/listing.h"
#include "console/parsers.h"
#include "kernel/device.h"
#include "kernel/elements/element_lock.h"
#include "planning/actualize.h"
#include "planning/raster_scripts.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"
#include "platform/image/tones.h"

#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <map>

namespace vantrel::console {
namespace {

using elements::Element;
using elements::Elemental;
using elements::ElementPtr;
using image::Image;
using image::Mode;

// Built once per image command and handed to the chosen sub-command. images holds only emphasized
// elements with a non-null, non-empty picture. ctx and store are references valid only for that
// call.
struct ImageContext {
    CommandContext& ctx;
    Elemental& store;
    std::vector<ElementPtr> images; // the emphasized pictures
    Arguments args;                 // after the sub-word
};

// Dereferences without a check. Callers pass elements from ic.images, which image_command has
// already filtered.
const Image& picture_of(const Element& e) {
    return *e.image()->image;
}

void set_picture(ImageContext& ic, const ElementPtr& e, Image picture) {
    std::get<elements::ImagePayload>(e->payload).image =
        std::make_shared<const Image>(std::move(picture));
    ic.store.altered(e);
}

// Each selected picture replaced by `edit` of it, with `answer` (when given) per picture.
void edit_each(ImageContext& ic, const std::function<Image(const Image&)>& edit,
               std::string_view answer = {}) {
    // One BoundsDeferral spans the loop: made before the first swap and destroyed after the last.
    const Elemental::BoundsDeferral once(ic.store);
    for (const auto& e : ic.images) {
        set_picture(ic, e, edit(picture_of(*e)));
        // The answer is written once per picture, so two selected pictures give it twice.
        if (!answer.empty())
            ic.ctx.out(answer);
    }
}

// The payload's step wins, then the "raster_step" value, then 1. This is why step_command writes
// both.
std::int64_t step_of(const Element& e) {
    if (auto i = e.image(); i && i->raster_step)
        return *i->raster_step;
    return e.int_value("raster_step").value_or(1);
}

// The picture as the raster plotter would walk it: resampled onto the raster grid when its
// placement is more than a scale by its step and a move.
planning::Actualized actual(const Element& e) {
    const auto step = static_cast<double>(step_of(e));
    const geom::Matrix& m = e.matrix;
    if (m.b == 0.0 && m.c == 0.0 && m.a == step && m.d == step)
        return {picture_of(e), m};
    return planning::actualize(picture_of(e), m, static_cast<int>(step_of(e)));
}

// Uses every emphasized element, not only pictures, and adds an axis-aligned rectangle around each
// transformed box. Elements without a box are skipped.
void outline_paths(ImageContext& ic) {
    const auto chosen = emphasized_elements(ic.store);
    for (const auto& e : chosen) {
        const auto box = e->transformed_bbox();
        if (!box)
            continue;
        geom::Path outline;
        outline.move_to({box->min_x, box->min_y})
            .line_to({box->min_x, box->max_y})
            .line_to({box->max_x, box->max_y})
            .line_to({box->max_x, box->min_y})
            .close();
        ic.ctx.console.add_element(Element::make(std::move(outline)));
    }
}

// With no word, lists the registered raster script names. Otherwise the named script is looked up
// and its result applied to each selected picture.
void wizard(ImageContext& ic) {
    Device& root = ic.ctx.root;
    if (ic.args.empty()) {
        const auto names = root.registry().names("raster_script");
        if (names.empty())
            return ic.ctx.out("No Raster Scripts Found.");
        for (const auto& name : names)
            ic.ctx.out(fmt::format("Raster Script: {}", name));
        return;
    }
    const auto script = planning::RasterScripts::find(root, ic.args[0]);
    if (!script)
        return ic.ctx.out(fmt::format("Raster Script {} is not registered.", ic.args[0]));
    const Elemental::BoundsDeferral once(ic.store);
    for (const auto& e : ic.images)
        planning::apply_wizard_result(ic.store, e,
                                      planning::RasterScripts::wizard_image(*e, *script));
}

// Works on the whole selection, not just pictures. Removing the "lock" value is what unlocks.
void unlock(ImageContext& ic) {
    ic.ctx.out("Unlocking Elements...");
    for (const auto& e : emphasized_elements(ic.store)) {
        if (elements::is_locked(*e)) {
            e->values.erase("lock");
            ic.ctx.out(fmt::format("Unlocked: {}", e->repr()));
        } else {
            ic.ctx.out(fmt::format("Element was not locked: {}", e->repr()));
        }
    }
}

// Both bounds must parse as reals. Each picture is first brought onto the raster grid. A clone
// carrying that matrix and the thresholded picture is added beside the original, which is left as
// it was.
void threshold(ImageContext& ic) {
    const auto low = ic.args.size() > 0 ? parse_real(ic.args[0]) : std::nullopt;
    const auto high = ic.args.size() > 1 ? parse_real(ic.args[1]) : std::nullopt;
    if (!low || !high)
        return ic.ctx.out("Threshold values improper.");
    std::vector<ElementPtr> copies;
    for (const auto& e : ic.images) {
        auto made = actual(*e);
        auto copy = e->clone();
        copy->matrix = made.matrix;
        std::get<elements::ImagePayload>(copy->payload).image =
            std::make_shared<const Image>(threshold_grey(made.picture, *low, *high));
        copies.push_back(std::move(copy));
    }
    ic.store.add_elems(copies);
}

void resample(ImageContext& ic) {
    const Elemental::BoundsDeferral once(ic.store);
    for (const auto& e : ic.images) {
        // Unlike actual, always resamples, even when the placement already matches the step.
        auto made = planning::actualize(picture_of(*e), e->matrix, static_cast<int>(step_of(*e)));
        // The new matrix is set before the picture swap, so altered sees both changes together.
        e->matrix = made.matrix;
        set_picture(ic, e, std::move(made.picture));
    }
}

void dither(ImageContext& ic) {
    edit_each(ic, [](const Image& p) {
        // RGBA pictures have their transparency turned white before the one-bit dither.
        return image::to_one_bit_dithered(p.mode() == Mode::rgba ? image::transparent_to_white(p)
                                                                 : p);
    });
}

void remove_colour_command(ImageContext& ic) {
    if (ic.args.empty())
        return ic.ctx.out("Must specify a color, and optionally a distance.");
    // Refused both when the word does not parse and when it parses to a colour with no value.
    const auto colour = parse_color(ic.args[0]);
    if (!colour || !colour->has_value())
        return ic.ctx.out("Color Invalid.");
    // Distance defaults to 50. A negative or non-numeric second word is refused.
    double distance = 50.0;
    if (ic.args.size() > 1) {
        const auto given = parse_real(ic.args[1]);
        if (!given || *given < 0.0)
            return ic.ctx.out("Color distance is invalid.");
        distance = *given;
    }
    edit_each(ic, [&](const Image& p) { return remove_colour(p, *colour, distance); });
}

void add_colour_command(ImageContext& ic) {
    if (ic.args.empty())
        return ic.ctx.out("Must specify a color, to add.");
    const auto colour = parse_color(ic.args[0]);
    if (!colour || !colour->has_value())
        return ic.ctx.out("Color Invalid.");
    edit_each(ic, [&](const Image& p) { return add_colour(p, *colour); });
}

void crop(ImageContext& ic) {
    constexpr std::string_view usage = "image crop <left> <upper> <right> <lower>";
    if (ic.args.size() < 4)
        return ic.ctx.out(usage);
    const CommandContext& c = ic.ctx;
    // Lengths are converted by the console's length rules, then truncated to whole pixels. Values
    // past ±1e9 are refused first, so the int casts stay in range.
    const double box[4] = {c.length_x(ic.args[0]), c.length_y(ic.args[1]), c.length_x(ic.args[2]),
                           c.length_y(ic.args[3])};
    for (double v : box)
        if (!std::isfinite(v) || std::abs(v) > 1e9)
            return ic.ctx.out(usage);
    const int left = static_cast<int>(box[0]), upper = static_cast<int>(box[1]);
    const int right = static_cast<int>(box[2]), lower = static_cast<int>(box[3]);
    const Elemental::BoundsDeferral once(ic.store);
    for (const auto& e : ic.images) {
        const Image& p = picture_of(*e);
        // The pixel box must lie within the picture and hold at least one pixel.
        if (left < 0 || upper < 0 || right > p.width() || lower > p.height() || left >= right ||
            upper >= lower) {
            ic.ctx.out(usage);
            continue;
        }
        set_picture(ic, e, image::crop(p, left, upper, right, lower));
    }
}

// contrast, brightness, color and sharpness.
void enhancement(ImageContext& ic, std::string_view word, std::string_view title,
                 Image (*enhance)(const Image&, double)) {
    // The factor is not range-checked here.
    const auto factor = ic.args.empty() ? std::nullopt : parse_real(ic.args[0]);
    if (!factor)
        return ic.ctx.out(fmt::format("image {} <factor>", word));
    edit_each(ic, [&](const Image& p) {
        // Written inside the edit, so the factor line appears once per picture.
        ic.ctx.out(fmt::format("Image {} Factor: {:f}", title, *factor));
        // One-bit pictures go to grey and palette pictures to RGBA before enhancing; other modes
        // go in as they are.
        const Image mixable = p.mode() == Mode::one_bit   ? image::to_grey(p)
                              : p.mode() == Mode::palette ? image::to_rgba(p)
                                                          : p;
        return enhance(mixable, *factor);
    });
}

std::optional<long long> whole_argument(const ImageContext& ic) {
    return ic.args.empty() ? std::nullopt : parse_integer(ic.args[0]);
}

void invert(ImageContext& ic) {
    edit_each(ic, [&](const Image& p) {
        const bool one_bit = p.mode() == Mode::one_bit;
        // One-bit, palette and RGBA pictures are inverted as RGB. One-bit results are thresholded
        // back to one bit.
        const bool convert = one_bit || p.mode() == Mode::palette || p.mode() == Mode::rgba;
        Image inverted = image::invert(convert ? image::to_rgb(p) : p);
        ic.ctx.out("Image Inverted.");
        return one_bit ? image::to_one_bit_threshold(inverted) : inverted;
    });
}

void save(ImageContext& ic) {
    if (ic.args.empty())
        return ic.ctx.out("No file given.");
    // All words are joined into one name, so a file name may contain spaces. A relative name
    // resolves against the console's current directory.
    const std::string name = join_words(ic.args);
    std::filesystem::path path(name);
    if (path.is_relative())
        path = ic.ctx.console.current_directory() / path;
    for (const auto& e : ic.images) {
        switch (save_picture(picture_of(*e), path)) {
        case SaveOutcome::saved:
            ic.ctx.out(fmt::format("Saved: {}", name));
            break;
        // An unknown format stops at the first picture. A failed write only reports and moves on
        // to the next.
        case SaveOutcome::unknown_format:
            return ic.ctx.out("Could not determine expected format.");
        case SaveOutcome::not_written:
            ic.ctx.out("File could not be written / created.");
            break;
        }
    }
}

void flatrotary(ImageContext& ic) {
    std::vector<double> fractions;
    // Every word must be a real and at least two are needed. Their range is not checked here.
    for (const auto& word : ic.args) {
        const auto value = parse_real(word);
        if (!value)
            return ic.ctx.out("image flatrotary <x1> <x2> ... (fractions of the width, 0 to 1)");
        fractions.push_back(*value);
    }
    if (fractions.size() < 2)
        return ic.ctx.out("image flatrotary <x1> <x2> ... (fractions of the width, 0 to 1)");
    // When flat_rotary gives no result, the picture is kept unchanged.
    edit_each(ic, [&](const Image& p) { return flat_rotary(p, fractions).value_or(p); });
}

using SubCommand = std::function<void(ImageContext&)>;

// A sub-command that edits each picture the same way and answers per picture.
SubCommand each(Image (*edit)(const Image&), std::string answer) {
    return [edit, answer](ImageContext& ic) { edit_each(ic, edit, answer); };
}

const std::map<std::string, SubCommand, std::less<>>& sub_commands() {
    // Built on first use by the initialiser lambda. std::less<> lets find take a key without
    // building a std::string.
    static const std::map<std::string, SubCommand, std::less<>> table = [] {
        std::map<std::string, SubCommand, std::less<>> t;
        t["path"] = outline_paths;
        t["wizard"] = wizard;
        t["unlock"] = unlock;
        t["threshold"] = threshold;
        t["resample"] = resample;
        t["dither"] = dither;
        t["remove"] = remove_colour_command;
        t["add"] = add_colour_command;
        t["crop"] = crop;
        t["contrast"] = [](ImageContext& ic) {
            enhancement(ic, "contrast", "Contrast", image::enhance_contrast);
        };
        t["brightness"] = [](ImageContext& ic) {
            enhancement(ic, "brightness", "Brightness", image::enhance_brightness);
        };
        t["color"] = [](ImageContext& ic) { enhancement(ic, "color", "Color", enhance_color); };
        t["sharpness"] = [](ImageContext& ic) {
            enhancement(ic, "sharpness", "Sharpness", enhance_sharpness);
        };
        for (const auto& [name, answer] :
             std::initializer_list<std::pair<std::string, std::string>>{
                 {"blur", "Image Blurred."},
                 {"sharpen", "Image Sharpened."},
                 {"edge_enhance", "Image Edges Enhanced."},
                 {"find_edges", "Image Edges Found."},
                 {"emboss", "Image Embossed."},
                 {"smooth", "Image Smoothed."},
                 {"contour", "Image Contoured."},
                 {"detail", "Image Detailed."}}) {
            // name and answer are copied into the closure because the initializer_list holding
            // them ends with the loop.
            t[name] = [name = name, answer = answer](ImageContext& ic) {
                edit_each(
                    ic, [&](const Image& p) { return *named_filter(p, name); }, answer);
            };
        }
        t["quantize"] = [](ImageContext& ic) {
            const auto colours = whole_argument(ic);
            // Accepts 1 to 256 colours.
            if (!colours || *colours < 1 || *colours > 256)
                return ic.ctx.out("image quantize <colors>");
            edit_each(
                ic, [&](const Image& p) { return quantize(p, static_cast<int>(*colours)); },
                fmt::format("Image Quantized to {} colors.", *colours));
        };
        t["solarize"] = [](ImageContext& ic) {
            const auto level = whole_argument(ic);
            if (!level)
                return ic.ctx.out("image solarize <threshold>");
            // Out-of-range levels are clamped rather than refused: 300 becomes 255, and the answer
            // shows the clamped value.
            const int threshold = static_cast<int>(std::clamp<long long>(*level, 0, 255));
            edit_each(
                ic, [&](const Image& p) { return solarize(p, threshold); },
                fmt::format("Image Solarized at {} gray.", threshold));
        };
        t["invert"] = invert;
        t["flip"] = each(flip_top_bottom, "Image Flipped.");
        t["mirror"] = each(mirror_left_right, "Image Mirrored.");
        t["ccw"] = each(
            [](const Image& p) { return image::rotate(p, 90, image::Resampling::nearest, true); },
            "Rotated image counterclockwise.");
        t["cw"] = each(
            [](const Image& p) { return image::rotate(p, -90, image::Resampling::nearest, true); },
            "Rotated image clockwise.");
        t["autocontrast"] = [](ImageContext& ic) {
            const auto cutoff = whole_argument(ic);
            // The cutoff must be a whole percentage from 0 to 49.
            if (!cutoff || *cutoff < 0 || *cutoff >= 50)
                return ic.ctx.out("image autocontrast <cutoff-percent>");
            edit_each(
                ic,
                [&](const Image& p) {
                    // RGBA and palette pictures go to RGB and one-bit pictures to grey before
                    // auto-contrast.
                    const Image colour = p.mode() == Mode::rgba || p.mode() == Mode::palette
                                             ? image::to_rgb(p)
                                         : p.mode() == Mode::one_bit ? image::to_grey(p)
                                                                     : p;
                    return image::auto_contrast(colour, static_cast<double>(*cutoff));
                },
                "Image Auto-Contrasted.");
        };
        t["grayscale"] = each(image::to_grey, "Image Grayscale.");
        // Both spellings share one handler.
        t["greyscale"] = t["grayscale"];
        t["equalize"] = each(equalize, "Image Equalized.");
        t["save"] = save;
        t["flatrotary"] = flatrotary;
        return t;
    }();
    return table;
}

// With no words, lists every picture in the store, numbered among pictures only. Otherwise the
// lower-cased sub-word picks the handler. Its exceptions are reported as a failure line, and the
// scene is refreshed after every sub-command, including refused ones.
void image_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    if (args.empty()) {
        Listing listing(ctx.out);
        ctx.out("Images:");
        std::size_t i = 0;
        for (const auto& e : store->elems()) {
            if (!e->is_image() || !e->image()->image)
                continue;
            const Image& p = picture_of(*e);
            ctx.out(fmt::format("{}: ({}, {}) {}, {}", i++, p.width(), p.height(),
                                image::mode_name(p.mode()), listed_name(*e)));
        }
        return;
    }
    // Checked before the sub-word, so an unknown sub-word with nothing selected answers "No
    // selected images.".
    if (!store->has_emphasis())
        return ctx.out("No selected images.");
    const auto found = sub_commands().find(ascii_lower(args[0]));
    if (found == sub_commands().end())
        return ctx.out("Image command unrecognized.");
    ImageContext ic{ctx, *store, {}, args.subspan(1)};
    // Only pictures that are present and non-empty are collected. A selection without any leaves
    // images empty, and most sub-commands then change nothing.
    for (const auto& e : emphasized_elements(*store))
        if (e->is_image() && e->image()->image && !e->image()->image->empty())
            ic.images.push_back(e);
    try {
        found->second(ic);
    } catch (const std::exception& error) {
        ctx.out(fmt::format("Image command failed: {}", error.what()));
    }
    refresh_scene(ctx);
}

} // namespace

void register_image_commands(CommandTable& table) {
    table.add("image", image_command);
}

} // namespace vantrel::console
