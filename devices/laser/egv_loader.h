#pragma once
// Engrave files ("Engrave Files", egv) loaded as elements: every block's vector moves as a
// black path and its raster rows as a greyscale picture, each with the speed its block names.
// Registered by the LHYMICRO-GL device type, whose boards the files are written for.
#include "kernel/elements/file_types.h"

namespace vantrel {
class Device;
}

namespace vantrel::laser {

class EgvLoader final : public elements::Loader {
public:
    static constexpr const char* registry_name = "EgvLoader";
    std::vector<elements::FileType> load_types() const override;
    // FileError naming the file for one that cannot be read or holds a raster past the bounds.
    elements::LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                               const elements::LoadOptions& options) const override;
};

// Registers ("load", "EgvLoader").
void register_egv_loader(Device& kernel);

} // namespace vantrel::laser
