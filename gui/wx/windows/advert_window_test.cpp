/*
 * Checks the advert window against a loopback HTTP server that serves ad1 to ad3 under /ad/. Each
 * test sets the kernel's web address, opens the window through the device, and pumps the GUI loop
 * until the server's request count and the window's picture count settle. jpeg() makes the
 * pictures in memory at chosen sizes, so each shown rectangle can be checked against a picture
 * area of 800 x 650 that starts 15 pixels down. Browser launches go through set_browser, and one
 * test redirects the log to count error boxes.
 */
#include "gui/web_page.h"
#include "gui/window_names.h"
#include "gui/windows/testing/loopback_http_server.h"
#include "gui/wx/browser.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/testing/screenshot.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/advert_window.h"
#include "kernel/testing/eventually.h"

#include <cstdlib>
#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>
#include <wx/log.h>

namespace vantrel::gui::testing {
namespace {

// Encodes a solid-colour picture as JPEG bytes for the server to return; cv::Mat takes rows before
// columns, so height comes first, and only the size matters to the tests.
std::string jpeg(int width, int height) {
    cv::Mat bgr(height, width, CV_8UC3, cv::Scalar(200, 120, 30));
    std::vector<uchar> bytes;
    cv::imencode(".jpg", bgr, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class AdvertWindowTest : public GuiFixture {
protected:
    void TearDown() override {
        // Clears the browser hook so a test's recording lambda, which refers to that test's
        // locals, is not kept after the test ends.
        set_browser({});
        GuiFixture::TearDown();
    }
    std::shared_ptr<AdvertWindow> open_advert(const std::string& web_address) {
        // The address is set before the open so that the fetch started by the open goes to this
        // server.
        kernel->set_attr(WEB_URL_SETTING, Value(web_address));
        // Opened at start-up with no parent, as the program does.
        return std::dynamic_pointer_cast<AdvertWindow>(
            device->open("window", window_names::Advert));
    }
};

// ad1 a picture of 1600 x 1300, ad2 missing, ad3 not a picture: one picture, at 800 x 650.
TEST_F(AdvertWindowTest, OnlyThePictureThatCameBackIsShownScaledAndCentred) {
    LoopbackHttpServer server({{"/ad/ad1.jpg", {200, jpeg(1600, 1300)}},
                               {"/ad/ad3.jpg", {200, "not an image", "text/plain"}}});
    auto window = open_advert(server.address());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->showing_logo());
    // Waits for all three requests and for the one picture that succeeded; the extra 100 ms then
    // shows that no second picture turns up late.
    ASSERT_TRUE(pump_until([&] { return server.requests() == 3 && window->pictures() == 1; }));
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(window->pictures(), 1u);
    EXPECT_FALSE(window->showing_logo());
    // 1600 x 1300 halved to fit 800 wide gives 800 x 650, which fills the area exactly, so it sits
    // at x 0 and y 15.
    EXPECT_EQ(window->shown_rect(), wxRect(0, 15, 800, 650));
    EXPECT_EQ(window->frame()->GetSize(), wxSize(800, 680));
    EXPECT_TRUE(window->frame()->HasFlag(wxSTAY_ON_TOP));
    // Opened without a parent, the frame gets no accelerator table.
    EXPECT_FALSE(window->frame()->GetAcceleratorTable()->IsOk()) << "no parent, no Ctrl+W";
    save_screenshot("advert_window");
}

TEST_F(AdvertWindowTest, RightThreeTimesReturnsToTheFirstPicture) {
    LoopbackHttpServer server({{"/ad/ad1.jpg", {200, jpeg(1600, 1300)}},
                               {"/ad/ad2.jpg", {200, jpeg(400, 300)}},
                               {"/ad/ad3.jpg", {200, jpeg(100, 650)}}});
    auto window = open_advert(server.address());
    ASSERT_TRUE(pump_until([&] { return window->pictures() == 3; }));
    EXPECT_EQ(window->shown_rect(), wxRect(0, 15, 800, 650));
    window->press_right();
    // 400 x 300 is scaled up to 800 x 600 to fit the width; centred in the 650-high area it sits
    // 25 below 15, at y 40.
    EXPECT_EQ(window->shown_rect(), wxRect(0, 40, 800, 600));
    window->press_right();
    // 100 x 650 already fills the height, so it keeps its size and is centred across: (800 - 100)
    // / 2 = 350.
    EXPECT_EQ(window->shown_rect(), wxRect(350, 15, 100, 650));
    window->press_right();
    // A third press wraps from the last picture to the first, and left from the first wraps to the
    // last.
    EXPECT_EQ(window->shown_rect(), wxRect(0, 15, 800, 650));
    window->press_left();
    EXPECT_EQ(window->shown_rect(), wxRect(350, 15, 100, 650));
}

TEST_F(AdvertWindowTest, OnlyTheSecondPictureWaitsForAnArrow) {
    LoopbackHttpServer server({{"/ad/ad2.jpg", {200, jpeg(400, 300)}}});
    auto window = open_advert(server.address());
    ASSERT_TRUE(pump_until([&] { return server.requests() == 3 && window->pictures() == 1; }));
    // Only ad2 arrived, and the logo stays until an arrow asks for a picture.
    EXPECT_TRUE(window->showing_logo());
    window->press_right();
    EXPECT_FALSE(window->showing_logo());
    EXPECT_EQ(window->shown_rect(), wxRect(0, 40, 800, 600));
}

// A server that never answers: the window shows its logo, and closing it ends the fetch at
// once, long before the fetch's own time-out; the window can then open again.
TEST_F(AdvertWindowTest, ClosingEndsAFetchThatWaitsAndTheWindowOpensAgain) {
    // ad1 never gets an answer, so the fetch stops at its first request.
    LoopbackHttpServer server({{"/ad/ad1.jpg", {200, "", "", true}}});
    auto window = open_advert(server.address());
    ASSERT_TRUE(pump_until([&] { return server.requests() == 1; }));
    EXPECT_TRUE(window->showing_logo());
    EXPECT_TRUE(device->find("thread", "advert"));
    // The weak reference turns null when the frame is destroyed, so the wait below never reads a
    // freed frame.
    wxWeakRef<ToolFrame> frame = window->frame();
    frame->Close();
    ASSERT_TRUE(pump_until([&] { return !frame; }));
    // Two seconds is far below the fetch's own time-out, so the advert thread ending within it
    // shows that the close cancelled the fetch.
    EXPECT_TRUE(pump_until([&] { return !device->find("thread", "advert"); },
                           std::chrono::milliseconds(2000)))
        << "the fetch waits out its 10 s time-out";
    // Still one request: the cancelled fetch did not go on to ad2 or ad3.
    EXPECT_EQ(server.requests(), 1);
    auto again = open_advert(server.address());
    ASSERT_TRUE(again);
    // Closing ended the first instance, so the device makes a new one.
    EXPECT_NE(again, window);
    device->close("window", window_names::Advert);
}

TEST_F(AdvertWindowTest, PictureClickOpensTheWebPageOnlyWhenAnAddressIsSet) {
    std::vector<std::string> opened;
    set_browser([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto& main = open_frame();
    // With an empty address the click opens nothing and reports in the main frame's status bar,
    // which is why a main frame is opened first.
    auto window = open_advert("");
    ASSERT_TRUE(window);
    window->click_picture();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(utf8(main.frame()->GetStatusBar()->GetStatusText(0)),
              "No web address is set: set web_url on the kernel (device 0).");
    // The address is read at click time, so setting it after the open is enough.
    kernel->set_attr(WEB_URL_SETTING, Value("https://maker.example/"));
    window->click_picture();
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example/"});
}

// Records what the toolkit would have shown in a box of its own.
class ErrorRecorder final : public wxLog {
public:
    int errors = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
        // Lower wxLogLevel values are more severe, so this counts errors and fatal errors.
        if (level <= wxLOG_Error)
            ++errors;
    }
};

// With no browser on the machine the click says so in the status bar; the toolkit's own box
// would hold the advertisement until dismissed.
TEST_F(AdvertWindowTest, WithNoBrowserTheClickSaysSoInTheStatusBarAndShowsNoBox) {
    // If a desktop launcher exists, the click could start a real browser, so the test runs only
    // where none is found.
    for (const char* launcher : {"xdg-open", "gnome-open", "kfmclient"})
        if (std::system(fmt::format("command -v {} >/dev/null 2>&1", launcher).c_str()) == 0)
            GTEST_SKIP() << launcher << " would start a browser here";
    auto& main = open_frame();
    auto window = open_advert("http://127.0.0.1:9/");
    ASSERT_TRUE(window);
    ErrorRecorder recorder;
    wxLog* before = wxLog::SetActiveTarget(&recorder);
    window->click_picture();
    // Flushes queued records into the recorder before the previous target is put back.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(before);
    EXPECT_EQ(recorder.errors, 0);
    EXPECT_EQ(utf8(main.frame()->GetStatusBar()->GetStatusText(0)),
              "The browser could not be started for http://127.0.0.1:9/.");
}

} // namespace
} // namespace vantrel::gui::testing
