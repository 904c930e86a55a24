#pragma once
// What the project tree needs of a tree control, so the tree's model runs without a display:
// the wx adapter (gui/wx/frame/tree_panel.h) implements it over wxTreeCtrl, tests record
// it.
#include "platform/image/image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel::gui {

// An item of the control; null is no item.
using TreeItem = void*;

// An opaque RGB colour (0xRRGGBB).
using TreeColour = std::uint32_t;

// An icon by its name in the icon set, or a picture (scaled into the 20 x 20 image list).
using TreeIcon = std::variant<std::string, std::shared_ptr<const image::Image>>;

inline constexpr TreeColour TREE_YELLOW = 0xFFFF00;
inline constexpr TreeColour TREE_CYAN = 0x00FFFF;
inline constexpr TreeColour TREE_RED = 0xFF0000;

class TreeView {
public:
    virtual ~TreeView() = default;
    // Deletes every item and starts a new image list.
    virtual void clear() = 0;
    virtual TreeItem add_root(const std::string& text) = 0;
    virtual TreeItem append(TreeItem parent, const std::string& text) = 0;
    virtual void set_text(TreeItem item, const std::string& text) = 0;
    // Nothing is the control's default colour.
    virtual void set_text_colour(TreeItem item, std::optional<TreeColour> colour) = 0;
    virtual void set_background(TreeItem item, std::optional<TreeColour> colour) = 0;
    virtual void set_icon(TreeItem item, const TreeIcon& icon) = 0;
    // Changes the control's selection; the control may report it as a selection change.
    virtual void select(TreeItem item, bool selected) = 0;
    virtual void expand_all() = 0;
    virtual std::vector<TreeItem> selection() const = 0;
};

} // namespace vantrel::gui
