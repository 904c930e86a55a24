#pragma once
// Where the picture of an <image> comes from. Documents come from outside, so only two kinds
// of reference are followed: data: URIs, and local regular files (a plain path, relative to
// the document's folder, or a file: URI) no larger than a cap. Network URLs and other schemes
// are refused, and so are FIFOs, devices and folders, which could hang or flood a load.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::svg {

struct PictureBytes {
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    std::string error; // when !ok: why, for a warning that names the reference
};

// `folder` resolves relative names; an empty folder refuses them.
PictureBytes fetch_picture(std::string_view href, const std::filesystem::path& folder,
                           std::size_t max_bytes);

// Reads a whole regular file of at most max_bytes (refusing anything else) without blocking
// on a FIFO or device.
PictureBytes read_regular_file(const std::filesystem::path& file, std::size_t max_bytes);
// The same for a document of any size, straight into text; the reason when it cannot.
std::optional<std::string> read_text_file(const std::filesystem::path& file, std::string& text);

} // namespace vantrel::svg
