/*
 * Implements the element's copy, its geometry queries, its parsing of text values and its one-line
 * listing form. The box queries build on one another: untransformed_bbox gives the raw box of the
 * path or picture, corners_bbox maps that box's four corners through the matrix, and
 * transformed_bbox uses the path's own mapped bounds, falling back to corners_bbox for a picture.
 * plot_path turns a picture's mapped box into a closed rectangle. model_mutex supplies the single
 * process-wide recursive mutex.
 */
#include "kernel/elements/element.h"

#include "kernel/elements/element_lock.h"
#include "kernel/elements/model_lock.h"
#include "platform/geom/ascii_case.h"
#include "platform/geom/path_data.h"

#include <charconv>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <vector>

namespace vantrel::elements {

// A function-local static, so the mutex is built on first use. Because it is recursive, a thread
// that already holds it may lock it again.
std::recursive_mutex& model_mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The decorations are not copied, so the copy starts with default flags and no cache or cached
// bounds. Copying the payload variant gives a text its own boxed words, as the tests check, while
// a picture's pixel pointer stays shared.
ElementPtr Element::clone() const {
    auto copy = std::make_shared<Element>(payload);
    copy->matrix = matrix;
    copy->stroke = stroke;
    copy->fill = fill;
    copy->stroke_width = stroke_width;
    copy->values = values;
    return copy;
}

std::optional<geom::BBox> Element::untransformed_bbox() const {
    geom::BBox box;
    // A text matches neither branch, so its box stays as constructed and the emptiness check below
    // returns nothing.
    if (auto p = path())
        box = p->bbox();
    else if (auto i = image(); i && i->image && !i->image->empty())
        box = geom::BBox(0.0, 0.0, i->image->width(), i->image->height());
    if (box.empty())
        return std::nullopt;
    return box;
}

std::optional<geom::BBox> Element::corners_bbox() const {
    auto box = untransformed_bbox();
    if (!box)
        return std::nullopt;
    // The corners rule can be wider than the geometry: a 10 by 10 square turned 45° has corners
    // spanning about 14.1 in each direction.
    return box->corners_transformed(matrix);
}

std::optional<geom::BBox> Element::transformed_bbox() const {
    if (auto p = path()) {
        // Bounds the mapped path itself, which is tighter than its mapped corners once a rotation
        // is applied.
        auto box = p->bbox(matrix);
        if (box.empty())
            return std::nullopt;
        return box;
    }
    // A picture is a rectangle: its mapped corners are its tight box.
    return corners_bbox();
}

geom::Path Element::plot_path() const {
    if (auto p = path())
        return p->transformed(matrix);
    geom::Path out;
    if (is_image()) {
        if (auto box = transformed_bbox()) {
            out.move_to({box->min_x, box->min_y})
                .line_to({box->min_x, box->max_y})
                .line_to({box->max_x, box->max_y})
                .line_to({box->max_x, box->min_y})
                .close();
        }
    }
    return out;
}

bool is_locked(const Element& element) {
    const std::string* lock = element.values.find("lock");
    if (!lock)
        return false;
    // The value is lower-cased before comparing, so "TRUE" counts as locked, while "yes" or "2"
    // leave the element unlocked.
    const std::string value = geom::ascii_lower(*lock);
    return value == "true" || value == "1";
}

std::optional<std::int64_t> Element::int_value(std::string_view name) const {
    const std::string* found = values.find(name);
    if (!found)
        return std::nullopt;
    std::string_view text = *found;
    // Only plain spaces are trimmed, not tabs or newlines.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // A single leading '+' is dropped before parsing, so " +42 " yields 42.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects parse errors, out-of-range numbers, trailing text such as "4x", and input that is
    // empty after trimming.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::int64_t Element::raster_step() const {
    // Any picture step that is set wins, even 0, and the value table is never consulted for it.
    if (const ImagePayload* picture = image(); picture && picture->raster_step)
        return *picture->raster_step;
    return int_value("raster_step").value_or(1);
}

std::string Element::repr() const {
    // Listings cut this text and users compare them, so its shape stays fixed: the kind, then
    // stroke and fill when set (short, so a cut listing still shows them), then the kind's own
    // data, then the matrix when it is not the identity.
    std::vector<std::string> parts;
    // The kind defaults to "Path" and is replaced only for a text or a picture.
    std::string kind = "Path";
    if (auto t = text()) {
        kind = "Text";
        // A text contributes only its quoted words; its font, size and anchor are not listed.
        parts.push_back("'" + t->text + "'");
    } else if (is_image()) {
        kind = "Image";
    }
    if (stroke)
        parts.push_back("stroke='" + stroke->to_text() + "'");
    if (fill)
        parts.push_back("fill='" + fill->to_text() + "'");
    if (auto p = path()) {
        parts.push_back("d='" + geom::write_path_data(*p) + "'");
    } else if (auto i = image(); i && i->image) {
        parts.push_back(fmt::format("width={}, height={}, mode='{}'", i->image->width(),
                                    i->image->height(), image::mode_name(i->image->mode())));
    }
    if (!matrix.is_identity())
        parts.push_back("transform='" + matrix.to_svg() + "'");
    return fmt::format("{}({})", kind, fmt::join(parts, ", "));
}

} // namespace vantrel::elements
