#pragma once
// One struct of C function pointers per suite (name, version) the plug-ins use. A suite's
// layout is frozen for its version: a new entry makes a new version.
#include "plugins/host/abi.h"

#include <cstddef>
#include <cstdint>

namespace vantrel::host {

#define VANTREL_SUITE_HANDLE(Name)                                                                 \
    struct Name##_;                                                                                \
    using Name = Name##_*

struct BasicSuite {
    Err (*acquire)(const char* name, std::int32_t version, const void** suite);
    Err (*release)(const char* name, std::int32_t version);
};

struct SuiteId {
    const char* name;
    std::int32_t version;
};

// "SP Blocks Suite" 2: memory that survives the plug-in's unload.
struct BlocksSuite {
    static constexpr SuiteId id{"SP Blocks Suite", 2};
    Err (*allocate)(std::size_t size, void** block);
    Err (*free)(void* block);
};

// "SP Access Suite" 3: a reference that keeps a plug-in loaded.
struct AccessSuite {
    static constexpr SuiteId id{"SP Access Suite", 3};
    Err (*acquire_plugin)(PluginRef plugin, AccessRef* access);
    Err (*release_plugin)(AccessRef access);
};

// "AI Menu Suite" 8. Options: 1 asks for update messages.
struct MenuSuite {
    static constexpr SuiteId id{"AI Menu Suite", 8};
    Err (*add_item)(PluginRef self, const char* name, const char* group, const char* text,
                    std::int32_t options, MenuItem* item);
    Err (*set_text)(MenuItem item, const char* text);
    Err (*set_checked)(MenuItem item, std::int32_t checked);
    Err (*count_groups)(std::int32_t* count);
    Err (*nth_group)(std::int32_t n, MenuGroup* group);
    Err (*group_name)(MenuGroup group, const char** name);
};
inline constexpr std::int32_t menu_wants_update = 1;

// "AI Notifier Suite" 2.
struct NotifierSuite {
    static constexpr SuiteId id{"AI Notifier Suite", 2};
    Err (*add)(PluginRef self, const char* name, const char* type, Notifier* notifier);
};

// "AI Preference Suite" 4. A get of a missing key answers an error and leaves the value.
struct PreferenceSuite {
    static constexpr SuiteId id{"AI Preference Suite", 4};
    Err (*get_string)(const char* section, const char* key, char* buffer, std::size_t size);
    Err (*put_string)(const char* section, const char* key, const char* value);
    Err (*get_int)(const char* section, const char* key, std::int32_t* value);
    Err (*put_int)(const char* section, const char* key, std::int32_t value);
    Err (*get_point)(const char* section, const char* key, HostPoint* value);
    Err (*put_point)(const char* section, const char* key, HostPoint value);
    Err (*get_bool)(const char* section, const char* key, std::int32_t* value);
    Err (*put_bool)(const char* section, const char* key, std::int32_t value);
};

// "AI Unicode String Suite" 6.
struct UnicodeStringSuite {
    static constexpr SuiteId id{"AI Unicode String Suite", 6};
    Err (*from_codepage)(const char* text, HostString* string);
    Err (*from_utf16)(const char16_t* text, HostString* string);
    Err (*dispose)(HostString string);
};

// "AI File Path Suite" 2.
struct FilePathSuite {
    static constexpr SuiteId id{"AI File Path Suite", 2};
    Err (*from_string)(HostString string, HostPath* path);
    Err (*dispose)(HostPath path);
};

// "AI Document Suite" 10: writes the active document.
struct DocumentSuite {
    static constexpr SuiteId id{"AI Document Suite", 10};
    Err (*write)(HostPath path, const char* format, std::int32_t ask_for_options);
};

// "AI User Suite" 6.
struct UserSuite {
    static constexpr SuiteId id{"AI User Suite", 6};
    Err (*alert)(const char* text);
};

// "AI Context Suite" 4.
struct ContextSuite {
    static constexpr SuiteId id{"AI Context Suite", 4};
    Err (*push_app_context)(PluginRef plugin, AppContext* context);
    Err (*pop_app_context)(AppContext context);
};

// The host's palette-dialog system, the suites the CS3 plug-in builds its floating dialog
// with. Procedures are C function pointers; the dialog keeps one user pointer.
using DialogInitProc = Err (*)(Dialog dialog);
using DialogDestroyProc = void (*)(Dialog dialog);
using ItemNotifyProc = void (*)(DialogItem item, DialogNotifier notifier);
using ItemTrackProc = std::int32_t (*)(DialogItem item, DialogTracker tracker);

// "ADM Dialog Suite" 10.
struct DialogSuite {
    static constexpr SuiteId id{"ADM Dialog Suite", 10};
    Err (*create_floating)(PluginRef self, const char* name, std::int32_t resource,
                           std::int32_t style, DialogInitProc init, void* user,
                           std::int32_t options, Dialog* dialog);
    Err (*create_modal)(PluginRef self, const char* name, std::int32_t resource,
                        DialogInitProc init, std::int32_t* result);
    Err (*destroy)(Dialog dialog);
    Err (*show)(Dialog dialog, std::int32_t visible);
    std::int32_t (*is_visible)(Dialog dialog);
    Err (*get_bounds)(Dialog dialog, HostRect* bounds);
    Err (*set_bounds)(Dialog dialog, const HostRect* bounds);
    DialogItem (*item)(Dialog dialog, std::int32_t id);
    Err (*set_destroy_proc)(Dialog dialog, DialogDestroyProc proc);
    PluginRef (*plugin_of)(Dialog dialog);
};

// "ADM Item Suite" 7.
struct ItemSuite {
    static constexpr SuiteId id{"ADM Item Suite", 7};
    Err (*set_notify_proc)(DialogItem item, ItemNotifyProc proc);
    Err (*set_track_proc)(DialogItem item, ItemTrackProc proc);
    Err (*set_picture)(DialogItem item, std::int32_t resource);
    Err (*set_style)(DialogItem item, std::int32_t style);
    std::int32_t (*item_id)(DialogItem item);
    Dialog (*dialog_of)(DialogItem item);
    Err (*default_notify)(DialogItem item, DialogNotifier notifier);
    DialogList (*list)(DialogItem item);
};

// "ADM List Suite" 1 and "ADM Entry Suite" 2: the palette menu's entries.
struct ListSuite {
    static constexpr SuiteId id{"ADM List Suite", 1};
    Err (*set_menu_id)(DialogList list, std::int32_t resource);
    DialogEntry (*entry)(DialogList list, std::int32_t n);
    DialogEntry (*active_entry)(DialogList list);
};
struct EntrySuite {
    static constexpr SuiteId id{"ADM Entry Suite", 2};
    Err (*set_checked)(DialogEntry entry, std::int32_t checked);
};

// "ADM Notifier Suite" 2.
struct DialogNotifierSuite {
    static constexpr SuiteId id{"ADM Notifier Suite", 2};
    std::int32_t (*is_type)(DialogNotifier notifier, const char* type);
};

// "ADM Tracker Suite" 2.
struct TrackerSuite {
    static constexpr SuiteId id{"ADM Tracker Suite", 2};
    std::int32_t (*action)(DialogTracker tracker);
    std::int32_t (*modifiers)(DialogTracker tracker);
    std::int32_t (*default_track)(DialogTracker tracker);
};

// "ADM Dialog Group Suite" 1: docking.
struct DialogGroupSuite {
    static constexpr SuiteId id{"ADM Dialog Group Suite", 1};
    Err (*get_dock_info)(Dialog dialog, char* group, std::size_t size, std::int32_t* code);
    Err (*set_dock_info)(Dialog dialog, const char* group, std::int32_t code);
    Err (*palette_layout_bounds)(HostRect* bounds);
};

// "ADM Basic Suite" 2.
struct DialogBasicSuite {
    static constexpr SuiteId id{"ADM Basic Suite", 2};
    Err (*beep)();
};

// Acquired only, never called: their tables stay opaque.
struct OpaqueSuite {};

// The CS6 host's panels, their flyout menus and the control bar. A panel or bar has one
// native window the plug-in fills with its own controls.
VANTREL_SUITE_HANDLE(Panel);
VANTREL_SUITE_HANDLE(FlyoutMenu);
VANTREL_SUITE_HANDLE(ControlBar);
VANTREL_SUITE_HANDLE(DataFilter);
VANTREL_SUITE_HANDLE(NativeWindow);

using PanelProc = void (*)(Panel panel);
using PanelVisibilityProc = void (*)(Panel panel, std::int32_t visible);
using PanelStateProc = void (*)(Panel panel, std::int32_t state);
using FlyoutItemProc = void (*)(Panel panel, std::int32_t item);
using ControlBarProc = void (*)(ControlBar bar);
using ControlBarVisibilityProc = void (*)(ControlBar bar, std::int32_t visible);

// "AI Panel Suite" 1.
struct PanelSuite {
    static constexpr SuiteId id{"AI Panel Suite", 1};
    Err (*create)(PluginRef self, const char16_t* id, const char16_t* title, std::int32_t states,
                  HostPoint size, std::int32_t resizable, FlyoutMenu flyout, void* user,
                  Panel* panel);
    Err (*destroy)(Panel panel);
    Err (*set_sizes)(Panel panel, HostPoint minimum, HostPoint preferred_unconstrained,
                     HostPoint preferred_constrained, HostPoint maximum);
    Err (*show)(Panel panel, std::int32_t visible);
    Err (*is_shown)(Panel panel, std::int32_t* visible);
    Err (*set_size)(Panel panel, HostPoint size);
    Err (*window)(Panel panel, NativeWindow* window);
    Err (*set_icon)(Panel panel, const std::uint8_t* png, std::size_t size);
    Err (*set_flyout_proc)(Panel panel, FlyoutItemProc proc);
    Err (*set_closed_proc)(Panel panel, PanelProc proc);
    Err (*set_pre_visibility_proc)(Panel panel, PanelProc proc);
    Err (*set_visibility_proc)(Panel panel, PanelVisibilityProc proc);
    Err (*set_size_proc)(Panel panel, PanelProc proc);
    Err (*set_state_proc)(Panel panel, PanelStateProc proc);
};

// "AI Panel Flyout Menu Suite" 1. Marks: 0 none, 1 check, 2 dash, 3 bullet.
struct FlyoutMenuSuite {
    static constexpr SuiteId id{"AI Panel Flyout Menu Suite", 1};
    Err (*create)(FlyoutMenu* menu);
    Err (*destroy)(FlyoutMenu menu);
    Err (*append_item)(FlyoutMenu menu, std::int32_t item, const char16_t* text);
    Err (*insert_item)(FlyoutMenu menu, std::int32_t before, std::int32_t item,
                       const char16_t* text);
    Err (*insert_separator)(FlyoutMenu menu, std::int32_t before, std::int32_t item);
    Err (*enable_item)(FlyoutMenu menu, std::int32_t item, std::int32_t enabled);
    Err (*set_mark)(FlyoutMenu menu, std::int32_t item, std::int32_t mark);
    Err (*get_mark)(FlyoutMenu menu, std::int32_t item, std::int32_t* mark);
};

// "AI Control Bar Suite" 1. Widths are refused unless 0 <= minimum <= width <= maximum.
struct ControlBarSuite {
    static constexpr SuiteId id{"AI Control Bar Suite", 1};
    Err (*create)(PluginRef self, HostPoint size, double min_width, double max_width,
                  ControlBar* bar);
    Err (*destroy)(ControlBar bar);
    Err (*set_user_data)(ControlBar bar, void* user);
    Err (*window)(ControlBar bar, NativeWindow* window);
    Err (*set_visibility_proc)(ControlBar bar, ControlBarVisibilityProc proc);
    Err (*set_size_proc)(ControlBar bar, ControlBarProc proc);
    Err (*get_min_width)(ControlBar bar, double* width);
    Err (*get_max_width)(ControlBar bar, double* width);
    Err (*get_width)(ControlBar bar, double* width);
    Err (*set_min_width)(ControlBar bar, double width);
    Err (*set_max_width)(ControlBar bar, double width);
    Err (*set_width)(ControlBar bar, double width);
    Err (*move)(ControlBar bar, HostPoint at);
};

// "AI Data Filter Suite" 7: reads a resource of the plug-in's own module.
struct DataFilterSuite {
    static constexpr SuiteId id{"AI Data Filter Suite", 7};
    Err (*new_resource_filter)(PluginRef self, const char* type, const char* name,
                               DataFilter* filter);
    Err (*link)(DataFilter filter);
    // `size` holds the room and comes back as what was read; short means the end.
    Err (*read)(DataFilter filter, std::uint8_t* buffer, std::int32_t* size);
    Err (*unlink)(DataFilter filter);
};

// "AI String Format Utils Suite" 2.
struct StringFormatSuite {
    static constexpr SuiteId id{"AI String Format Utils Suite", 2};
    Err (*int_to_string)(std::int32_t value, char16_t* out, std::size_t size);
};

// A test host's stand-in for the operating system's registry, shell and current folder, so a
// plug-in built for Linux reaches the same code paths as on Windows. Never offered by a real
// host. Registry answers are raw: the type and the bytes as stored, not terminated.
struct TestPlatformSuite {
    static constexpr SuiteId id{"Vantrel Test Platform Suite", 1};
    std::int32_t (*read_value)(const char16_t* key, const char16_t* value, std::uint32_t* type,
                               std::uint8_t* buffer, std::uint32_t* size);
    std::int32_t (*shell_open)(const char16_t* verb, const char16_t* file, const char16_t* params,
                               const char16_t* folder, std::int32_t show);
    std::int32_t (*set_current_directory)(const char16_t* folder);
};

} // namespace vantrel::host
