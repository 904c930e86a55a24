#include "gui/wx/frame/tree_panel.h"

#include "gui/render/draw_mode.h"
#include "gui/tree/tree_icons.h"
#include "gui/wx/frame/context_popup.h"
#include "gui/wx/frame/main_frame.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "kernel/console_line.h"
#include "kernel/elements/elemental.h"

#include <chrono>
#include <wx/busyinfo.h>
#ifdef __WXGTK3__
#include <dlfcn.h>
#endif
#include <wx/msgdlg.h>

namespace vantrel::gui {
namespace {

wxTreeItemId id_of(TreeItem item) {
    return wxTreeItemId(item);
}

wxColour colour_of(TreeColour rgb) {
    return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                    static_cast<unsigned char>(rgb));
}

constexpr std::size_t icon_pixel_count = TREE_ICON_SIZE * TREE_ICON_SIZE;

// An RGB or RGBA picture as the RGBA bytes of a 20 x 20 icon, centred on transparency when
// smaller: items of one look share one image of the list by these bytes.
std::string icon_rgba(const image::Image& picture) {
    std::string out(icon_pixel_count * 4, '\0');
    const int w = std::min(picture.width(), TREE_ICON_SIZE);
    const int h = std::min(picture.height(), TREE_ICON_SIZE);
    const int left = (TREE_ICON_SIZE - w) / 2, top = (TREE_ICON_SIZE - h) / 2;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto c = picture.color_at(x, y);
            char* p = &out[((top + y) * TREE_ICON_SIZE + left + x) * 4];
            p[0] = static_cast<char>(c.r);
            p[1] = static_cast<char>(c.g);
            p[2] = static_cast<char>(c.b);
            p[3] = static_cast<char>(c.a);
        }
    }
    return out;
}

wxBitmap icon_bitmap(const std::string& rgba) {
    wxImage out(TREE_ICON_SIZE, TREE_ICON_SIZE);
    out.InitAlpha();
    unsigned char* rgb = out.GetData();
    unsigned char* alpha = out.GetAlpha();
    for (std::size_t i = 0; i < icon_pixel_count; ++i) {
        std::copy_n(reinterpret_cast<const unsigned char*>(&rgba[i * 4]), 3, rgb + i * 3);
        alpha[i] = static_cast<unsigned char>(rgba[i * 4 + 3]);
    }
    return wxBitmap(out);
}

// GTK 3 draws a window's scrollbars as overlay indicators that show only while the pointer
// moves over its edge: a pane whose labels run past its right edge looked as if it could not
// scroll. The tree gets scrollbars that stand whenever its content is wider or taller than
// the pane. The toolkit's headers are not part of the build, so the three calls are looked up
// in the GTK the toolkit has loaded; without them the pane keeps the overlay.
void keep_scrollbars_shown(wxWindow& window) {
#ifdef __WXGTK3__
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using SetOverlay = void (*)(void*, int);
    auto type_of = reinterpret_cast<TypeOf>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
    auto is_a = reinterpret_cast<IsA>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    auto set_overlay = reinterpret_cast<SetOverlay>(
        dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    void* widget = window.GetHandle();
    if (type_of && is_a && set_overlay && widget && is_a(widget, type_of()))
        set_overlay(widget, 0);
#else
    (void)window;
#endif
}

} // namespace

TreePanel::TreePanel(wxWindow* parent, Device& device, MainFrameModule& module)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_MULTIPLE | wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT)
    , device_(&device)
    , module_(&module)
    , store_(elements::elements_of(device)) {
    SetName("tree");
    keep_scrollbars_shown(*this);
    // A label cut at the pane's edge shows whole in a tooltip, but never over an open context
    // menu: GTK keeps the tooltip above the menu, where it hid the menu's first items.
    Bind(wxEVT_TREE_ITEM_GETTOOLTIP, [this](wxTreeEvent& event) {
        if (menu_open_)
            event.Veto();
        else
            event.Skip();
    });
    // The fill's slices run when the toolkit is idle: after the events waiting, the timers and
    // the pending calls (the scene's frames among them), so a large design's tree never holds
    // back its first picture.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if ((start_asked_ || fill_asked_) && fill_held())
            return;
        if (start_asked_)
            start_rebuild();
        else if (fill_asked_)
            fill_step(std::chrono::steady_clock::now() + fill_slice);
        if (start_asked_ || fill_asked_)
            event.RequestMore();
    });
    held_timer_.SetOwner(this);
    Bind(
        wxEVT_TIMER, [](wxTimerEvent&) { wxWakeUpIdle(); }, held_timer_.GetId());
    if (store_) {
        root_ = std::make_shared<RootNode>(*this, *store_, *this);
        root_->set_translator([](const std::string& text) { return tr_utf8(text); });
        menu_ = std::make_unique<ContextMenuModel>(*root_, *this);
        menu_->set_translator([](const std::string& text) { return tr_utf8(text); });
    }
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
        event.Skip();
        if (root_)
            root_->on_selection_changed();
    });
    Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
        if (root_)
            root_->activated_node(root_->node_of(event.GetItem().GetID()));
    });
    Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& event) {
        if (root_ && root_->begin_drag(event.GetItem().GetID()))
            event.Allow();
    });
    Bind(wxEVT_TREE_END_DRAG, [this](wxTreeEvent& event) {
        // A drop reorders the design in place.
        if (root_ && event.GetItem().IsOk() && root_->end_drag(event.GetItem().GetID()) && store_)
            store_->design_edited();
    });
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &TreePanel::on_right_click, this);
    // Whatever brought the last item of a page into view (scrolling, a key, opening a
    // branch, a larger pane), it was painted: the next page is made after the paint.
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        event.Skip();
        if (!show_check_asked_ && root_ && !root_->partly_shown().empty()) {
            show_check_asked_ = true;
            CallAfter([this] { show_seen_pages(); });
        }
    });
    rebuild();
}

