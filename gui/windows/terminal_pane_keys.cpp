#include "gui/windows/terminal_pane_keys.h"

namespace vantrel::gui {

PaneKeyAnswer pane_key_answer(const KeyInfo& key, char32_t typed) {
    // A modifier alone types nothing: Shift for a capital must leave the pane its letter.
    if (key.key == NamedKey::Control || key.key == NamedKey::Shift || key.key == NamedKey::Alt)
        return {};
    const bool letter_c =
        key.key == NamedKey::None && (key.character == U'C' || key.character == U'c');
    if (key.control && letter_c)
        return {};
    PaneKeyAnswer answer{true, 0};
    const bool shortcut = key.control || key.alt || key.meta;
    if (!shortcut && typed >= 0x20 && typed != 0x7f)
        answer.append = typed >= U'A' && typed <= U'Z' ? typed - U'A' + U'a' : typed;
    return answer;
}

} // namespace vantrel::gui
