#pragma once
// What a key pressed over the terminal's output pane does. The pane only shows the console's
// lines, so typing there is meant for the entry line below it: the entry takes the focus and
// the key's character, lower-cased (the toolkit names a letter's key by its capital).
#include "gui/key_name.h"

namespace vantrel::gui {

struct PaneKeyAnswer {
    bool to_entry = false; // the entry line takes the focus
    char32_t append = 0;   // appended to the entry line; 0: nothing
};

// `typed` is the character the press stands for, 0 for none. Ctrl+C (the pane's copy) and a
// modifier key alone stay with the pane; a press with Ctrl or Alt held is a shortcut, not
// typing, so it moves the focus and appends nothing.
PaneKeyAnswer pane_key_answer(const KeyInfo& key, char32_t typed);

} // namespace vantrel::gui
