// The main of the GUI tests: the real toolkit application under the test display, started the
// way the program starts it. Listing the tests needs no display.
#include "gui/wx/app.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/wx.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!vantrel::gui::start_application(argc, argv)) {
        fprintf(stderr, "gui tests: no display (run them under xvfb-run)\n");
        return 1;
    }
    int status = 0;
    {
        // An active loop lets the tests run the queue (Yield) without running the loop itself.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        status = RUN_ALL_TESTS();
    }
    vantrel::gui::end_application();
    return status;
}
