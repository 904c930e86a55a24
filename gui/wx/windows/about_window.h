#pragma once
// The about window ("About"): the logo, the program's name and version, and the maker's web
// address, e-mail address and company name as the kernel's settings give them. The logo and
// the address line open the maker's web page.
#include "gui/wx/windows/tool_window.h"

#include <wx/stattext.h>

namespace vantrel::gui {

class AboutWindow final : public ToolWindow {
public:
    AboutWindow(Device& device, const OpenArgs& args);

    // For tests: the lines shown under the logo, top to bottom.
    std::vector<std::string> lines() const;
    void press_logo();

private:
    void on_open(Channel& channel) override;

    std::vector<wxStaticText*> lines_;
    Device* kernel_;
};

} // namespace vantrel::gui
