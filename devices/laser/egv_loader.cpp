/*
 * Loads an engrave file into elements. The file is read whole, and parse_egv hands each block to a
 * callback that polls for cancellation. The callback turns the block's line steps into a
 * black-stroked path, and its raster picture, if any, into a grey image placed at the raster's
 * minimum x and y. Both kinds carry the block's speed when it has one. Parser errors come back as
 * FileError naming the path, and progress is reported only at 0 and 1. register_egv_loader adds
 * the loader to the kernel's load registry under its registry name.
 */
#include "devices/laser/egv_loader.h"

#include "devices/laser/egv_reader.h"
#include "devices/laser/loader_support.h"
#include "kernel/device.h"
#include "platform/image/image.h"

#include <fmt/format.h>
#include <opencv2/core.hpp>

namespace vantrel::laser {
namespace {

void set_speed(elements::Element& e, const EgvBlock& block) {
    if (block.speed)
        e.values.set("speed", fmt::format("{}", *block.speed));
}

elements::ElementPtr path_element(const EgvBlock& block) {
    geom::Path path;
    // Steps flagged as lines draw to their point; other steps only move the pen there.
    for (const auto& step : block.path)
        if (step.line)
            path.line_to({step.to.x, step.to.y});
        else
            path.move_to({step.to.x, step.to.y});
    auto e = elements::Element::make(std::move(path));
    e->stroke = geom::Color::from_rgb(0, 0, 0);
    set_speed(*e, block);
    return e;
}

// One picture pixel per step (1/1000 inch), placed where the raster's first pixel lies.
elements::ElementPtr image_element(const EgvBlock& block, const EgvRaster::Image& picture) {
    // A freshly allocated Mat is continuous, so copying from row 0 fills it row by row. The
    // picture's pixels are taken as height x width bytes in that order.
    cv::Mat pixels(int(picture.height), int(picture.width), CV_8UC1);
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels.ptr<std::uint8_t>(0));
    auto image = std::make_shared<const image::Image>(
        image::Image::from_pixels(std::move(pixels), image::Mode::grey));
    auto e = elements::Element::make(elements::ImagePayload{image, std::nullopt});
    e->matrix = geom::Matrix::translation(double(block.raster->min_x()),
                                          double(block.raster->min_y()));
    set_speed(*e, block);
    return e;
}

} // namespace

std::vector<elements::FileType> EgvLoader::load_types() const {
    return {{"Engrave Files", {"egv"}, "application/x-egv"}};
}

elements::LoadOutcome EgvLoader::load(Device&, const std::filesystem::path& path,
                                      const elements::LoadOptions& options) const {
    std::error_code ec;
    // A path that does not exist, or whose check fails into ec, gives an outcome rather than an
    // exception.
    if (!std::filesystem::exists(path, ec))
        return elements::FileNotFound{};
    options.report(0.0);
    const std::string data = read_file(path);
    elements::LoadResult result;
    try {
        parse_egv(data, [&](EgvBlock block) {
            options.poll_cancel();
            // One block can yield both a path element and an image element.
            if (block.has_lines())
                result.elements.push_back(path_element(block));
            if (block.raster)
                if (const auto* picture = block.raster->image())
                    result.elements.push_back(image_element(block, *picture));
        });
    } catch (const EgvError& error) {
        throw elements::FileError(path.string(), error.what());
    }
    result.pathname = path.string();
    result.basename = path.filename().string();
    result.extent = y_extent(result.elements);
    options.report(1.0);
    return result;
}

void register_egv_loader(Device& kernel) {
    kernel.register_class("load", EgvLoader::registry_name,
                          elements::loader_entry(EgvLoader::registry_name,
                                                 std::make_shared<EgvLoader>()));
}

} // namespace vantrel::laser
