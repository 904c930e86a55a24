/*
 * Shared helpers for loaders. They read the bed size from kernel settings in scene units, and read
 * a regular file whole. They write a file through a .part sibling that is renamed over the target,
 * and find the y extent of a set of elements. They also give the 1-based line of a byte offset and
 * report progress after checking for cancellation. Read failures become a FileError naming the
 * path; write failures become a runtime_error naming the target.
 */
#include "io/loader_support.h"

#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/scene_units.h"
#include "platform/svg/picture_source.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace vantrel::io {

BedSize bed_size(Device& kernel) {
    return {double(settings::bed_width.on(kernel).get()) * geom::SCENE_UNITS_PER_MM,
            double(settings::bed_height.on(kernel).get()) * geom::SCENE_UNITS_PER_MM};
}

std::string read_file_bytes(const std::filesystem::path& path) {
    // A FIFO or a device would hold the load until a writer comes, or for ever: only a
    // regular file is read, as the SVG reader does.
    std::string text;
    // A refusal from the reader becomes the FileError's reason.
    if (auto refusal = svg::read_text_file(path, text))
        throw elements::FileError(path.string(), *refusal);
    return text;
}

void write_file_atomically(const std::filesystem::path& target, std::string_view text) {
    // The target is touched only by the final rename. On any failure the .part file is removed,
    // and the old target stays as it was.
    std::filesystem::path partial = target;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Covers a failed open, where the write is skipped, as well as a failed write or flush.
        if (!out || !out.flush()) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            throw std::runtime_error(target.string() + ": cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        throw std::runtime_error(target.string() + ": cannot be written");
    }
}

std::optional<elements::YExtent> y_extent(std::span<const elements::ElementPtr> elements) {
    std::optional<geom::BBox> box;
    for (const auto& e : elements) {
        // Null elements and elements without a bounding box are skipped; if none has a box, the
        // extent is empty.
        if (!e)
            continue;
        if (auto b = elements::Elemental::bounding_box(*e)) {
            if (!box)
                box = *b;
            else
                box->include(*b);
        }
    }
    if (!box)
        return std::nullopt;
    // Caps min_y at 99999 and raises max_y to at least 0. For example, a box spanning y from -5 to
    // -1 gives {-5, 0}.
    return elements::YExtent{std::min(99999.0, box->min_y), std::max(0.0, box->max_y)};
}

std::size_t line_of_offset(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

void report_progress(const elements::LoadOptions& options, double fraction) {
    // Cancellation is checked before each fraction is reported.
    options.poll_cancel();
    options.report(fraction);
}

} // namespace vantrel::io
