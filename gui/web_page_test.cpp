#include "gui/web_page.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override { declare_maker_settings(kernel); }
    std::optional<std::string> open(const char* key) {
        return open_maker_page(kernel, key, [this](const std::string& url) {
            opened.push_back(url);
            return browser_starts;
        });
    }
    Device kernel;
    std::vector<std::string> opened;
    bool browser_starts = true;
};

TEST_F(WebPageTest, WithNoAddressNothingOpensAndTheStatusSaysSo) {
    for (const char* key :
         {WEB_URL_SETTING, HELP_URL_SETTING, MAKER_EMAIL_SETTING, MAKER_COMPANY_SETTING})
        EXPECT_EQ(kernel.get_attr(key), Value("")) << key << " has no built-in value";
    EXPECT_EQ(open(WEB_URL_SETTING),
              "No web address is set: set web_url on the kernel (device 0).");
    EXPECT_EQ(open(HELP_URL_SETTING),
              "No help address is set: set help_url on the kernel (device 0).");
    EXPECT_TRUE(opened.empty());
}

TEST_F(WebPageTest, OnlyWebAddressesAreHandedToTheBrowser) {
    kernel.set_attr(WEB_URL_SETTING, Value(" https://maker.example/ "));
    EXPECT_FALSE(open(WEB_URL_SETTING));
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example/"});

    kernel.set_attr(HELP_URL_SETTING, Value("file:///etc/passwd"));
    EXPECT_EQ(open(HELP_URL_SETTING),
              "The help address \"file:///etc/passwd\" is not an http or https address.");
    EXPECT_EQ(opened.size(), 1u);

    browser_starts = false;
    kernel.set_attr(HELP_URL_SETTING, Value("http://u:secret@127.0.0.1/help"));
    EXPECT_EQ(open(HELP_URL_SETTING),
              "The browser could not be started for http://***@127.0.0.1/help.");
}

TEST_F(WebPageTest, HelpWithNoAddressOpensTheGuideThatShipsWithTheProgram) {
    const auto top = std::filesystem::path(::testing::TempDir()) / "guide test #1";
    std::filesystem::remove_all(top);
    const auto program = top / "bin" / "vantrel";
    EXPECT_TRUE(find_user_guide(program).empty()) << "no guide installed";

    // Installed under the prefix, and beside the program in a build, which wins.
    for (const auto& guide :
         {top / "share" / "doc" / "vantrel" / "index.html", top / "bin" / "doc" / "index.html"}) {
        std::filesystem::create_directories(guide.parent_path());
        std::ofstream(guide) << "<html></html>";
        EXPECT_EQ(find_user_guide(program), guide);
    }
    const auto guide = find_user_guide(program);

    EXPECT_FALSE(open_help(kernel, guide, [this](const std::string& url) {
        opened.push_back(url);
        return true;
    }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("file:///")) << opened[0];
    EXPECT_TRUE(opened[0].ends_with("/guide%20test%20%231/bin/doc/index.html")) << opened[0];

    EXPECT_EQ(open_help(kernel, guide, [](const std::string&) { return false; }),
              "No browser could be started: the user guide is " + guide.string() + ".");

    // A help address, once set, is what Help opens; with neither, the status says so.
    kernel.set_attr(HELP_URL_SETTING, Value("https://maker.example/help"));
    opened.clear();
    EXPECT_FALSE(open_help(kernel, guide, [this](const std::string& url) {
        opened.push_back(url);
        return true;
    }));
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example/help"});
    kernel.set_attr(HELP_URL_SETTING, Value(""));
    EXPECT_EQ(open_help(kernel, {}, nullptr),
              "No help address is set: set help_url on the kernel (device 0).");
    std::filesystem::remove_all(top);
}

} // namespace
} // namespace vantrel::gui
