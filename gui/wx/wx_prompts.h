/*
 * Puts every `Prompts` call behind a toolkit dialog. The only state is the parent window, which
 * `set_parent` stores and each dialog reads when it opens, so the parent can be set or changed
 * between prompts.
 */
#pragma once
// Prompts as the toolkit's modal dialogs, parented to the main frame when one is given.
#include "gui/prompts.h"

#include <wx/weakref.h>
#include <wx/window.h>
#include <wx/wx.h>

namespace vantrel::gui {

class WxPrompts final : public Prompts {
public:
    // Passing null makes later dialogs open without a parent.
    void set_parent(wxWindow* parent) { parent_ = parent; }

    void message(const std::string& title, const std::string& text, PromptIcon icon) override;
    bool confirm(const std::string& title, const std::string& text) override;
    SaveChoice save_changes(const std::string& title, const std::string& text) override;
    std::optional<std::filesystem::path> open_file(const std::string& title,
                                                   const std::string& wildcard) override;
    std::optional<std::filesystem::path> save_file(const std::string& title,
                                                   const std::string& wildcard) override;
    // A default argument on a virtual override is chosen by the static type, so calls made through
    // a `Prompts` reference use the base declaration's default, not this one.
    std::optional<std::string> text_entry(const std::string& title, const std::string& message,
                                          const std::string& preset = {}) override;
    std::optional<std::string> password(const std::string& title,
                                        const std::string& message) override;
    std::optional<FontChoice> font(const std::optional<FontChoice>& initial) override;
    std::optional<std::uint32_t> colour(std::optional<std::uint32_t> initial) override;

private:
    // A weak reference resets to null when the window is destroyed, so a prompt raised after that
    // opens unparented instead of using a dangling pointer.
    wxWeakRef<wxWindow> parent_;
};

} // namespace vantrel::gui
