#pragma once
// The project tree in the main frame: a wxTreeCtrl that is the tree model's view and the
// context menu's host. The model (gui/tree/root_node.h) decides everything; this file only
// turns control events into model calls and model calls into control changes.
#include "gui/menu/context_menu.h"
#include "gui/menu/menu_host.h"
#include "gui/scene/widgets/scene_host.h"
#include "gui/tree/root_node.h"
#include "gui/tree/tree_view.h"
#include "kernel/device.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/wx.h>

namespace vantrel::gui {

class MainFrameModule;

class TreePanel final : public wxTreeCtrl, public TreeView, public MenuHost, public TreeHooks {
public:
    TreePanel(wxWindow* parent, Device& device, MainFrameModule& module);
    ~TreePanel() override;
    // The frame's module is going away: the panel stops reaching it.
    void detach();

    void rebuild();
    // The labels of the tree's nodes depth first, items made or not, for tests and the status
    // line.
    std::vector<std::string> labels() const;
    RootNode* root() const { return root_.get(); }
    const std::shared_ptr<RootNode>& root_object() const { return root_; }
    ContextMenuModel* menu() const { return menu_.get(); }
    // The menu of a scene element (the scene's right click on the selection), shown at the
    // pointer over `window`.
    void popup_for_element(wxWindow& window, const elements::ElementPtr& element);
    // Runs an action of the context menu: the rebuild it asks for follows a change it made to
    // the design in place (an operation's children or fields), which the store does not
    // announce, so the design counts as changed.
    void run_menu_action(const std::function<void()>& action);

    // --- TreeHooks: the scene's clicks ---
    void select_in_tree_by_selected() override;
    void activate_selected_node() override;
    // Shown once the scene's event has returned, over the main frame.
    void create_menu(const elements::ElementPtr& element) override;

    // --- TreeView ---
    void clear() override;
    TreeItem add_root(const std::string& text) override;
    TreeItem append(TreeItem parent, const std::string& text) override;
    void set_text(TreeItem item, const std::string& text) override;
    void set_text_colour(TreeItem item, std::optional<TreeColour> colour) override;
    void set_background(TreeItem item, std::optional<TreeColour> colour) override;
    void set_icon(TreeItem item, const TreeIcon& icon) override;
    void select(TreeItem item, bool selected) override;
    void expand_all() override;
    std::vector<TreeItem> selection() const override;

    // --- MenuHost ---
    void request_rebuild() override;
    void request_redraw() override;
    void open_window(const std::string& name, const Value& argument) override;
    void console(const std::string& line) override;
    void property_update(const Value& object) override;
    bool load(const std::filesystem::path& path) override;
    void warn(const std::string& title, const std::string& text) override;
    std::vector<std::string> raster_scripts() const override;

    // The scene is drawing a picture that takes more than one frame: a large design's tree
    // starts and fills only between pictures, not between their slices, where its slices would
    // hold back each one of the picture's. Held at most `longest_hold`, so a scene that never
    // rests still gets its tree.
    void hold_fill_while(std::function<bool()> scene_drawing) {
        scene_drawing_ = std::move(scene_drawing);
    }
    static constexpr std::chrono::seconds longest_hold{5};

private:
    // The fill waits for the scene; true while it does (and a look again is set).
    bool fill_held();
    void on_right_click(wxTreeEvent& event);
    int image_index(const TreeIcon& icon);
    // Adds nodes for a slice of time and, while the tree is not whole, asks for the next
    // slice after the events waiting (paints, the loading dialog, keys) have had their turn.
    void start_rebuild();
    void fill_step(std::chrono::steady_clock::time_point until);
    // Designs of more elements than this start their tree at the next idle turn.
    static constexpr std::size_t large_design = 5'000;
    // Well under the time a frame may be held back.
    static constexpr std::chrono::milliseconds fill_slice{30};
    // Makes the next page of children under every parent whose last item made is in view.
    void show_seen_pages();
    // Shows the context menu and runs the action chosen.
    void popup_menu(wxWindow& window, const MenuTree& items);

    Device* device_;
    MainFrameModule* module_;
    std::shared_ptr<elements::Elemental> store_;
    std::shared_ptr<RootNode> root_;
    std::unique_ptr<ContextMenuModel> menu_;
    bool menu_action_running_ = false;
    // A context menu of the tree or the scene is showing.
    bool menu_open_ = false;
    wxImageList* images_ = nullptr; // owned by the control
    std::unordered_map<std::string, int> named_images_;
    std::unordered_map<const void*, int> picture_images_;
    // The image of each look (an icon's RGBA bytes) in the list.
    std::unordered_map<std::string, int> look_images_;
    // A rebuild's icons reuse the pictures of the last one; a picture kept here stays alive
    // so its address is not taken by another one.
    std::vector<std::shared_ptr<const image::Image>> pictures_;
    bool fill_asked_ = false;
    bool start_asked_ = false;
    bool show_check_asked_ = false;
    // While the scene draws a picture in slices, the fill waits and looks again shortly.
    std::function<bool()> scene_drawing_;
    std::optional<std::chrono::steady_clock::time_point> held_since_;
    wxTimer held_timer_;
};

} // namespace vantrel::gui
