/*
 * Presents the kernel's key bindings to a KeymapView. refill copies the bindings into rows_ in the
 * order the kernel's keymap iterates them and shows those rows. Row selections and captured keys
 * are resolved against rows_. add, remove and reset_defaults change the kernel first and then call
 * refill, so rows_ and the view follow the kernel.
 */
#include "gui/windows/keymap_presenter.h"

#include "gui/prompts.h"
#include "kernel/kernel.h"

namespace vantrel::gui {

KeymapPresenter::KeymapPresenter(KeymapView& view, Kernel& kernel, Prompts& prompts)
    : view_(view)
    , kernel_(kernel)
    , prompts_(prompts) {}

void KeymapPresenter::refill() {
    rows_.clear();
    for (const auto& [key, line] : kernel_.keymap())
        rows_.emplace_back(key, line);
    view_.show_rows(rows_);
}

// A row index beyond rows_ is ignored.
void KeymapPresenter::row_selected(std::size_t row) {
    if (row >= rows_.size())
        return;
    view_.show_key(rows_[row].first);
    view_.show_command(rows_[row].second);
}

// The command is cleared first, so a key with no binding leaves it empty. No key means no match.
// If a key occurs twice, the later row wins.
void KeymapPresenter::key_pressed(const std::optional<std::string>& key) {
    view_.show_command("");
    view_.show_key(key.value_or(""));
    std::optional<std::size_t> match;
    for (std::size_t i = 0; key && i < rows_.size(); ++i)
        if (rows_[i].first == *key)
            match = i;
    view_.select_row(match);
    if (match)
        view_.show_command(rows_[*match].second);
}

// Either warning returns before the kernel is touched and moves focus to the empty field. On
// success both fields are emptied before the list is rebuilt.
void KeymapPresenter::add(const std::string& key, const std::string& command) {
    if (key.empty()) {
        prompts_.message("No Keystroke for binding.", "Missing Keystroke", PromptIcon::Warning);
        view_.focus_key();
        return;
    }
    if (command.empty()) {
        prompts_.message("No Command for binding.", "Missing Command", PromptIcon::Warning);
        view_.focus_command();
        return;
    }
    kernel_.set_binding(key, command);
    view_.show_key("");
    view_.show_command("");
    refill();
}

void KeymapPresenter::remove(const std::string& key) {
    // An empty command is what removes the binding; the tests expect the row to be gone
    // afterwards.
    kernel_.set_binding(key, "");
    refill();
}

void KeymapPresenter::reset_defaults() {
    kernel_.default_keymap();
    refill();
}

std::string remove_binding_label(const std::string& key) {
    // Cut after 16 characters, never inside one.
    std::size_t end = 0;
    // Counts UTF-8 characters, not bytes. Each step takes one lead byte plus any continuation
    // bytes of the form 10xxxxxx. Example: sixteen two-byte "é" stop at byte 32.
    for (int count = 0; end < key.size() && count < 16; ++count) {
        ++end;
        while (end < key.size() && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80)
            ++end;
    }
    return "Remove " + key.substr(0, end);
}

} // namespace vantrel::gui
