#pragma once
// DxfLoader: DXF drawings into paths and texts in scene units. The drawing's y axis is turned
// downward with its origin at the bed's lower left corner, open paths that meet are joined,
// and with the kernel setting dxf_center a drawing that does not fit the bed, or lies partly
// outside it, is fitted or centred.
#include "io/dxf_model.h"
#include "kernel/elements/file_types.h"

#include <string>
#include <string_view>

namespace vantrel {
class Device;
}

namespace vantrel::io {

// MTEXT's formatting codes removed: \P becomes a line break, groups and font, height, colour
// and alignment codes go, escaped characters stay.
std::string plain_mtext(std::string_view text);

class DxfLoader final : public elements::Loader {
public:
    std::vector<elements::FileType> load_types() const override;
    // FileError with the line for a file that is not a readable ASCII DXF; blocks that insert
    // themselves are skipped with a line on the options' channel.
    elements::LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                               const elements::LoadOptions& options) const override;
};

// Registry entry "DxfLoader" under "load".
void register_dxf_loader(Device& kernel);

} // namespace vantrel::io
