#pragma once
// The main frame's key bindings installed on a frame: the presses and releases of the windows
// given (the scene and the tree; every control of the camera window) go as FrameKeys says, a
// key that went down over another frame not at all. Which frame a key went down over is kept for
// the whole program by one event filter, since the frame a key closed never hears its release.
#include "gui/key_routing.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace vantrel::gui {

// The binding of a key name, nothing when it has none (or the frame has no device any more).
using KeyLookup = std::function<std::optional<std::string>(std::string_view key)>;
// Writes a bound line to the console; `press` is false for the release half of a binding.
using KeyLineWriter = std::function<void(const std::string& line, bool press)>;

// The handlers live as long as the windows they are bound to.
void install_key_bindings(wxTopLevelWindow& frame, const std::vector<wxWindow*>& windows,
                          KeyLookup lookup, KeyLineWriter write);

} // namespace vantrel::gui
