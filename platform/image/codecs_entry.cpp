// The picture codecs module itself: built as a shared module of its own and opened by the
// program on first use (see codecs_module.h), so that imgcodecs and the system libraries it
// needs are loaded only by runs that read or write pictures.
#include "platform/image/codecs_module.h"

#include <new>
#include <opencv2/imgcodecs.hpp>

namespace {

using vantrel::image::CodecStatus;

CodecStatus decode(const std::uint8_t* bytes, std::size_t size, cv::Mat& out) {
    try {
        const cv::Mat buffer(1, static_cast<int>(size), CV_8UC1, const_cast<std::uint8_t*>(bytes));
        out = cv::imdecode(buffer, cv::IMREAD_UNCHANGED);
        return out.empty() ? CodecStatus::corrupt : CodecStatus::ok;
    } catch (const cv::Exception&) {
        out.release();
        return CodecStatus::corrupt;
    } catch (const std::bad_alloc&) {
        out.release();
        return CodecStatus::too_large;
    }
}

CodecStatus encode(const char* extension, const cv::Mat& picture, std::vector<std::uint8_t>& out) {
    try {
        return cv::imencode(extension, picture, out) ? CodecStatus::ok : CodecStatus::refused;
    } catch (const cv::Exception&) {
        return CodecStatus::refused;
    } catch (const std::bad_alloc&) {
        return CodecStatus::too_large;
    }
}

const vantrel::image::CodecsEntry entry{vantrel::image::codecs_entry_version, &decode, &encode};

} // namespace

extern "C" __attribute__((visibility("default"))) const vantrel::image::CodecsEntry*
vantrel_image_codecs_entry() {
    return &entry;
}
