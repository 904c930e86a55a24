#pragma once
// What every window shares as data: its registry name, title, icon, first size, whether it
// takes the parent's Ctrl+W, where the GUI opens it and what a second open does. The GUI
// registers the windows from here, and the main frame builds its window buttons and its Tools
// menu from the launcher table below.
#include <optional>
#include <span>
#include <string_view>

namespace vantrel::gui {

enum class OpenedOn { Device, Kernel, KernelOrDevice };
// What a second open does: nothing (the base), point the window at the new object, or switch
// the raster script.
enum class RestoreRule { Nothing, Retargets, ChangesScript };
// Floats on its parent with tab traversal when it has one, plain without one; Plain always
// plain; StaysOnTop stays above every window and floats on a parent it has.
enum class FrameStyle { FloatsOnParent, Plain, StaysOnTop };

struct WindowSpec {
    const char* name;
    // Empty for a window without a title; untranslated when `translated` is false.
    const char* title;
    bool translated;
    // A name of the icon set, or empty for none.
    const char* icon;
    // Pixels.
    int width;
    int height;
    // Installs the parent's Ctrl+W when it has a parent.
    bool ctrl_w;
    FrameStyle style;
    OpenedOn opened_on;
    RestoreRule restore;
};

// Every tool window, the main frame excluded, in the table's order.
std::span<const WindowSpec> window_table();
const WindowSpec* find_window_spec(std::string_view name);
// The main frame's row, outside the table since it is no tool window: it has no parent, its
// close ends its device, and it sets its title (with the version), its colour picture and its
// stored size itself.
const WindowSpec& main_window_spec();

// A button of the ribbon's "Windows" or "Main" panel, or an item of a menu, opening a window.
enum class LauncherPlace { RibbonMain, RibbonWindows, ToolsMenu, HelpMenu };
struct WindowLauncher {
    LauncherPlace place;
    const char* label;
    // The ribbon button's icon; empty for menu items.
    const char* icon;
    const char* window;
    bool on_kernel;
    // Opened with the operations the element store lists.
    bool with_operations;
};
std::span<const WindowLauncher> window_launchers();

} // namespace vantrel::gui
