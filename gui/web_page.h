#pragma once
// The maker's pages the GUI opens in the user's browser: the web page (`web_url`: the Webpage
// menu item, the about window's logo and address line, the advertisement's pictures, which its
// server holds) and the help page (`help_url`: the Help menu item and the ribbon's help
// button). Both are settings of the kernel with no built-in value. With no help address, Help
// opens the user guide that ships with the program; with no web address nothing opens and the
// status bar says so.
#include "kernel/device.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

inline constexpr const char* WEB_URL_SETTING = "web_url";
inline constexpr const char* HELP_URL_SETTING = "help_url";
// The about window's lines of the maker's e-mail address and company name.
inline constexpr const char* MAKER_EMAIL_SETTING = "maker_email";
inline constexpr const char* MAKER_COMPANY_SETTING = "maker_company";

// Starts the browser on an address; false when it did not start.
using OpenBrowser = std::function<bool(const std::string& url)>;

// Declares the four settings on the kernel, each empty unless the store holds a value.
void declare_maker_settings(Device& kernel);

// The kernel's text setting `key`, trimmed; empty when it is not set.
std::string maker_setting(const Device& kernel, std::string_view key);

// Opens the page that the kernel's setting `key` names. Nothing when it was opened; else the
// sentence for the status bar: no address set, an address that is not http or https, or a
// browser that did not start.
std::optional<std::string> open_maker_page(const Device& kernel, std::string_view key,
                                           const OpenBrowser& open);

// The user guide that ships with the program (the README as one page): beside the program in
// a build (`<program folder>/doc/index.html`), or under its install prefix
// (`<prefix>/share/doc/vantrel/index.html`). Empty when neither holds it.
std::filesystem::path find_user_guide(const std::filesystem::path& program);

// Help: the help address when one is set (as open_maker_page), else the user guide `guide`.
// Nothing when a page opened; else the sentence for the status bar, which says where the guide
// is when no browser could show it.
std::optional<std::string> open_help(const Device& kernel, const std::filesystem::path& guide,
                                     const OpenBrowser& open);

} // namespace vantrel::gui
