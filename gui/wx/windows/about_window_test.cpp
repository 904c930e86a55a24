/*
 * Tests the About window, opened through device->open with the main frame as its positional
 * argument. TearDown clears the browser hook, so one test's fake browser cannot outlive it. The
 * first test checks the title, the lines shown when only the company is set, the frame size, and
 * saves a screenshot. The second test checks that the logo opens nothing and reports on the status
 * bar while no web address is set, and opens the address once it is set.
 */
#include "gui/web_page.h"
#include "gui/window_names.h"
#include "gui/wx/browser.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/testing/screenshot.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/about_window.h"

namespace vantrel::gui::testing {
namespace {

class AboutWindowTest : public GuiFixture {
protected:
    void TearDown() override {
        set_browser({});
        GuiFixture::TearDown();
    }
    std::shared_ptr<AboutWindow> open_about(MainFrameModule& main) {
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
        return std::dynamic_pointer_cast<AboutWindow>(
            device->open("window", window_names::About, args));
    }
};

TEST_F(AboutWindowTest, TitleNamesTheProgramAndItsVersion) {
    auto& main = open_frame();
    kernel->set_attr(MAKER_COMPANY_SETTING, Value("Maker Works"));
    auto window = open_about(main);
    ASSERT_TRUE(window);
    EXPECT_EQ(utf8(window->frame()->GetTitle()), "About Vantrel v3.0");
    // No web address or e-mail is set here, so those lines are skipped.
    EXPECT_EQ(window->lines(), (std::vector<std::string>{"Vantrel V3.0", "Maker Works"}));
    EXPECT_EQ(window->frame()->GetSize(), wxSize(650, 440));
    // Lets the window paint before the display is captured.
    pump_for(std::chrono::milliseconds(300));
    save_screenshot("about_window");
}

TEST_F(AboutWindowTest, LogoOpensTheWebPageOrSaysNoAddressIsSet) {
    std::vector<std::string> opened;
    set_browser([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto& main = open_frame();
    auto window = open_about(main);
    window->press_logo();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(utf8(main.frame()->GetStatusBar()->GetStatusText(0)),
              "No web address is set: set web_url on the kernel (device 0).");
    // The lines are built in the constructor, so the window must be closed and opened again to
    // pick up the new web_url.
    device->close("window", window_names::About);
    kernel->set_attr(WEB_URL_SETTING, Value("https://maker.example/"));
    window = open_about(main);
    EXPECT_EQ(window->lines()[1], "https://maker.example/");
    window->press_logo();
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example/"});
}

} // namespace
} // namespace vantrel::gui::testing
