#pragma once
// An in-memory host for the plug-ins: every suite they use, a log of every call, scripted
// refusals and the host's rules, and a plug-in loaded as a shared module so that unload and
// reload are real. One FakeHost at a time: suites are C function tables without user data.
#include "plugins/host/abi.h"
#include "plugins/host/services.h"
#include "plugins/host/suites.h"
#include "plugins/host/windows.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantrel::host::testing {

struct FakeMenuItem {
    std::string name, group, text;
    std::int32_t options = 0;
    bool checked = false;
};

struct FakeItem {
    std::int32_t id = 0;
    ItemNotifyProc notify = nullptr;
    ItemTrackProc track = nullptr;
    std::int32_t picture = 0;
    std::int32_t style = 0;
    std::int32_t menu_resource = 0;
    std::vector<bool> entry_checked = std::vector<bool>(2, false);
    std::int32_t active_entry = 0;
};

struct FakeDialog {
    std::string name;
    std::int32_t resource = 0, style = 0;
    bool visible = false, destroyed = false;
    HostRect bounds{};
    DialogDestroyProc destroy = nullptr;
    std::string dock_group;
    std::int32_t dock_code = 0;
    std::map<std::int32_t, FakeItem> items;
};

struct Start {
    std::u16string verb, file, params, folder;
    std::int32_t show;
};

// The CS6 host's objects and the native windows inside them.
struct FakeWindow {
    std::string cls;
    std::u16string text;
    std::uint32_t style = 0, ex_style = 0;
    HostRect at{};
    FakeWindow* parent = nullptr;
    std::int32_t id = 0;
    void* instance = nullptr;
    std::map<std::string, void*> props;
    WindowProc proc = nullptr;
    bool destroyed = false;
};

struct FakeFlyoutEntry {
    std::int32_t id = 0;
    std::u16string text;
    bool separator = false, enabled = true;
    std::int32_t mark = 0;
};
struct FakeFlyout {
    std::vector<FakeFlyoutEntry> entries; // in menu order; an insert lands before its item
    bool destroyed = false;
    FakeFlyoutEntry* find(std::int32_t id);
};

struct FakePanel {
    std::u16string id, title;
    std::int32_t states = 0;
    HostPoint size{};
    bool resizable = false, shown = false, destroyed = false;
    FakeFlyout* flyout = nullptr;
    void* user = nullptr;
    std::vector<HostPoint> sizes; // minimum, two preferred, maximum
    FakeWindow* window = nullptr;
    NativeWindow native = nullptr; // a window of the system instead (see `native_window`)
    std::vector<std::uint8_t> icon;
    FlyoutItemProc on_flyout = nullptr;
    PanelProc on_closed = nullptr, on_pre_visibility = nullptr, on_size = nullptr;
    PanelVisibilityProc on_visibility = nullptr;
    PanelStateProc on_state = nullptr;
};

struct FakeControlBar {
    HostPoint size{};
    double min_width = 0, max_width = 0, width = 0;
    HostPoint at{};
    void* user = nullptr;
    FakeWindow* window = nullptr;
    NativeWindow native = nullptr;
    bool destroyed = false;
    ControlBarVisibilityProc on_visibility = nullptr;
    ControlBarProc on_size = nullptr;
};

struct MessageBox {
    std::string text, caption;
    std::uint32_t flags;
};

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;
    static FakeHost& current();

    // The module's PluginMain; false (with why in `log`) when it is not found.
    bool load(const std::string& module_path);
    // dlclose; refused while the plug-in holds an access reference to itself.
    bool unload();
    bool loaded() const { return module_ != nullptr; }

    Err send(const char* caller, const char* selector);
    Err send_menu(const char* selector, MenuItem item);
    Err send_notify(Notifier notifier, const char* type);
    // The user acts on a dialog item: its track procedure with an action and modifiers, or
    // its notify procedure with a notifier of `type`.
    void notify_item(FakeDialog& dialog, std::int32_t id, const std::string& type);
    void track_item(FakeDialog& dialog, std::int32_t id, std::int32_t action,
                    std::int32_t modifiers);

    const BasicSuite* basic() const;
    void* globals() const { return globals_; }

    // State a test reads or scripts.
    std::vector<std::string> log;    // every suite call, in order
    std::set<std::string> refused;   // "name/version" that acquire refuses
    std::map<std::string, int> held; // acquisitions not yet released
    std::set<void*> blocks;
    std::vector<std::unique_ptr<FakeMenuItem>> menu_items;
    std::vector<std::string> menu_groups{"Tool Palettes", "SDKAboutPluginsGroupName", "Window"};
    std::vector<std::pair<std::string, std::string>> notifiers; // name, type
    std::map<std::string, std::string> preferences;             // "section/key" -> text form
    std::vector<std::string> alerts;
    std::vector<std::unique_ptr<FakeDialog>> dialogs;
    std::vector<std::string> modal_dialogs;
    HostRect palette_area{0, 0, 1600, 1000};
    HostRect created_size{0, 0, 180, 36}; // the size a new dialog has before its init sets one
    int access_held = 0;

    // The document: written as this text, or refused when no document is open.
    std::optional<std::string> document =
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    struct Written {
        std::string path, format;
        std::int32_t ask;
    };
    std::vector<Written> written;
    std::string written_to_disk_folder; // when set, documents are written there for real

    // The operating system stand-in.
    std::map<std::u16string, RawValue> registry; // "key\value"
    std::vector<Start> starts;
    std::vector<std::u16string> current_folders;
    std::int32_t shell_result = 42;
    void set_registry_text(const std::string& value, const std::u16string& text,
                           std::uint32_t type = registry_text);

    static std::string utf8(const std::u16string& text);

    // The CS6 host and the windows. A panel or bar gets its window when created, unless
    // `panels_have_windows` is false.
    std::vector<std::unique_ptr<FakePanel>> panels;
    std::vector<std::unique_ptr<FakeFlyout>> flyouts;
    std::vector<std::unique_ptr<FakeControlBar>> control_bars;
    std::vector<std::unique_ptr<FakeWindow>> windows;
    std::map<std::string, WindowProc> window_classes;           // registered copies
    std::map<std::string, std::vector<std::uint8_t>> resources; // "type/name" of the plug-in
    std::vector<MessageBox> message_boxes;
    FakeWindow* focus = nullptr;
    bool shift = false;
    bool panels_have_windows = true;
    // When set, panels and bars get a real top-level window of this title from the system
    // (a plug-in built for Windows calls the system's window functions on it), else one in
    // memory.
    NativeWindow (*native_window)(const char16_t* title) = nullptr;
    // A window's procedure with a message, as the system would call it.
    std::intptr_t send_window(FakeWindow* window, std::uint32_t message, std::uintptr_t wparam,
                              std::intptr_t lparam = 0);
    FakeWindow* child(const FakeWindow* parent, std::int32_t id);

private:
    void* module_ = nullptr;
    PluginMainFn main_ = nullptr;
    void* globals_ = nullptr;
};

FakeDialog* find_dialog(FakeHost& host, const std::string& name);

// The CS6 host's suite tables, by "name/version".
void add_cs6_suites(std::map<std::string, const void*>& tables);
// What a window does with a message nobody subclassed it for.
std::intptr_t VANTREL_WINDOW_CALLBACK system_window_proc(NativeWindow, std::uint32_t,
                                                         std::uintptr_t, std::intptr_t);

} // namespace vantrel::host::testing
