#include "gui/wx/key_bindings.h"

#include "gui/wx/key_event.h"

#include <memory>
#include <utility>
#include <wx/eventfilter.h>

namespace vantrel::gui {
namespace {

// Sees every key press and release of the program before any window does, so it knows over
// which frame each key went down even when that frame never hears its release (it closed on
// the press). The toolkit's own repeat flag cannot be trusted here: a repeat is a press of a key
// that is down already. GUI thread only.
class KeyOrigins final : public wxEventFilter {
public:
    static KeyOrigins& instance() {
        // Never removed: it lives as long as the program, as the toolkit's filter list does.
        static KeyOrigins* origins = [] {
            auto* made = new KeyOrigins;
            wxEvtHandler::AddFilter(made);
            return made;
        }();
        return *origins;
    }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        const KeyPresses::Window frame = window ? wxGetTopLevelParent(window) : nullptr;
        const int code = static_cast<wxKeyEvent&>(event).GetKeyCode();
        current_ = type == wxEVT_KEY_DOWN ? presses_.press(code, frame) : presses_.release(code);
        return Event_Skip;
    }

    // The frame the key of the event being handled went down over.
    KeyPresses::Window current() const { return current_; }

private:
    KeyPresses presses_;
    KeyPresses::Window current_ = nullptr;
};

struct BoundKeys {
    BoundKeys(const wxTopLevelWindow& frame, KeyLookup lookup, KeyLineWriter write)
        : frame(&frame)
        , keys(std::move(lookup))
        , write(std::move(write)) {}

    void down(wxKeyEvent& event) {
        answer(keys.down(event.GetKeyCode(), get_key_name(event), pressed_here()), true, event);
    }
    void up(wxKeyEvent& event) {
        answer(keys.up(event.GetKeyCode(), get_key_name(event), pressed_here()), false, event);
    }
    bool pressed_here() const {
        return KeyOrigins::instance().current() == static_cast<const wxWindow*>(frame);
    }
    void answer(const KeyRoute& route, bool press, wxKeyEvent& event) {
        if (route.skip)
            return event.Skip();
        if (route.line)
            write(*route.line, press);
    }

    const wxTopLevelWindow* frame;
    FrameKeys keys;
    KeyLineWriter write;
};

} // namespace

void install_key_bindings(wxTopLevelWindow& frame, const std::vector<wxWindow*>& windows,
                          KeyLookup lookup, KeyLineWriter write) {
    KeyOrigins::instance();
    auto keys = std::make_shared<BoundKeys>(frame, std::move(lookup), std::move(write));
    for (wxWindow* window : windows) {
        window->Bind(wxEVT_KEY_DOWN, [keys](wxKeyEvent& event) { keys->down(event); });
        window->Bind(wxEVT_KEY_UP, [keys](wxKeyEvent& event) { keys->up(event); });
    }
}

} // namespace vantrel::gui
