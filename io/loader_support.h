#pragma once
// What the file loaders share: the kernel settings they read, the text of a file, and the
// vertical extent of what they made.
#include "kernel/device_setting.h"
#include "kernel/elements/file_types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {
class Device;
}

namespace vantrel::io {

// The kernel settings the loaders read beside the bed, each declared once with its default.
namespace loader_settings {
// A DXF drawing is fitted to the bed and centred on it.
inline const DeviceSetting<bool> dxf_center{"dxf_center", true};
// A picture is scaled by the resolution it records.
inline const DeviceSetting<bool> image_dpi{"image_dpi", true};
} // namespace loader_settings

// The bed in scene units, from the kernel's bed_width and bed_height (mm, 310 x 210 when unset).
struct BedSize {
    double width = 0.0, height = 0.0;
};
BedSize bed_size(Device& kernel);

// The whole file as bytes; FileError naming the file when it cannot be read or is no regular
// file (a FIFO or a device, which could hold the load for ever).
std::string read_file_bytes(const std::filesystem::path& path);

// Writes text beside the target and renames it over the target at the end, so a failure never
// leaves half a file; std::runtime_error naming the target when it cannot be written.
void write_file_atomically(const std::filesystem::path& target, std::string_view text);

// The extent the plot origin is taken from: max_y starts at 0 and min_y at 99999, each
// element's box widens them; nothing when no element has a box.
std::optional<elements::YExtent> y_extent(std::span<const elements::ElementPtr> elements);

// The 1-based line of a byte offset in text.
std::size_t line_of_offset(std::string_view text, std::size_t offset);

// Calls the options' progress callback and throws Cancelled when the load was asked to stop.
void report_progress(const elements::LoadOptions& options, double fraction);

} // namespace vantrel::io
