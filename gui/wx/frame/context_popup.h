#pragma once
// A menu description as a toolkit pop-up. PopupMenu blocks until the menu closes; the chosen
// item's action runs after that, when no toolkit menu is open any more.
#include "gui/menu/menu_tree.h"

#include <functional>
#include <memory>
#include <wx/menu.h>
#include <wx/wx.h>

namespace vantrel::gui {

// The toolkit menu of a description; `actions` receives the action of each item by its id.
std::unique_ptr<wxMenu> make_wx_menu(const MenuTree& items,
                                     std::vector<std::function<void()>>& actions);

// Shows the menu at the pointer over `window` and runs the chosen action. Nothing for an empty
// description.
void popup_context_menu(wxWindow& window, const MenuTree& items);

// Runs `show` once no mouse button is held and the toolkit has handled the release. A menu
// asked for from a press but shown after its handler returned would otherwise take that
// release, still queued on a busy machine, as a click beside it and close at once.
void after_buttons_released(wxWindow& window, std::function<void()> show);

// The id of the first menu item; item k has this plus k.
inline constexpr int CONTEXT_MENU_FIRST_ID = wxID_HIGHEST + 2000;

} // namespace vantrel::gui
