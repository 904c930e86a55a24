/*
 * Builds the About frame. The window icon, scaled to 200 x 200, becomes a borderless button. Under
 * it go text lines for the program name and version, the maker's web address, e-mail and company,
 * taken from maker settings, with empty lines skipped. Both the logo button and the web-address
 * line call press_logo, which hands the web_url setting to open_maker_page_from. The translated
 * title is set in on_open. lines() reads the shown labels back for tests.
 */
#include "gui/wx/windows/about_window.h"

#include "gui/web_page.h"
#include "gui/window_names.h"
#include "gui/wx/browser.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/window_factories.h"

#include <fmt/format.h>
#include <wx/bmpbuttn.h>
#include <wx/sizer.h>

namespace vantrel::gui {

namespace {

// Side length, in pixels, of the square logo.
constexpr int LOGO_SIZE = 200;

wxFont line_font() {
    return wxFont(wxFontInfo(24).FaceName("Segoe UI"));
}

} // namespace

AboutWindow::AboutWindow(Device& device, const OpenArgs& args)
    : ToolWindow(window_names::About, args)
    , kernel_(&device.device_root()) {
    // The maker settings are declared on the kernel before the maker_setting reads below.
    declare_maker_settings(*kernel_);
    wxFrame* frame = this->frame();
    auto* panel = new wxPanel(frame);
    wxImage logo = icon("icon_ferrowin_big").image();
    // The icon is resampled with high quality to the square logo size, whatever its source size.
    logo.Rescale(LOGO_SIZE, LOGO_SIZE, wxIMAGE_QUALITY_HIGH);
    auto* logo_button = new wxBitmapButton(panel, wxID_ANY, wxBitmap(logo), wxDefaultPosition,
                                           wxDefaultSize, wxBORDER_NONE);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the logo all the spare height above the text lines.
    column->Add(logo_button, 1, wxALIGN_CENTER_HORIZONTAL, 0);

    struct Line {
        std::string text;
        bool opens_web_page;
    };
    const std::string web = maker_setting(*kernel_, WEB_URL_SETTING);
    // The web address comes second, but empty lines are skipped, so lines()[1] is the address only
    // when it is set.
    const Line texts[] = {
        {fmt::format("{} V{}", kernel_->device_name(), kernel_->device_version()), false},
        {web, true},
        {maker_setting(*kernel_, MAKER_EMAIL_SETTING), false},
        {maker_setting(*kernel_, MAKER_COMPANY_SETTING), false}};
    for (const Line& text : texts) {
        // A contact line the maker has not set is left out rather than shown empty.
        if (text.text.empty())
            continue;
        auto* line = new wxStaticText(panel, wxID_ANY, wx_text(text.text), wxDefaultPosition,
                                      wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
        line->SetFont(line_font());
        column->Add(line, 0, wxALIGN_CENTER_HORIZONTAL, 0);
        // Keeps only the lines actually shown, in display order, for lines().
        lines_.push_back(line);
        if (text.opens_web_page) {
            line->SetCursor(wxCursor(wxCURSOR_HAND));
            // A click on the address line does the same as the logo button.
            line->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { press_logo(); });
        }
    }
    panel->SetSizer(column);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND, 0);
    frame->SetSizer(outer);
    frame->Centre();
    logo_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press_logo(); });
}

void AboutWindow::on_open(Channel&) {
    // The translated pattern is the format, as the catalogues give it.
    if (auto* frame = this->frame())
        frame->SetTitle(wxString::Format(wxGetTranslation(wxS("About %s v%s")),
                                         wx_text(kernel_->device_name()),
                                         wx_text(kernel_->device_version())));
}

std::vector<std::string> AboutWindow::lines() const {
    std::vector<std::string> texts;
    for (const wxStaticText* line : lines_)
        texts.push_back(utf8(line->GetLabel()));
    return texts;
}

void AboutWindow::press_logo() {
    // When no web address is set, this reports on the main frame's status bar instead of opening
    // anything, as the test below expects.
    open_maker_page_from(frame(), *kernel_, WEB_URL_SETTING);
}

std::shared_ptr<Object> make_about_window(Device& device, const OpenArgs& args) {
    return make_window<AboutWindow>(device, args);
}

} // namespace vantrel::gui
