/*
 * Opens a record file for appending through raw POSIX calls, so that the creation mode, the
 * refusal of symbolic links and a regular-file check all apply before the descriptor is wrapped in
 * a stdio stream that closes itself.
 */
#include "kernel/owner_only_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

OwnedFile open_owner_only_for_append(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                    0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) {
        int error = errno;
        ::close(fd);
        errno = error;
    }
    return OwnedFile(file);
}

} // namespace vantrel
