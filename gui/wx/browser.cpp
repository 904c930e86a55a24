#include "gui/wx/browser.h"

#include "gui/wx/text.h"

#include <mutex>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace vantrel::gui {

namespace {

std::mutex browser_mutex;
OpenBrowser& replaced_browser() {
    static OpenBrowser browser;
    return browser;
}

wxFrame* frame_with_status_bar(wxWindow* window) {
    for (; window; window = window->GetParent())
        if (auto* frame = dynamic_cast<wxFrame*>(window); frame && frame->GetStatusBar())
            return frame;
    return nullptr;
}

void say_near(wxWindow* near, const std::optional<std::string>& said) {
    if (!said)
        return;
    wxFrame* frame = frame_with_status_bar(near);
    for (auto node = wxTopLevelWindows.GetFirst(); node && !frame; node = node->GetNext())
        frame = frame_with_status_bar(node->GetData());
    if (frame)
        frame->SetStatusText(wx_text(*said), 0);
}

} // namespace

bool open_in_browser(const std::string& url) {
    OpenBrowser browser;
    {
        std::lock_guard lock(browser_mutex);
        browser = replaced_browser();
    }
    if (browser)
        return browser(url);
    // The toolkit says a failed start in a modal box of its own, which holds the window that
    // asked (the advertisement could not be closed until it was dismissed); the callers say it
    // in the status bar instead.
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(wx_text(url));
}

void set_browser(OpenBrowser browser) {
    std::lock_guard lock(browser_mutex);
    replaced_browser() = std::move(browser);
}

void open_maker_page_from(wxWindow* near, const Device& kernel, std::string_view key) {
    say_near(near, open_maker_page(kernel, key, open_in_browser));
}

void open_help_from(wxWindow* near, const Device& kernel) {
    const auto guide = find_user_guide(utf8(wxStandardPaths::Get().GetExecutablePath()));
    say_near(near, open_help(kernel, guide, open_in_browser));
}

} // namespace vantrel::gui