TreePanel::~TreePanel() {
    // The model's nodes name the control's items: drop them while the control still stands.
    menu_.reset();
    root_.reset();
}

void TreePanel::detach() {
    module_ = nullptr;
    device_ = nullptr;
}

void TreePanel::rebuild() {
    if (!root_ || !device_)
        return;
    // A large design's tree starts when the toolkit is next idle, so the load that asked and
    // the tree's start are two turns of the event loop with the display heard between them.
    if (root_->store().count_elems() > large_design) {
        start_asked_ = true;
        wxWakeUpIdle();
        return;
    }
    start_rebuild();
}

bool TreePanel::fill_held() {
    if (!scene_drawing_ || !scene_drawing_()) {
        held_since_.reset();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!held_since_)
        held_since_ = now;
    // Past the longest hold the fill goes on beside the scene until the scene rests.
    if (now - *held_since_ >= longest_hold)
        return false;
    // Idle turns come only as events do; the timer brings one while the scene is quiet.
    if (!held_timer_.IsRunning())
        held_timer_.StartOnce(10);
    return true;
}

void TreePanel::start_rebuild() {
    start_asked_ = false;
    if (!root_ || !device_)
        return;
    const auto started = std::chrono::steady_clock::now();
    auto mode = device_->get_attr("draw_mode");
    std::int64_t draw_mode = mode && mode->is_int() ? mode->as_int() : 0;
    const bool icons = (draw_mode & DRAW_MODE_ICONS) == 0;
    // A load asks twice (its end and its own signals), and a change of texts or flags keeps
    // the same objects: the tree shown or being filled stays and takes them again.
    if (root_->refresh_if_current(icons)) {
        // The idle turn that brought this was the fill's next slice too.
        if (root_->rebuilding())
            fill_step(started + fill_slice);
        return;
    }
    Freeze();
    root_->start_rebuild(icons);
    Thaw();
    // A small design is whole after the first slice, before this returns; the start of a
    // large one counts against its first slice.
    fill_step(started + fill_slice);
}

void TreePanel::fill_step(std::chrono::steady_clock::time_point until) {
    fill_asked_ = false;
    if (!root_ || !root_->rebuilding())
        return;
    bool whole = false;
    Freeze();
    while (!whole && std::chrono::steady_clock::now() < until)
        whole = root_->continue_rebuild(64);
    Thaw();
    // The next slice when the toolkit is idle again, not as a pending call: the toolkit works
    // off every pending call before it looks at the display again, so a chain of them would
    // hold back every paint and click until the tree is whole.
    if (!whole && !fill_asked_) {
        fill_asked_ = true;
        wxWakeUpIdle();
    }
}

void TreePanel::on_right_click(wxTreeEvent& event) {
    if (!root_ || !menu_)
        return;
    Node* node = root_->node_of(event.GetItem().GetID());
    if (!node)
        return;
    root_->select_for_menu(*node);
    // The selection change may have rebuilt nothing, but the node must still be current.
    if (root_->node_of(event.GetItem().GetID()) != node)
        return;
    popup_menu(*this, menu_->create_menu(node));
}

void TreePanel::popup_for_element(wxWindow& window, const elements::ElementPtr& element) {
    if (menu_)
        popup_menu(window, menu_->create_menu(element));
}

void TreePanel::popup_menu(wxWindow& window, const MenuTree& items) {
    struct Open {
        bool& flag;
        ~Open() { flag = false; }
    } open{menu_open_};
    menu_open_ = true;
    // The tooltip of the label under the pointer goes before the menu shows, whether it is up
    // already or still waiting for its delay.
    UnsetToolTip();
    // The action chosen runs before the popup returns.
    run_menu_action([&] { popup_context_menu(window, items); });
}

void TreePanel::run_menu_action(const std::function<void()>& action) {
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{menu_action_running_};
    menu_action_running_ = true;
    if (action)
        action();
}

