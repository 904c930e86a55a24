/*
 * Loads a PNG, BMP or JPEG file as a single image element. When the image_dpi setting is on and
 * the file records a positive resolution on both axes, the element's matrix scales each pixel to
 * 1000/dpi scene units; otherwise the matrix is left as the default. load returns FileNotFound for
 * a missing path, reports progress before and after decoding, rewraps decode errors as a FileError
 * naming the path, then fills the element's values and the result's y extent.
 * register_image_loader adds the loader to the kernel's registry under "load".
 */
#include "io/image_loader.h"

#include "io/loader_support.h"
#include "kernel/device.h"
#include "platform/image/codec.h"

namespace vantrel::io {

std::vector<elements::FileType> ImageLoader::load_types() const {
    return {{"Portable Network Graphics", {"png"}, "image/png"},
            {"Bitmap Graphics", {"bmp"}, "image/bmp"},
            {"JPEG Format", {"jpg", "jpeg", "jpe"}, "image/jpeg"}};
}

elements::LoadOutcome ImageLoader::load(Device& kernel, const std::filesystem::path& path,
                                        const elements::LoadOptions& options) const {
    std::error_code ec;
    // An error from exists, reported through ec, also counts as not found rather than throwing.
    if (!std::filesystem::exists(path, ec))
        return elements::FileNotFound{};
    report_progress(options, 0.0);
    image::Image picture;
    try {
        picture = image::load_image(path);
    } catch (const image::ImageError& error) {
        throw elements::FileError(path.string(), error.what());
    }
    // The setting is read on every load, so a change applies from the next file loaded.
    const bool use_dpi = loader_settings::image_dpi.on(kernel).get();
    geom::Matrix matrix;
    // Example: at 300 dpi each axis gets 1000/300, about 3.333 scene units per pixel.
    if (use_dpi && picture.dpi() && picture.dpi()->x > 0 && picture.dpi()->y > 0)
        matrix = geom::Matrix::scaling(1000.0 / picture.dpi()->x, 1000.0 / picture.dpi()->y);

    auto element = elements::Element::make(elements::ImagePayload{
        std::make_shared<const image::Image>(std::move(picture)), std::nullopt});
    element->matrix = matrix;
    element->values["href"] = path.string();
    element->values["width"] = "100%";
    element->values["height"] = "100%";
    element->values["id"] = path.filename().string();

    elements::LoadResult result;
    result.pathname = path.string();
    result.basename = path.filename().string();
    result.elements.push_back(std::move(element));
    result.extent = y_extent(result.elements);
    report_progress(options, 1.0);
    return result;
}

void register_image_loader(Device& kernel) {
    kernel.register_class("load", "ImageLoader",
                          elements::loader_entry("ImageLoader", std::make_shared<ImageLoader>()));
}

} // namespace vantrel::io
