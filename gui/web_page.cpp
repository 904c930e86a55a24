#include "gui/web_page.h"

#include "kernel/base/address_text.h"
#include "kernel/base/textform.h"

#include <cctype>
#include <fmt/format.h>

namespace vantrel::gui {

namespace {

bool web_address(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// A file's address for the browser: every byte but the unreserved ones and the slashes
// percent-encoded, so a folder with blanks or a '#' still names the file.
std::string file_address(const std::filesystem::path& file) {
    std::string address = "file://";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            address += static_cast<char>(c);
        else
            address += fmt::format("%{:02X}", c);
    }
    return address;
}

} // namespace

void declare_maker_settings(Device& kernel) {
    for (const char* key :
         {WEB_URL_SETTING, HELP_URL_SETTING, MAKER_EMAIL_SETTING, MAKER_COMPANY_SETTING})
        kernel.setting(ValueType::Text, key, Value(std::string()));
}

std::string maker_setting(const Device& kernel, std::string_view key) {
    auto value = kernel.get_attr(key);
    if (!value || !value->is_text())
        return {};
    return std::string(trim_blanks(value->as_text()));
}

std::optional<std::string> open_maker_page(const Device& kernel, std::string_view key,
                                           const OpenBrowser& open) {
    const std::string url = maker_setting(kernel, key);
    const char* page = key == HELP_URL_SETTING ? "help" : "web";
    if (url.empty())
        return fmt::format("No {} address is set: set {} on the kernel (device 0).", page, key);
    if (!web_address(url))
        return fmt::format("The {} address \"{}\" is not an http or https address.", page,
                           mask_address_credentials(url));
    if (!open || !open(url))
        return fmt::format("The browser could not be started for {}.",
                           mask_address_credentials(url));
    return std::nullopt;
}

std::filesystem::path find_user_guide(const std::filesystem::path& program) {
    const auto folder = program.parent_path();
    for (const auto& guide : {folder / "doc" / "index.html",
                              folder.parent_path() / "share" / "doc" / "vantrel" / "index.html"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(guide, error))
            return std::filesystem::absolute(guide, error).lexically_normal();
    }
    return {};
}

std::optional<std::string> open_help(const Device& kernel, const std::filesystem::path& guide,
                                     const OpenBrowser& open) {
    if (!maker_setting(kernel, HELP_URL_SETTING).empty() || guide.empty())
        return open_maker_page(kernel, HELP_URL_SETTING, open);
    if (open && open(file_address(guide)))
        return std::nullopt;
    return fmt::format("No browser could be started: the user guide is {}.", guide.string());
}

} // namespace vantrel::gui
