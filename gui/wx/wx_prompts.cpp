#include "gui/wx/wx_prompts.h"

#include "gui/wx/text.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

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

} // namespace vantrel::gui
