#pragma once
// ImageLoader: a picture file as one image element, sized by the resolution the file records
// when the kernel setting image_dpi is on (one picture pixel = 1000/dpi scene units). The
// start-up does not register it; the store reaches it when it is registered by name.
#include "kernel/elements/file_types.h"

namespace vantrel {
class Device;
}

namespace vantrel::io {

class ImageLoader final : public elements::Loader {
public:
    // Only what the image layer decodes: PNG, JPEG and BMP.
    std::vector<elements::FileType> load_types() const override;
    // FileError naming the file for a picture that cannot be read, is damaged or declares more
    // pixels than the image layer takes.
    elements::LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                               const elements::LoadOptions& options) const override;
};

// Registry entry "ImageLoader" under "load" (for the console and tests; the start-up leaves
// it out).
void register_image_loader(Device& kernel);

} // namespace vantrel::io
