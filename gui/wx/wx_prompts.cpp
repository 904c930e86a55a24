/*
 * Shows each prompt as a modal toolkit dialog. Every dialog is parented to whatever `parent_`
 * holds at call time, and that may be nothing. Every method builds its dialog, runs `ShowModal`,
 * and maps the button that closed it to a result; a cancel gives `std::nullopt` or
 * `SaveChoice::Cancel`. Strings go in through `wx_text` and come back through `utf8`. Only
 * `message` and `confirm` look their title and text up in the translation catalogue. The font and
 * colour prompts read and write colours packed as 0xRRGGBB integers.
 */
#include "gui/wx/wx_prompts.h"

#include "gui/wx/text.h"

#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

namespace vantrel::gui {
namespace {

// A box's title and sentence in the interface's language. The rules built without the toolkit
// (the camera's "No Webcam found.") ask in English; a text that is already translated, or that
// holds the user's data, has no catalogue entry and is shown as it is.
wxString shown(const std::string& text) {
    // An empty text skips the catalogue lookup and stays an empty wxString.
    return text.empty() ? wxString() : wxGetTranslation(wx_text(text));
}

} // namespace

void WxPrompts::message(const std::string& title, const std::string& text, PromptIcon icon) {
    // Error and Warning pick their own icon; any other `PromptIcon` value falls back to the
    // information icon.
    long style = wxOK;
    style |= icon == PromptIcon::Error     ? wxICON_ERROR
             : icon == PromptIcon::Warning ? wxICON_WARNING
                                           : wxICON_INFORMATION;
    // `parent_.get()` is null when no parent was set or the window is gone, and then the box opens
    // without a parent.
    wxMessageDialog dialog(parent_.get(), shown(text), shown(title), style);
    dialog.ShowModal();
}

bool WxPrompts::confirm(const std::string& title, const std::string& text) {
    wxMessageDialog dialog(parent_.get(), shown(text), shown(title), wxYES_NO | wxICON_QUESTION);
    // Only the Yes button counts as consent; any other way of closing the box answers false.
    return dialog.ShowModal() == wxID_YES;
}

// Title and text skip `shown`, so any translation must already be in them. `wxCANCEL_DEFAULT`
// makes Cancel the default button, so a stray Enter keeps the unsaved work open.
SaveChoice WxPrompts::save_changes(const std::string& title, const std::string& text) {
    wxMessageDialog dialog(parent_.get(), wx_text(text), wx_text(title),
                           wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    // Only the Yes and No buttons get new labels; their ids stay `wxID_YES` and `wxID_NO`, which
    // is what the switch below reads.
    dialog.SetYesNoCancelLabels(tr("&Save"), tr("&Discard"), tr("&Cancel"));
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return SaveChoice::Save;
    case wxID_NO:
        return SaveChoice::Discard;
    // Cancel and any other close of the box, such as the title bar's close button, give Cancel.
    default:
        return SaveChoice::Cancel;
    }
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
                                                 const std::string& message,
                                                 const std::string& preset) {
    wxTextEntryDialog dialog(parent_.get(), wx_text(message), wx_text(title), wx_text(preset));
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    // An accepted empty field returns an empty string, which is different from `nullopt` for a
    // cancel.
    return utf8(dialog.GetValue());
}

std::optional<std::string> WxPrompts::password(const std::string& title,
                                               const std::string& message) {
    // The dialog, not wxGetPasswordFromUser: that one answers "" for a cancel.
    wxPasswordEntryDialog dialog(parent_.get(), wx_text(message), wx_text(title));
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return utf8(dialog.GetValue());
}

std::optional<FontChoice> WxPrompts::font(const std::optional<FontChoice>& initial) {
    wxFontData data;
    if (initial) {
        // Bold is set only for a weight of exactly "bold", and italic only for a style of exactly
        // "italic"; any other string means normal.
        wxFontInfo info(initial->size);
        info.FaceName(wx_text(initial->family))
            .Bold(initial->weight == "bold")
            .Italic(initial->style == "italic");
        data.SetInitialFont(wxFont(info));
        if (initial->colour)
            data.SetColour(wxColour(static_cast<unsigned char>(*initial->colour >> 16),
                                    static_cast<unsigned char>(*initial->colour >> 8),
                                    static_cast<unsigned char>(*initial->colour)));
    }
    wxFontDialog dialog(parent_.get(), data);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    const wxFontData& chosen = dialog.GetFontData();
    const wxFont font = chosen.GetChosenFont();
    FontChoice answer;
    answer.family = utf8(font.GetFaceName());
    // The fractional size keeps sizes such as 10.5 points instead of rounding them.
    answer.size = font.GetFractionalPointSize();
    // Any weight at or above bold, such as extra bold, maps to "bold"; lighter weights, including
    // semibold, map to "normal".
    answer.weight = font.GetWeight() >= wxFONTWEIGHT_BOLD ? "bold" : "normal";
    // Only true italic maps to "italic"; slanted faces map to "normal".
    answer.style = font.GetStyle() == wxFONTSTYLE_ITALIC ? "italic" : "normal";
    const wxColour colour = chosen.GetColour();
    // When the dialog reports no valid colour, `answer.colour` keeps its `FontChoice` default.
    if (colour.IsOk())
        answer.colour = (std::uint32_t{colour.Red()} << 16) | (std::uint32_t{colour.Green()} << 8) |
                        colour.Blue();
    return answer;
}

std::optional<std::uint32_t> WxPrompts::colour(std::optional<std::uint32_t> initial) {
    wxColourData data;
    // With no initial colour, the dialog opens on its own default.
    if (initial)
        data.SetColour(wxColour(static_cast<unsigned char>(*initial >> 16),
                                static_cast<unsigned char>(*initial >> 8),
                                static_cast<unsigned char>(*initial)));
    wxColourDialog dialog(parent_.get(), &data);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    wxColour chosen = dialog.GetColourData().GetColour();
    // Packs the channels as in `font`, e.g. red 255, green 128, blue 0 gives 0xFF8000.
    return (std::uint32_t{chosen.Red()} << 16) | (std::uint32_t{chosen.Green()} << 8) |
           chosen.Blue();
}

} // namespace vantrel::gui
