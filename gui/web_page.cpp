#include "gui/web_page.h"

#include "kernel/base/address_text.h"
#include "kernel/base/textform.h"

#include <fmt/format.h>

namespace vantrel::gui {

namespace {

bool web_address(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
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

} // namespace vantrel::gui
