#pragma once
// The document walk's state, shared by the files that implement it (not a public header).
#include "platform/geom/matrix.h"
#include "platform/svg/document.h"
#include "platform/svg/source_positions.h"
#include "platform/svg/style_sheet.h"
#include "platform/svg/values.h"

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::svg::detail {

namespace fs = std::filesystem;
using geom::Matrix;

// Where the walk is: the space of the current element's children and what they inherit.
struct Context {
    Matrix matrix;
    std::shared_ptr<const PackedValues> inherited;
    double viewport_width = 0.0, viewport_height = 0.0; // 100% for lengths, user units
    double font_size = 16.0;                            // computed, user units
    int use_depth = 0;
    int depth = 0; // containers entered, uses included
};

// The viewport a use gives the symbol or svg it draws.
struct UseSize {
    std::optional<double> width, height;
};

enum class Axis { x, y, other };

// A length in user units, % against the context's viewport along axis (the diagonal rule for
// Axis::other); nothing when the text does not read.
std::optional<double> length_in(std::string_view text, const Context& ctx, Axis axis,
                                double font_size, double ppi);

class Walker {
public:
    // `size`: the parsed text's bytes, against which the walk's progress is told.
    Walker(const ReadOptions& options, std::string_view name, const fs::path& folder,
           const SourcePositions& positions, Document& document, std::size_t size)
        : options_(options)
        , name_(name)
        , folder_(folder)
        , positions_(positions)
        , document_(document)
        , size_(size) {}

    // Walks the document from its root element into the document's nodes.
    void read(pugi::xml_node root);

private:
    [[noreturn]] void fail_at(pugi::xml_node node, const std::string& message) const;
    void warn(std::string message) { document_.warnings.push_back(std::move(message)); }
    // A length attribute of the element in user units; nothing when absent or unreadable.
    std::optional<double> own_length(const Values& values, std::string_view name,
                                     const Context& ctx, Axis axis, double font_size) const;

    void collect_style_sheets(pugi::xml_node root);
    const pugi::xml_node* find_by_id(std::string_view id);

    std::string resolve_tag(pugi::xml_node el, const Context& ctx) const;
    Values cascade(pugi::xml_node el, const Context& ctx, std::string_view tag);
    const std::vector<const Declaration*>& matching_rules(std::string_view tag, std::string_view id,
                                                          std::string_view classes);
    Matrix own_transform(pugi::xml_node el, const Values& values, const Context& ctx) const;
    double font_size_of(const Values& values, const Context& ctx) const;
    bool hidden(const Values& values) const;
    bool conditions_pass(pugi::xml_node el) const;

    void walk(pugi::xml_node el, const Context& ctx, const UseSize* use_size, bool is_root);
    void walk_children(pugi::xml_node el, const Context& ctx);
    void walk_use(pugi::xml_node el, const Values& values, const Context& ctx);
    std::optional<Context> viewport_context(pugi::xml_node el, const Values& values,
                                            const Context& ctx, const UseSize* use_size,
                                            bool is_root);

    void add_path(pugi::xml_node el, std::string_view tag, Values values, const Context& ctx);
    void add_text(pugi::xml_node el, Values values, const Context& ctx);
    void add_image(pugi::xml_node el, Values values, const Context& ctx);
    void add_generic(pugi::xml_node el, std::string tag, Values values, const Context& ctx);
    void set_paint(Node& node, const Values& values, const Context& ctx, double font_size) const;
    // Adds a node to the document; one drawn through use only while the memory that use has
    // drawn stays within its budget.
    void push(Node node, const Context& ctx);

    const ReadOptions& options_;
    std::string_view name_;
    const fs::path& folder_;
    const SourcePositions& positions_;
    Document& document_;

    pugi::xml_node root_;
    StyleSheet sheet_;
    std::optional<std::unordered_map<std::string_view, pugi::xml_node>> ids_;
    std::vector<pugi::xml_node_struct*> active_; // containers being walked, for use cycles
    std::size_t use_elements_ = 0;
    std::size_t use_bytes_ = 0; // about what the nodes drawn through use hold
    bool use_budget_warned_ = false;
    std::size_t size_;
    std::size_t walked_ = 0;   // elements entered, for the progress
    std::size_t furthest_ = 0; // the furthest offset told
    bool depth_warned_ = false;

    // Scratch reused from element to element.
    std::vector<PackedValues::Assignment> assignments_;
    std::vector<Declaration> style_declarations_;
    std::unordered_map<std::string, std::vector<const Declaration*>> match_cache_;
    std::vector<const Declaration*> uncached_match_;
    std::string match_key_;
};

} // namespace vantrel::svg::detail
