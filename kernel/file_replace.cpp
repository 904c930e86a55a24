#include "kernel/file_replace.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <ostream>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vantrel {
namespace {

// Where a replacement really lands and the mode it keeps.
struct ReplaceTarget {
    std::filesystem::path file;
    std::optional<mode_t> mode; // of the file that is there; none for a new file
    bool linked = false;        // the file has other names (hard links) that must see the change
};

ReplaceTarget replace_target(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {path, std::nullopt};
        throw ReplaceError(std::strerror(errno));
    }
    ReplaceTarget target{path, std::nullopt};
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        target.file = fs::canonical(path, ec);
        if (ec || ::stat(target.file.c_str(), &info) != 0)
            throw ReplaceError("it is a link to a file that does not exist");
    }
    if (!S_ISREG(info.st_mode))
        throw ReplaceError("it is not a regular file, so it is not replaced");
    target.mode = info.st_mode & 07777;
    target.linked = info.st_nlink > 1;
    return target;
}

// The folder's entry for the rename is on the disk too.
void sync_folder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void replace_file(const std::filesystem::path& path,
                  const std::function<void(std::ostream&)>& write, const ReplaceRules& rules) {
    namespace fs = std::filesystem;
    const ReplaceTarget target = replace_target(path);
    // Past the file-size limit a write fails (EFBIG), which is reported like any other failed
    // write, instead of the signal ending the program with the temporary file left behind.
    static const bool size_signal_ignored = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)size_signal_ignored;
    std::random_device seed;
    const fs::path temp = target.file.parent_path() /
                          fmt::format(".{}.{:08x}.tmp", target.file.filename().string(), seed());
    // A replaced file's copy starts owner-only and takes its mode once written, so its content
    // is never wider readable.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          target.mode ? 0600 : rules.new_mode);
    if (fd < 0)
        throw ReplaceError("the file cannot be written");
    auto discard = [&] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    {
        __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
        std::ostream out(&buffer);
        try {
            write(out);
            out.flush();
            if (!out)
                throw ReplaceError("writing the file failed");
            if (target.mode && ::fchmod(fd, *target.mode & rules.kept_mode_bits) != 0)
                throw ReplaceError("the file's mode cannot be kept");
            if (rules.sync && ::fsync(fd) != 0)
                throw ReplaceError("writing the file failed");
        } catch (...) {
            discard();
            throw;
        }
    } // closes fd
    std::error_code ec;
    if (target.linked) {
        // A rename would split the names: the others would keep the old content. The whole
        // new content, written and checked above, is copied into the file itself instead.
        fs::copy_file(temp, target.file, fs::copy_options::overwrite_existing, ec);
        discard();
        if (ec)
            throw ReplaceError("writing the file failed");
        ::chmod(target.file.c_str(), *target.mode & rules.kept_mode_bits);
        return;
    }
    fs::rename(temp, target.file, ec);
    if (ec) {
        discard();
        throw ReplaceError(ec.message());
    }
    if (rules.sync)
        sync_folder(target.file.parent_path());
}

} // namespace vantrel
