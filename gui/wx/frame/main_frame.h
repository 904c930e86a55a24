#pragma once
// The main window "Vantrel": ribbon, menus, project tree, scene and a three-field status bar.
// It stands on the tool windows' skeleton (gui/wx/windows/tool_window.h): MainFrameModule is
// the Module the device holds, MainFrame the toolkit frame that wx owns and destroys. Beside
// the skeleton's weak pointer, the frame keeps a plain pointer to the module for its handlers,
// cleared when the window closes.
#include "gui/before_leaving.h"
#include "gui/unsaved_design.h"
#include "gui/window_names.h"
#include "gui/windows/window_table.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/device.h"
#include "kernel/module.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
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
class TreePanel;

class MainFrameModule final : public ToolWindow, private LeavingHost {
public:
    static constexpr const char* registry_name = window_names::Vantrel;

    MainFrameModule(Device& device, const OpenArgs& args);
    ~MainFrameModule() override;

    // GUI thread only; null once the frame is gone.
    MainFrame* frame() const;

    // --- files ---
    // True when a loader took the file. A file no loader reads is false; a file that a loader
    // could not read is reported with its reason and leaves the design as it was.
    bool load(const std::filesystem::path& path);
    // The read of a file begun before the frame opens (begin_read), so that it goes on while
    // the window is built. The load of that file takes it when the read's settings are still
    // those the load would read with, else it cancels it and reads again.
    struct EarlyRead;
    static std::shared_ptr<EarlyRead> begin_read(Device& device, const std::filesystem::path& path);
    bool load(const std::filesystem::path& path, std::shared_ptr<EarlyRead> early);
    void load_or_open(const std::filesystem::path& path);
    void open_dialog(const std::optional<std::filesystem::path>& start = std::nullopt);
    // Asks first when the design holds changes no file keeps.
    void new_project();
    // True once the design is in a file; a cancelled dialog or a failed save is false.
    bool save();
    bool save_as();
    // Loads each file in order; one error lists the files that no loader took.
    void drop(const std::vector<std::filesystem::path>& paths);
    void clear_recent();
    void populate_recent_menu();
    const std::optional<std::filesystem::path>& working_file() const { return working_file_; }
    // Changes a close or New would lose.
    bool unsaved_changes() const override;
    // A close the user asked for (close box, Ctrl+W, Exit, Ctrl+Q): true once every question
    // allows it; a running job the user agreed to stop is cut short by Kernel::stop_run. A
    // close by the program (the console, a device shutdown) is never asked about.
    bool may_quit();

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
    void on_resized(int width, int height);

    int status_updates() const { return status_updates_; }

private:
    // Settings, the frame filled from them, listeners and the frame's controls.
    void on_open(Channel& channel) override;
    // Its close ends its device.
    void on_close(Channel& channel) override;
    void listen_signals();
    void set_status(int field, const std::string& text);
    // The controller's field: its state, and the job's progress while one runs.
    void show_controller_status();
    // "Vantrel V3.0", with " - path" when given.
    void show_title(const std::optional<std::filesystem::path>& path);
    // A property window or the console changed a field of `object` in place: a change of the
    // design when the object is the store's (the job window's copies are not).
    void note_field_edit(const Value& object);
    GuiModule* gui() const;

    // LeavingHost
    bool job_running() const override;
    std::string design_file() const override;
    bool save_design() override { return save(); }
    std::string translate(const char* text) const override;

    std::vector<std::string> controls_;
    std::optional<std::filesystem::path> working_file_;
    std::optional<std::int64_t> pipe_state_;
    std::string progress_line_; // empty while no job runs
    UnsavedDesign unsaved_;
    int status_updates_ = 0;
};

class MainFrame final : public ToolFrame {
public:
    // Built by the module's constructor, before the device attaches it: `device` is the one
    // that opens it.
    MainFrame(MainFrameModule& module, Device& device, wxWindow* parent, long style);
    ~MainFrame() override;

    void detach_module();
    MainFrameModule* module() const { return module_; }

    wxMenu* recent_menu() const { return recent_menu_; }
    ScenePanel* scene() const { return scene_; }
    PositionPage* position() const { return position_; }
    TreePanel* tree() const { return tree_; }
    void check_view_items(std::int64_t draw_mode);
    void add_languages_menu(const std::vector<std::string>& available, std::int64_t current);
    // The Languages menu's radio on that language, however it was chosen.
    void check_language(std::int64_t index);
    void show_tree(bool shown);
    // Gives the keyboard to the scene, where the key bindings are heard, also when the toolkit
    // lost its focus while the frame was disabled.
    void give_keys_to_scene();

private:
    void build_ribbon();
    void build_menus();
    void clear_last_answer();
    // A line a key binding wrote; `press` is false for the release half.
    void write_key_line(const std::string& line, bool press);

    MainFrameModule* module_;
    wxMenu* recent_menu_ = nullptr;
    ScenePanel* scene_ = nullptr;
    PositionPage* position_ = nullptr;
    TreePanel* tree_ = nullptr;
};

void register_main_frame(Device& kernel);

} // namespace vantrel::gui
