#pragma once
// A file replaced so that a failure or a kill at any moment leaves one whole version of it: the
// new content goes to a temporary file in the same folder, which is then renamed over the old.
#include "kernel/base/errors.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <sys/types.h>

namespace vantrel {

struct ReplaceRules {
    // The mode of a file that was not there yet, before the umask.
    mode_t new_mode = 0666;
    // The bits of a replaced file's mode that the new content keeps; the rest are cleared.
    mode_t kept_mode_bits = 07777;
    // The content is on the disk before the rename, and the rename before the return.
    bool sync = false;
};

// Why the file was not replaced, without the file's name: "it is not a regular file, so it is
// not replaced". The file that was there is unchanged.
class ReplaceError : public Error {
public:
    using Error::Error;
};

// Replaces `path` with what `write` puts into the stream. A link is written through to the
// file it names (the link stays); a link to nothing, a device, a pipe or a folder is refused;
// a file with other hard links is overwritten in place, so every name sees the new content.
// An exception from `write` passes through, the temporary file removed.
void replace_file(const std::filesystem::path& path,
                  const std::function<void(std::ostream&)>& write, const ReplaceRules& rules = {});

} // namespace vantrel
