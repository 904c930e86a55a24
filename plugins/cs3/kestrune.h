#pragma once
// The CS3 host's plug-in: a floating dialog whose picture button sends the open document to
// the program, a "Send to Vantrel" menu item that shows or hides it, and an about item.
#include "plugins/host/abi.h"

namespace vantrel::kestrune {

// The plug-in's only state, six handles in the host's block, carried through unload and
// reload by the host.
struct KestruneGlobals {
    host::MenuItem send_menu_item;
    host::MenuItem about_menu_item;
    host::Dialog send_dialog;
    host::AccessRef plugin_access; // held while the dialog lives: the host keeps us loaded
    const host::BasicSuite* basic_suite;
    host::Notifier app_started_notifier;
};
static_assert(sizeof(void*) != 4 || sizeof(KestruneGlobals) == 24);

inline constexpr const char* dialog_section = "KestruneDialog";
inline constexpr const char* user_changed = "ADM User Changed Notifier";
inline constexpr int dialog_resource = 16100;
inline constexpr int about_resource = 16050;
inline constexpr int palette_menu_resource = 700;
inline constexpr int button_icon = 1001;

} // namespace vantrel::kestrune
