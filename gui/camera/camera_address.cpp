/*
 * Turns a camera index and up to three stored addresses into what the window opens: a local
 * camera, an http, https or rtsp address, or the path of an existing file. Other text is refused
 * with a message in which any login is masked. scheme_of tells addresses from paths, and server_of
 * lets address_from_dialog restore a hidden login only for the same server.
 */
#include "gui/camera/camera_address.h"

#include "kernel/base/address_text.h"
#include "platform/geom/ascii_case.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fmt/format.h>

namespace vantrel::gui {

namespace {

// "scheme:" at the start, as an address begins; a path never has one.
std::optional<std::string> scheme_of(std::string_view text) {
    // A colon at the very start, or none, means no scheme, and the text is tried as a file path.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view name = text.substr(0, colon);
    // The name is non-empty here; it must begin with a letter, so "1cam:x" is tried as a path.
    if (!std::isalpha(static_cast<unsigned char>(name[0])))
        return std::nullopt;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    return geom::ascii_lower(name);
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// "scheme://user@host:port" of an address: everything before its path.
std::string_view server_of(std::string_view address) {
    const auto start = address.find("://");
    if (start == std::string_view::npos)
        return {};
    const auto end = address.find_first_of("/?#", start + 3);
    return address.substr(0, end);
}

} // namespace

std::variant<CameraTarget, RefusedAddress> camera_address_target(std::string_view address) {
    // Blanks around the text are dropped, and the trimmed text is what a target keeps.
    const std::string_view text = trimmed(address);
    if (auto scheme = scheme_of(text)) {
        if ((*scheme == "http" || *scheme == "https" || *scheme == "rtsp") &&
            text.substr(scheme->size()).starts_with("://") && text.size() > scheme->size() + 3)
            return CameraTarget{NetworkCamera{std::string(text)}};
        // Any other scheme, or an allowed one without "://", is refused, and the text is masked
        // before it goes into the message.
        return RefusedAddress{
            fmt::format("Only http, https and rtsp addresses and video files can be opened as "
                        "a camera, not \"{}\".",
                        mask_address_credentials(text))};
    }
    // The error_code overload reports an unreadable path as not a file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(std::string(text)), ec))
        return RefusedAddress{fmt::format("No video file \"{}\".", text)};
    return CameraTarget{VideoFile{std::string(text)}};
}

std::optional<std::variant<CameraTarget, RefusedAddress>>
camera_target(int camera_index, const std::array<std::string, 3>& addresses) {
    // 0..4 are local; -1..-3 pick addresses[0..2] through -index - 1, so -3 reads addresses[2].
    if (camera_index >= 0 && camera_index <= MAX_CAMERA_INDEX)
        return CameraTarget{LocalCamera{camera_index}};
    if (camera_index < MIN_CAMERA_INDEX || camera_index > MAX_CAMERA_INDEX)
        return std::nullopt;
    const std::string& address = addresses[static_cast<std::size_t>(-camera_index - 1)];
    // A blank address opens nothing and is not refused either.
    if (trimmed(address).empty())
        return std::nullopt;
    return camera_address_target(address);
}

std::string camera_address_key(int camera_index) {
    return fmt::format("camera_uri{}", -camera_index);
}

std::string address_from_dialog(std::string_view answer, std::string_view stored) {
    const std::string_view login = address_credentials(stored);
    // The answer is taken as typed unless a login is stored and the answer's user part is exactly
    // the mask.
    if (login.empty() || address_credentials(answer) != MASKED_CREDENTIALS)
        return std::string(answer);
    // Only for the same scheme and host: a login is never handed to another server.
    if (server_of(mask_address_credentials(stored)) != server_of(answer))
        return std::string(answer);
    // Searching after "://" keeps the scheme out of the match; only the first mask is swapped for
    // the login.
    const auto user = answer.find(MASKED_CREDENTIALS, answer.find("://"));
    return fmt::format("{}{}{}", answer.substr(0, user), login,
                       answer.substr(user + MASKED_CREDENTIALS.size()));
}

std::string describe_target(const CameraTarget& target) {
    if (const auto* local = std::get_if<LocalCamera>(&target))
        return fmt::format("camera {}", local->index);
    if (const auto* network = std::get_if<NetworkCamera>(&target))
        return mask_address_credentials(network->address);
    // Neither local nor network, so it is a video file, named by its path as it stands.
    return std::get<VideoFile>(target).path;
}

} // namespace vantrel::gui
