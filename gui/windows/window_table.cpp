/*
 * Holds the constant rows for each tool window and each launcher, and the lookups over them. Each
 * window row follows WindowSpec's field order: name, title, translated, icon, width, height,
 * ctrl_w, style, opened_on, restore. Each launcher row names its window by the same registry name
 * used in the window rows. The accessors return spans over static arrays, so a pointer or span
 * handed out stays valid for the whole run. The main frame's row sits apart from the table, so a
 * lookup by its name finds nothing.
 */
#include "gui/windows/window_table.h"

#include "gui/window_names.h"

#include <algorithm>
#include <iterator>

namespace vantrel::gui {
namespace {

namespace n = window_names;
using enum OpenedOn;
using enum RestoreRule;
using enum FrameStyle;

// As an example of reading a row: Advert has an empty title that is not translated, no icon, a
// size of 800 by 680, no Ctrl+W, and it stays on top. Adjustments and BufferView also lack Ctrl+W.
// Only the three property windows retarget on a second open, and only Raster Wizard changes its
// script.
constexpr WindowSpec windows[] = {
    {n::Navigation, "Navigation", true, "icons8_move_50", 598, 429, true, FloatsOnParent, Device,
     Nothing},
    {n::JobInfo, "Job", true, "icons8_laser_beam_52", 659, 612, true, FloatsOnParent, Device,
     Nothing},
    {n::JobSpooler, "Spooler", true, "icons8_route_50", 661, 402, true, FloatsOnParent, Device,
     Nothing},
    {n::Controller, "Controller", true, "icons8_connected_50", 499, 505, true, FloatsOnParent,
     Device, Nothing},
    {n::Keymap, "Keymap Settings", true, "icons8_keyboard_50", 500, 530, true, FloatsOnParent,
     KernelOrDevice, Nothing},
    {n::Terminal, "Terminal", true, "icons8_console_50", 581, 410, true, FloatsOnParent, Device,
     Nothing},
    {n::BufferView, "BufferView", true, "icons8_comments_50", 697, 584, false, FloatsOnParent,
     Device, Nothing},
    {n::Notes, "Notes", true, "icons8_comments_50", 730, 621, true, FloatsOnParent, Device,
     Nothing},
    {n::UsbConnect, "UsbConnect", true, "icons8_usb_connector_50", 915, 424, true, FloatsOnParent,
     Device, Nothing},
    {n::DeviceManager, "Device Manager", true, "icons8_manager_50", 812, 337, true, FloatsOnParent,
     Kernel, Nothing},
    // 612 wide with the advanced panel shown.
    {n::OperationProperty, "Operation Properties", true, "icons8_laser_beam_52", 350, 500, true,
     FloatsOnParent, Device, Retargets},
    {n::PathProperty, "Path Properties", true, "icons8_vector_50", 288, 303, true, FloatsOnParent,
     Device, Retargets},
    {n::TextProperty, "Text Properties", true, "icons8_text_50", 317, 360, true, FloatsOnParent,
     Device, Retargets},
    {n::ImageProperty, "Image Properties", true, "", 276, 218, true, FloatsOnParent, Device,
     Retargets},
    {n::Preferences, "Preferences", true, "icons8_administrative_tools_50", 395, 424, true,
     FloatsOnParent, Device, Nothing},
    {n::Settings, "Settings", true, "icons8_administrative_tools_50", 490, 280, true,
     FloatsOnParent, Kernel, Nothing},
    {n::Rotary, "RotarySettings", true, "icons8_roll_50", 222, 347, true, FloatsOnParent, Device,
     Nothing},
    {n::Alignment, "Alignment.", true, "icons8_laser_beam_hazard_50", 631, 365, true,
     FloatsOnParent, Device, Nothing},
    {n::Adjustments, "Adjustments", true, "", 424, 417, false, FloatsOnParent, Device, Nothing},
    {n::About, "About", true, "icons8_about_50", 650, 440, true, FloatsOnParent, Device, Nothing},
    {n::Advert, "", false, "", 800, 680, false, StaysOnTop, Device, Nothing},
    {n::RasterWizard, "Raster Wizard", true, "icons8_fantasy_50", 605, 636, true, FloatsOnParent,
     Device, ChangesScript},
    {n::CameraInterface, "CameraInterface", true, "icons8_camera_50", 608, 549, true, Plain, Device,
     Nothing},
};

using enum LauncherPlace;
// Fields are place, label, icon, window, on_kernel and with_operations, and menu items leave the
// icon empty. Keymap opens on KernelOrDevice, so its ribbon button opens it on the device while
// its Tools item opens it on the kernel. Only the two launchers of JobInfo pass the element
// store's operations.
constexpr WindowLauncher launchers[] = {
    {RibbonMain, "Start Job", "icons8_laser_beam_52", n::JobInfo, false, true},
    {RibbonWindows, "Spooler", "icons8_route_50", n::JobSpooler, false, false},
    {RibbonWindows, "Devices", "icons8_manager_50", n::DeviceManager, true, false},
    {RibbonWindows, "Keymap", "icons8_keyboard_50", n::Keymap, false, false},
    {RibbonWindows, "About", "icon_ferrowin", n::About, false, false},
    {ToolsMenu, "Settings", "", n::Settings, true, false},
    {ToolsMenu, "Keymap Settings", "", n::Keymap, true, false},
    {ToolsMenu, "Device Manager", "", n::DeviceManager, true, false},
    {ToolsMenu, "Job Spooler", "", n::JobSpooler, false, false},
    {ToolsMenu, "Execute Job", "", n::JobInfo, false, true},
    {HelpMenu, "About", "", n::About, false, false},
};

} // namespace

// The array converts to a span of its full length, which the table test walks in order.
std::span<const WindowSpec> window_table() {
    return windows;
}

const WindowSpec* find_window_spec(std::string_view name) {
    // Comparing a string_view with a const char* compares the text, not the pointers. The scan is
    // linear and returns the first match, and the table test checks that each name appears only
    // once.
    auto found = std::find_if(std::begin(windows), std::end(windows),
                              [name](const WindowSpec& spec) { return name == spec.name; });
    // A name that is not in the table, including the main frame's, gives nullptr.
    return found == std::end(windows) ? nullptr : &*found;
}

const WindowSpec& main_window_spec() {
    // Being a static constexpr, this row lives for the whole program, so the reference returned
    // never dangles. It is Plain because the main frame has no parent.
    static constexpr WindowSpec main_window{n::Vantrel, "",   false, "",     1200,
                                            600,        true, Plain, Device, Nothing};
    return main_window;
}

// Callers build the ribbon buttons and menu items from these rows, in this order.
std::span<const WindowLauncher> window_launchers() {
    return launchers;
}

} // namespace vantrel::gui
