#pragma once
// The CS6 host's plug-in: a "Vantrel" panel whose button sends the open document to the
// program, a menu item that shows or hides the panel, a flyout menu, and a control bar whose
// fields set and show the bar's own widths and position.
#include "plugins/host/windows.h"

namespace vantrel::quintor {

// The plug-in object, kept in the host's block so that it outlives an unload. Window
// properties and host user data point at it. Only plain data: after a reload the module's
// code is new, and what points into it is set again.
struct QuintorGlobals {
    host::MenuItem about_menu_item;
    host::MenuItem panel_menu_item;
    host::Panel panel;
    host::FlyoutMenu flyout_menu;
    host::ControlBar control_bar;
    host::MenuItem control_bar_menu_item; // nothing sets it
    host::WindowProc old_panel_proc;
    host::WindowProc old_control_bar_proc;
    host::WindowProc edit_proc; // the system "EDIT" procedure behind "CustomEdit"
    const host::BasicSuite* basic_suite;
    std::int32_t holds_suites; // the suites stay acquired while the panel's windows live
};

inline constexpr std::int32_t send_button = 5;
inline constexpr std::int32_t min_width_field = 11, max_width_field = 12, width_field = 13;
inline constexpr std::int32_t x_field = 14, y_field = 15;
inline constexpr std::int32_t min_width_commit = 6, max_width_commit = 7, width_commit = 8;
inline constexpr std::int32_t move_button = 9, get_button = 10;
inline constexpr const char* panel_property = "TPNL";
inline constexpr const char* control_bar_property = "PLUGINPTR";
inline constexpr const char* edit_class = "CustomEdit";
inline constexpr const char* app_shutdown = "AI Application Shutdown Notifier";

} // namespace vantrel::quintor