void TreePanel::select_in_tree_by_selected() {
    if (root_)
        root_->select_in_tree_by_selected();
}

void TreePanel::activate_selected_node() {
    if (root_)
        root_->activate_selected_node();
}

void TreePanel::create_menu(const elements::ElementPtr& element) {
    CallAfter([this, element] {
        after_buttons_released(*this, [this, element] {
            if (wxWindow* frame = GetParent())
                popup_for_element(*frame, element);
        });
    });
}

std::vector<std::string> TreePanel::labels() const {
    return root_ ? root_->labels() : std::vector<std::string>{};
}

void TreePanel::show_seen_pages() {
    show_check_asked_ = false;
    if (!root_)
        return;
    bool more = false;
    for (Node* parent : root_->partly_shown())
        if (IsVisible(id_of(parent->children[parent->children.shown() - 1]->item)))
            more = root_->show_more(*parent) || more;
    // The new items paint, and that paint looks again.
    if (more)
        Refresh();
}

// --- TreeView ---

void TreePanel::clear() {
    DeleteAllItems();
    images_ = new wxImageList(TREE_ICON_SIZE, TREE_ICON_SIZE);
    AssignImageList(images_);
    named_images_.clear();
    picture_images_.clear();
    look_images_.clear();
    pictures_.clear();
}

TreeItem TreePanel::add_root(const std::string& text) {
    return AddRoot(wx_text(text)).GetID();
}

TreeItem TreePanel::append(TreeItem parent, const std::string& text) {
    return AppendItem(id_of(parent), wx_text(text)).GetID();
}

void TreePanel::set_text(TreeItem item, const std::string& text) {
    SetItemText(id_of(item), wx_text(text));
}

void TreePanel::set_text_colour(TreeItem item, std::optional<TreeColour> colour) {
    SetItemTextColour(id_of(item), colour ? colour_of(*colour) : wxNullColour);
}

void TreePanel::set_background(TreeItem item, std::optional<TreeColour> colour) {
    SetItemBackgroundColour(id_of(item), colour ? colour_of(*colour) : wxNullColour);
}

int TreePanel::image_index(const TreeIcon& icon) {
    if (!images_)
        return -1;
    if (const auto* name = std::get_if<std::string>(&icon)) {
        if (auto it = named_images_.find(*name); it != named_images_.end())
            return it->second;
        const InvertibleIcon* found = find_icon(*name);
        int index = found ? images_->Add(found->GetBitmap()) : -1;
        named_images_[*name] = index;
        return index;
    }
    const auto& picture = std::get<std::shared_ptr<const image::Image>>(icon);
    if (!picture)
        return -1;
    if (auto it = picture_images_.find(picture.get()); it != picture_images_.end())
        return it->second;
    std::string rgba = icon_rgba(*picture);
    auto [look, added] = look_images_.try_emplace(std::move(rgba), -1);
    if (added)
        look->second = images_->Add(icon_bitmap(look->first));
    const int index = look->second;
    picture_images_[picture.get()] = index;
    pictures_.push_back(picture);
    return index;
}

void TreePanel::set_icon(TreeItem item, const TreeIcon& icon) {
    int index = image_index(icon);
    if (index >= 0)
        SetItemImage(id_of(item), index);
}

void TreePanel::select(TreeItem item, bool selected) {
    SelectItem(id_of(item), selected);
}

void TreePanel::expand_all() {
    ExpandAll();
}

std::vector<TreeItem> TreePanel::selection() const {
    wxArrayTreeItemIds ids;
    GetSelections(ids);
    std::vector<TreeItem> out;
    for (const auto& id : ids)
        out.push_back(id);
    return out;
}

// --- MenuHost ---

void TreePanel::request_rebuild() {
    if (menu_action_running_ && store_)
        store_->design_edited();
    if (device_)
        device_->signal("rebuild_tree", {Value(std::int64_t{0})});
}

void TreePanel::request_redraw() {
    if (device_)
        device_->signal("refresh_scene");
}

void TreePanel::open_window(const std::string& name, const Value& argument) {
    if (!module_)
        return;
    OpenArgs args;
    args.positional.emplace_back(argument);
    module_->open_window(name, false, std::move(args));
}

void TreePanel::console(const std::string& line) {
    if (!device_)
        return;
    console_line(*device_, line);
}

void TreePanel::property_update(const Value& object) {
    if (device_)
        device_->signal("element_property_update", {object});
}

bool TreePanel::load(const std::filesystem::path& path) {
    return module_ && module_->load(path);
}

void TreePanel::warn(const std::string& title, const std::string& text) {
    if (device_)
        if (auto gui = gui_module(*device_))
            gui->prompts().message(title, text, PromptIcon::Warning);
}

std::vector<std::string> TreePanel::raster_scripts() const {
    if (!device_)
        return {};
    return device_->device_root().registry().names("raster_script");
}

} // namespace vantrel::gui
