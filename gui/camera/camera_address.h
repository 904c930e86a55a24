#pragma once
// Which camera the window opens: a local camera by its index, or a network camera by the
// address stored for it. Only http, https and rtsp addresses and paths of video files are
// opened; the capture library would take many more protocols, and pipeline descriptions, from
// the same text.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vantrel::gui {

// camera_index 0..4 names a local camera, -1..-3 network camera 1..3.
inline constexpr int MIN_CAMERA_INDEX = -3;
inline constexpr int MAX_CAMERA_INDEX = 4;

struct LocalCamera {
    int index = 0;
};
struct NetworkCamera {
    // As stored, with its login: what the capture opens. Show masked_address() instead.
    std::string address;
};
struct VideoFile {
    std::string path;
};
using CameraTarget = std::variant<LocalCamera, NetworkCamera, VideoFile>;

// A text that is not to be opened, with the sentence that says why (the address in it masked).
struct RefusedAddress {
    std::string message;
};

// What the address names: an http, https or rtsp address, or the path of an existing file (a
// recorded or generated video); anything else is refused.
std::variant<CameraTarget, RefusedAddress> camera_address_target(std::string_view address);

// The camera that `camera_index` names with these stored addresses; nothing for an empty
// address (there is no camera to open) or an index out of range.
std::optional<std::variant<CameraTarget, RefusedAddress>>
camera_target(int camera_index, const std::array<std::string, 3>& addresses);

// The setting key of network camera 1..3 ("camera_uri1"), for indexes -1..-3.
std::string camera_address_key(int camera_index);

// The address dialog shows the stored address masked. An answer that still holds the masked
// user part for the same host gets the stored login back; any other answer is taken as typed.
std::string address_from_dialog(std::string_view answer, std::string_view stored);

// How a target is named in messages: the address with its user part masked, or the index.
std::string describe_target(const CameraTarget& target);

} // namespace vantrel::gui
