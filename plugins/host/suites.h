#pragma once
// One struct of C function pointers per suite (name, version) the plug-ins use. A suite's
// layout is frozen for its version: a new entry makes a new version.
#include "plugins/host/abi.h"

#include <cstddef>
#include <cstdint>

namespace vantrel::host {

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
