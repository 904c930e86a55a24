#include "gui/web_page.h"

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

} // namespace
} // namespace vantrel::gui
