#pragma once
// RD job files read through the Ruida command decoder: a fresh emulator, attached to no
// device, decodes the whole file and its finished paths become the loaded elements. Files are
// read plain or scrambled with either key, whichever reads as a command stream.
#include "kernel/elements/file_types.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel {
class Device;
}

namespace vantrel::laser {

// The file's bytes as a plain command stream: as they are, or unscrambled with the key under
// which the fewest command bytes are unknown (the plain reading wins a tie).
std::vector<std::uint8_t> rd_command_stream(std::span<const std::uint8_t> file);

class RDLoader final : public elements::Loader {
public:
    static constexpr const char* registry_name = "RDLoader";
    std::vector<elements::FileType> load_types() const override;
    elements::LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                               const elements::LoadOptions& options) const override;
};

// Registers ("load", "RDLoader").
void register_rd_loader(Device& kernel);

} // namespace vantrel::laser
