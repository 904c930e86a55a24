#pragma once
// Conversions between our UTF-8 texts and wxString. The plain conversions go through the C
// locale's encoding and would break Chinese texts and paths, so the GUI uses only these.
#include <string>
#include <string_view>
#include <wx/string.h>
#include <wx/translation.h>
#include <wx/wx.h>

namespace vantrel::gui {

inline wxString wx_text(std::string_view text) {
    return wxString::FromUTF8(text.data(), text.size());
}
inline std::string utf8(const wxString& text) {
    return std::string(text.utf8_str());
}
// The interface text in the current language.
inline wxString tr(const char* text) {
    return wxGetTranslation(wxString::FromUTF8(text));
}
inline std::string tr_utf8(std::string_view text) {
    return utf8(wxGetTranslation(wx_text(text)));
}

} // namespace vantrel::gui
