/*
 * Sets up the wx application and routes every exception it can catch to report_exception with a
 * label naming where the exception came from. The constructor gives the RunLaterGate two
 * functions: one posts a call onto the event loop with CallAfter, the other tells whether the
 * caller is on the GUI thread. Start-up is split into start_application, run_main_loop and
 * end_application, called in that order. The gate is closed both when the loop ends and when the
 * application ends.
 */
#include "gui/wx/app.h"

#include "gui/wx/icons.h"
#include "kernel/base/exception_hook.h"

#include <cstdlib>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/thread.h>

namespace vantrel::gui {

WxVantrelApp::WxVantrelApp() {
    gate_ = std::make_shared<RunLaterGate>(
        [this](std::function<void()> fn) {
            // Whatever a posted call throws is reported under the label "GUI call" instead of
            // escaping into the toolkit's event dispatch.
            CallAfter([fn = std::move(fn)] {
                try {
                    fn();
                } catch (...) {
                    report_exception(std::current_exception(), "GUI call");
                }
            });
        },
        [] { return wxIsMainThread(); });
}

int WxVantrelApp::OnExit() {
    // The gate closes before the base teardown, so calls posted from this point on are dropped.
    gate_->close();
    return wxApp::OnExit();
}

bool WxVantrelApp::OnExceptionInMainLoop() {
    report_exception(std::current_exception(), "GUI event");
    // Returning true tells wx to keep the main loop running after an exception has been reported.
    return true;
}

void WxVantrelApp::OnUnhandledException() {
    report_exception(std::current_exception(), "GUI");
}

void WxVantrelApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                                    wxEvent& event) const {
    try {
        wxApp::CallEventHandler(handler, functor, event);
    } catch (...) {
        report_exception(std::current_exception(), "GUI event");
    }
}

void run_on_gui(std::function<void()> fn) {
    // Without a running application of this type, the call is dropped.
    if (auto* app = vantrel_app())
        app->gate()->run(std::move(fn));
}

WxVantrelApp* vantrel_app() {
    // dynamic_cast gives nullptr when there is no application or it is of another type.
    return dynamic_cast<WxVantrelApp*>(wxTheApp);
}

ToolkitWithoutGl::ToolkitWithoutGl()
    : ours_(!std::getenv("GDK_GL") && setenv("GDK_GL", "disable", 0) == 0) {}

ToolkitWithoutGl::~ToolkitWithoutGl() {
    if (ours_)
        unsetenv("GDK_GL");
}

bool start_application(int argc, char** argv) {
    // The toolkit's debug messages are for its own developers, not for our users' terminals.
    wxLog::SetLogLevel(wxLOG_Info);
    wxApp::SetInstance(new WxVantrelApp());
    // This returns false when the toolkit cannot start, for example without a display.
    if (!wxEntryStart(argc, argv))
        return false;
    if (!wxTheApp->CallOnInit()) {
        // wxEntryStart succeeded, so the cleanup is still owed even though initialisation failed.
        wxEntryCleanup();
        return false;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    set_dark_mode(system_is_dark());
    return true;
}

void run_main_loop() {
    wxTheApp->OnRun();
    // OnExit is called by hand here, because the toolkit's own main, which would call it, is not
    // used.
    wxTheApp->OnExit();
}

void end_application() {
    // The gate is closed again here in case the main loop never ran.
    if (auto* app = vantrel_app())
        app->gate()->close();
    wxEntryCleanup();
}

} // namespace vantrel::gui
