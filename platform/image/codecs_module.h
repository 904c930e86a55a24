#pragma once
// The entry of the picture codecs module (OpenCV's imgcodecs behind a C-linkage function), and
// the program's side: the module opened on the first picture decoded or encoded.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace vantrel::image {

enum class CodecStatus : int { ok = 0, corrupt = 1, too_large = 2, refused = 3 };

struct CodecsEntry {
    int version = 0;
    // Every format OpenCV reads, as cv::IMREAD_UNCHANGED gives it; out is empty unless ok.
    CodecStatus (*decode)(const std::uint8_t* bytes, std::size_t size, cv::Mat& out) = nullptr;
    // extension: the codec's, ".jpg" or ".bmp"; picture in OpenCV's blue-green-red order.
    CodecStatus (*encode)(const char* extension, const cv::Mat& picture,
                          std::vector<std::uint8_t>& out) = nullptr;
};

inline constexpr int codecs_entry_version = 1;
inline constexpr const char* codecs_entry_name = "vantrel_image_codecs_entry";

// The module's entry; throws ImageError naming the module when it is missing or does not fit.
const CodecsEntry& codecs();

} // namespace vantrel::image

extern "C" const vantrel::image::CodecsEntry* vantrel_image_codecs_entry();
