#pragma once
// Writing a picture to a file named by the user, in the format its extension names.
#include "platform/image/image.h"

#include <filesystem>

namespace vantrel::console {

enum class SaveOutcome { saved, unknown_format, not_written };

// PNG for ".png"; JPEG for ".jpg" and ".jpeg"; BMP for ".bmp" (any case). The picture goes to a
// temporary file beside the target, which replaces the target only once it is complete, so a failed
// write never leaves half a file where the old one was.
SaveOutcome save_picture(const image::Image& picture, const std::filesystem::path& path);

} // namespace vantrel::console
