#include "gui/wx/frame/context_popup.h"

#include "gui/wx/text.h"

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

namespace vantrel::gui {
namespace {

void fill(wxMenu& menu, const MenuTree& items, std::vector<std::function<void()>>& actions) {
    for (const auto& item : items) {
        if (item.kind == MenuKind::Submenu) {
            auto* sub = new wxMenu();
            fill(*sub, item.items, actions);
            menu.AppendSubMenu(sub, wx_text(item.label));
            continue;
        }
        int id = CONTEXT_MENU_FIRST_ID + static_cast<int>(actions.size());
        actions.push_back(item.action);
        if (item.kind == MenuKind::Radio) {
            menu.AppendRadioItem(id, wx_text(item.label))->Check(item.checked);
        } else {
            menu.Append(id, wx_text(item.label));
        }
    }
}

bool any_button_held() {
    const wxMouseState state = wxGetMouseState();
    return state.LeftIsDown() || state.RightIsDown() || state.MiddleIsDown();
}

} // namespace

void after_buttons_released(wxWindow& window, std::function<void()> show) {
    wxWeakRef<wxWindow> target(&window);
    if (!any_button_held()) {
        // The server no longer holds the button, so its release is queued for this program by
        // now; handled first, it cannot reach the menu. A yield inside a yield is refused
        // with an assertion, and the outer one handles the release anyway.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && !loop->IsYielding())
            loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
        if (target)
            show();
        return;
    }
    // Polled: the release may land in another window, or in none, once the pointer moved.
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [timer, target, show = std::move(show)](wxTimerEvent&) {
        if (target && any_button_held())
            return;
        timer->Stop();
        if (target)
            target->CallAfter([target, show] {
                if (target)
                    after_buttons_released(*target, show);
            });
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->Start(20);
}

std::unique_ptr<wxMenu> make_wx_menu(const MenuTree& items,
                                     std::vector<std::function<void()>>& actions) {
    auto menu = std::make_unique<wxMenu>();
    fill(*menu, items, actions);
    return menu;
}

void popup_context_menu(wxWindow& window, const MenuTree& items) {
    if (items.empty())
        return;
    std::vector<std::function<void()>> actions;
    auto menu = make_wx_menu(items, actions);
    int chosen = wxID_NONE;
    menu->Bind(wxEVT_MENU, [&chosen](wxCommandEvent& event) { chosen = event.GetId(); });
    window.PopupMenu(menu.get());
    std::size_t index = static_cast<std::size_t>(chosen - CONTEXT_MENU_FIRST_ID);
    if (chosen >= CONTEXT_MENU_FIRST_ID && index < actions.size() && actions[index])
        actions[index]();
}

} // namespace vantrel::gui
