#pragma once
// Reading an SVG document into a flat list of the things it draws, in document order.
//
// The walk: svg (root and nested), g and a are groups; switch takes its first child whose
// conditions pass; use draws the element or symbol it references; defs, symbol, clipPath,
// mask, pattern, marker, gradients, metadata, title, desc, foreignObject and style draw
// nothing. path and the basic shapes become path nodes, text (with its tspans) a text node,
// image an image node; any other element becomes a generic node and is not entered (so the
// program's own `operation` and `note` elements are found by their tag). Groups themselves
// give no node.
//
// Styles cascade as in SVG: presentation attributes, then <style> rules, then the `style`
// attribute, then the important declarations of the rules and last those of `style`; values
// inherit into descendants (see values.h), and whatever an element sets itself wins over what
// it inherits, also from the `use` that draws it. An element whose visibility is
// "hidden" is left out (its children may still show when they say "visible"); display="none"
// leaves out the element and everything inside it.
//
// Units: each node's `transform` maps its own user space to the output space: the options'
// outer transform, then the root's viewBox, then every ancestor's transform, then its own.
// A loader that works in scene units (1/1000 inch) passes scale(1000 / ppi) as the outer
// transform.
//
// What a loader does with the nodes (p pixels per inch, scene units of 1/1000 inch):
//   ReadOptions o;
//   o.ppi = p;
//   o.outer_transform = geom::Matrix::scaling(1000 / p, 1000 / p);
//   o.viewport_width = {bed_width_mm, geom::LengthUnit::Mm}; // and the height
//   Document doc = read_svg_file(file, o);  // throws ReadError; warnings in doc.warnings
//   for (Node& n : doc.nodes) switch (n.kind) {
//   case NodeKind::path:    // n.path.transformed(n.transform), when not empty; n.stroke,
//                           // n.fill, n.transformed_stroke_width(), n.id
//   case NodeKind::text:    // *n.text, placed by n.transform
//   case NodeKind::image:   // *n.picture, n.transform maps its pixels to the scene
//   case NodeKind::generic: // n.tag "note": n.values.get("text"); "operation": its fields
//   }                       // from n.values (an inherited "color" included)
// and every node's n.values.to_map() becomes the element's values (the program's own files
// carry "vantrel", its namespace prefix, on every element).
#include "platform/geom/color.h"
#include "platform/geom/length.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path.h"
#include "platform/image/image.h"
#include "platform/svg/values.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::svg {

inline constexpr std::string_view svg_namespace = "http://www.w3.org/2000/svg";
inline constexpr std::string_view xlink_namespace = "http://www.w3.org/1999/xlink";

enum class NodeKind { path, text, image, generic };

struct TextContent {
    // The character data of the text and its tspans, white space handled as xml:space says.
    std::string text;
    // The first value of the text's x and y lists (else of its first tspan's), user units.
    double x = 0.0, y = 0.0;
    double font_size = 16.0; // user units
    std::string font_family;
    std::string font_weight = "normal";
    std::string font_style = "normal";
    std::string anchor = "start"; // text-anchor: start, middle or end
};

struct Node {
    NodeKind kind = NodeKind::generic;
    // Local name in lower case ("path", "rect" for a rectangle read as a path, "operation").
    // A generic element outside the SVG namespace keeps its prefix ("i:pgf").
    std::string tag;
    std::string id; // empty when the element has none
    Values values;
    // Own user space to output space. For an image: picture pixels to output space (x, y,
    // width, height and preserveAspectRatio folded in).
    geom::Matrix transform;
    // Paint after the cascade, opacity folded into alpha; a colour without value is "none".
    // Set on path, text and image nodes (defaults: fill black, stroke none).
    std::optional<geom::Color> stroke, fill;
    // In the element's own user units; unset when the document gives none.
    std::optional<double> stroke_width;

    geom::Path path; // path nodes: the geometry in user units, transform not applied
    // Set on text and image nodes only (held apart to keep the many path nodes small).
    std::unique_ptr<TextContent> text;
    std::unique_ptr<image::Image> picture;

    // stroke_width in output units: scaled by the square root of |det(transform)|.
    std::optional<double> transformed_stroke_width() const;
};

struct ReadOptions {
    double ppi = 96.0; // user units per inch, for lengths with absolute units
    // The size used where the document gives none or a percentage (a zero length means the
    // document's own viewBox size).
    geom::Length viewport_width{}, viewport_height{};
    geom::Matrix outer_transform;
    // Seed of the inherited `color` value (what an element without its own `color` reads);
    // empty seeds nothing. currentColor paints black where `color` names no colour.
    std::string current_color = "none";
    // Language that systemLanguage tests in a switch are matched against.
    std::string language = "en";

    // Limits for documents from outside.
    std::size_t max_entity_expansion = std::size_t{1} << 20; // bytes added by entities
    std::size_t max_picture_bytes = std::size_t{64} << 20;   // one referenced picture file
    int max_use_depth = 32;                                  // use inside use inside ...
    int max_nesting_depth = 256; // containers inside containers (deeper ones are left out)
    std::size_t max_use_elements = 1'000'000; // elements drawn through use, all together
    std::size_t max_use_bytes = std::size_t{64} << 20; // what those elements hold, about

    // Told what each drawn node holds, in bytes (about: its size, segments, pixels and texts),
    // as it is made; and now and then the fraction of the document walked. Either may throw to
    // stop the read (a memory budget, a cancel); the exception comes out of read_svg. May be
    // empty.
    std::function<void(std::size_t)> on_node_bytes;
    std::function<void(double)> on_progress;
};

struct Document {
    // A deque, so that a caller turning the nodes into something else can free them from the
    // front as it goes (a large drawing is then never held twice at the peak).
    std::deque<Node> nodes;
    // Things left out that the user may want to know about ("picture 'x.png' ... skipped").
    std::vector<std::string> warnings;
};

// A document that cannot be read: the file, the position (line and column from 1; 0 when
// unknown) and what was wrong. what() gives all of it in one line.
class ReadError : public std::runtime_error {
public:
    ReadError(std::string file, std::string message, std::size_t line = 0, std::size_t column = 0);
    const std::string& file() const { return file_; }
    const std::string& message() const { return message_; }
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }

private:
    std::string file_, message_;
    std::size_t line_, column_;
};

// Reads a file; pictures given by relative names are looked up beside it.
Document read_svg_file(const std::filesystem::path& file, const ReadOptions& options = {});
// Reads a document held in memory; `name` is used in messages, `folder` for relative
// picture names (an empty folder allows only data: pictures and absolute paths).
Document read_svg(std::string text, std::string_view name, const std::filesystem::path& folder,
                  const ReadOptions& options = {});

} // namespace vantrel::svg
