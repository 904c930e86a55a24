#include "gui/wx/wx_prompts.h"

#include "gui/wx/text.h"

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace vantrel::gui {

void WxPrompts::message(const std::string& title, const std::string& text, PromptIcon icon) {
    long style = wxOK;
    style |= icon == PromptIcon::Error     ? wxICON_ERROR
             : icon == PromptIcon::Warning ? wxICON_WARNING
                                           : wxICON_INFORMATION;
    wxMessageDialog dialog(parent_.get(), wx_text(text), wx_text(title), style);
    dialog.ShowModal();
}

bool WxPrompts::confirm(const std::string& title, const std::string& text) {
    wxMessageDialog dialog(parent_.get(), wx_text(text), wx_text(title),
                           wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES;
}

std::optional<std::filesystem::path> WxPrompts::open_file(const std::string& title,
                                                          const std::string& wildcard) {
    wxFileDialog dialog(parent_.get(), wx_text(title), wxEmptyString, wxEmptyString,
                        wx_text(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::filesystem::path(utf8(dialog.GetPath()));
}

std::optional<std::filesystem::path> WxPrompts::save_file(const std::string& title,
                                                          const std::string& wildcard) {
    wxFileDialog dialog(parent_.get(), wx_text(title), wxEmptyString, wxEmptyString,
                        wx_text(wildcard), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return std::filesystem::path(utf8(dialog.GetPath()));
}

std::optional<std::string> WxPrompts::text_entry(const std::string& title,
                                                 const std::string& message) {
    wxTextEntryDialog dialog(parent_.get(), wx_text(message), wx_text(title), wxEmptyString);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return utf8(dialog.GetValue());
}

std::optional<std::uint32_t> WxPrompts::colour(std::optional<std::uint32_t> initial) {
    wxColourData data;
    if (initial)
        data.SetColour(wxColour(static_cast<unsigned char>(*initial >> 16),
                                static_cast<unsigned char>(*initial >> 8),
                                static_cast<unsigned char>(*initial)));
    wxColourDialog dialog(parent_.get(), &data);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    wxColour chosen = dialog.GetColourData().GetColour();
    return (std::uint32_t{chosen.Red()} << 16) | (std::uint32_t{chosen.Green()} << 8) |
           chosen.Blue();
}

} // namespace vantrel::gui
