/*
 * Saves a picture to disk, choosing the format from the path's extension in any letter case. PNG
 * goes straight to the image layer's save_png. JPEG and BMP are encoded in memory by
 * write_encoded, written to a ".part" file beside the target and then renamed over it. Any failure
 * deletes the partial file and reports not_written; other extensions are refused before anything
 * is written.
 */
#include "console/image_save.h"

#include "console/command_table.h"
#include "platform/image/codec.h"
#include "platform/image/codecs_module.h"
#include "platform/image/convert.h"

#include <opencv2/imgproc.hpp>
#include <system_error>

namespace vantrel::console {

namespace {

// JPEG and BMP (as the image layer reads them) hold grey or colour without alpha; the codec
// wants OpenCV's BGR order. `format` is the codec's extension, ".jpg" or ".bmp".
bool write_encoded(const image::Image& picture, const std::filesystem::path& path,
                   const char* format) {
    // One-bit counts as grey and is stored as one channel; palette and RGBA go to RGB, and their
    // alpha is dropped.
    const bool grey = picture.mode() == image::Mode::grey || picture.mode() == image::Mode::one_bit;
    const image::Image flat = grey ? image::to_grey(picture) : image::to_rgb(picture);
    cv::Mat out = flat.pixels();
    if (!grey)
        cv::cvtColor(flat.pixels(), out, cv::COLOR_RGB2BGR);
    std::vector<std::uint8_t> bytes;
    try {
        // An encoder failure and a thrown ImageError both end here, before any file is opened.
        if (image::codecs().encode(format, out, bytes) != image::CodecStatus::ok)
            return false;
    } catch (const image::ImageError&) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well as fwrite, since buffered bytes can still fail to reach the file
    // on close.
    return std::fclose(file) == 0 && written;
}

} // namespace

SaveOutcome save_picture(const image::Image& picture, const std::filesystem::path& path) {
    const std::string extension = ascii_lower(path.extension().string());
    if (extension == ".png") {
        try {
            image::save_png(picture, path); // writes through a partial file of its own
            return SaveOutcome::saved;
        } catch (const std::exception&) {
            return SaveOutcome::not_written;
        }
    }
    // ".jpeg" and ".jpg" both use the ".jpg" codec; the format is chosen before the check below,
    // which then rejects every other extension.
    const char* format = extension == ".bmp" ? ".bmp" : ".jpg";
    if (extension != ".jpg" && extension != ".jpeg" && extension != ".bmp")
        return SaveOutcome::unknown_format;
    std::filesystem::path partial = path;
    partial += ".part";
    std::error_code error;
    if (write_encoded(picture, partial, format))
        std::filesystem::rename(partial, path, error);
    else
        error = std::make_error_code(std::errc::io_error);
    if (error) {
        // The outcome is already not_written, so a failure to remove the partial file changes
        // nothing.
        std::filesystem::remove(partial, error);
        return SaveOutcome::not_written;
    }
    return SaveOutcome::saved;
}

} // namespace vantrel::console
