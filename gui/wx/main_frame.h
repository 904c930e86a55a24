#pragma once
// The main window "Vantrel": ribbon, menus, project tree, scene and a three-field status bar.
// Like every window it is two objects: MainFrameModule is the Module the device holds, and
// MainFrame is the toolkit frame that wx owns and destroys. The module keeps a weak reference
// to the frame; the frame keeps a plain pointer back, cleared when the module lets go.
#include "gui/windows/window_table.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/device.h"
#include "kernel/listener.h"
#include "kernel/module.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/wx.h>

class wxMenu;
class wxTreeCtrl;

namespace vantrel::gui {

// The frame's menu and ribbon ids.
enum MainFrameId {
    ID_IMPORT = wxID_HIGHEST + 1,
    ID_ZOOM_SIZE,
    ID_HIDE_GRID,
    ID_HIDE_BACKGROUND,
    ID_HIDE_GUIDES,
    ID_INVERT,
    ID_FLIP_XY,
    ID_WEBPAGE,
    ID_RIBBON_OPEN,
    ID_RIBBON_SAVE,
    ID_CLOSE_WINDOW,
    ID_LANGUAGE_FIRST,
    ID_RECENT_FIRST = ID_LANGUAGE_FIRST + 10,
    ID_CLEAR_RECENT = ID_RECENT_FIRST + 10,
    // One id per row of window_launchers().
    ID_LAUNCHER_FIRST,
};

class GuiModule;
class MainFrame;
class PositionPage;
class ScenePanel;
struct KeyRoute;
class TreePanel;

class MainFrameModule final : public Module, public Restorable, public FrameOwner {
public:
    static constexpr const char* registry_name = "Vantrel";

    MainFrameModule(Device& device, const OpenArgs& args);
    ~MainFrameModule() override;

    void initialize(Channel& channel) override;
    void finalize(Channel& channel) override;
    void shutdown(Channel& channel) override;
    void restore(const OpenArgs& args) override;

    MainFrame* frame() const { return frame_.get(); }
    wxWindow* frame_window() const override;
    Device& owner() const { return *device(); }

    // --- files ---
    // True when a loader took the file. A file no loader reads is false; a file that a loader
    // could not read is reported with its reason and leaves the design as it was.
    bool load(const std::filesystem::path& path);
    void load_or_open(const std::filesystem::path& path);
    void open_dialog(const std::optional<std::filesystem::path>& start = std::nullopt);
    void new_project();
    void save();
    void save_as();
    // Loads each file in order; one error lists the files that no loader took.
    void drop(const std::vector<std::filesystem::path>& paths);
    void clear_recent();
    void populate_recent_menu();
    const std::optional<std::filesystem::path>& working_file() const { return working_file_; }

    // --- view ---
    void toggle_draw_mode(std::int64_t bit);
    void refresh_scene();
    // The units or the bed changed: the grid and rulers are worked out again.
    void rescale_scene();
    void rebuild_tree();
    // Opens the window of that name on the device (or the kernel) with the frame as parent;
    // a window this build does not have says so in the status bar.
    void open_window(const std::string& name, bool on_kernel, OpenArgs args = {});
    // A window button or menu item: with the store's operations when the launcher asks.
    void open_launcher(const WindowLauncher& launcher);
    // A request from the close box, Exit or Ctrl+W.
    bool close_requested();
    void on_resized(int width, int height);
    // The frame is going away without a close event.
    void finalize_from_frame();

    int status_updates() const { return status_updates_; }

private:
    void listen_signals();
    void unlisten_signals();
    void listen(const std::string& code, std::function<void(const SignalArgs&)> fn);
    void set_status(int field, const std::string& text);
    GuiModule* gui() const;

    wxWeakRef<MainFrame> frame_;
    std::vector<std::pair<std::string, ListenerKey>> listening_;
    std::vector<std::string> controls_;
    std::optional<std::filesystem::path> working_file_;
    std::optional<std::int64_t> pipe_state_;
    int status_updates_ = 0;
    bool closing_ = false;
};

class MainFrame final : public wxFrame {
public:
    explicit MainFrame(MainFrameModule& module);
    ~MainFrame() override;

    void detach_module();
    MainFrameModule* module() const { return module_; }

    wxMenu* recent_menu() const { return recent_menu_; }
    ScenePanel* scene() const { return scene_; }
    PositionPage* position() const { return position_; }
    TreePanel* tree() const { return tree_; }
    void check_view_items(std::int64_t draw_mode);
    void add_languages_menu(const std::vector<std::string>& available, std::int64_t current);
    void show_tree(bool shown);

private:
    void build_ribbon();
    void build_menus();
    void on_close(wxCloseEvent& event);
    void on_key(wxKeyEvent& event);
    void on_key_up(wxKeyEvent& event);
    void clear_last_answer();
    void write_key_line(const KeyRoute& route, wxKeyEvent& event);

    MainFrameModule* module_;
    wxMenu* recent_menu_ = nullptr;
    ScenePanel* scene_ = nullptr;
    PositionPage* position_ = nullptr;
    TreePanel* tree_ = nullptr;
};

void register_main_frame(Device& kernel);

} // namespace vantrel::gui
