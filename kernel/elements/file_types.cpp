#include "kernel/elements/file_types.h"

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

namespace vantrel::elements {

FileError::FileError(std::string path, std::string reason)
    : Error(fmt::format("{}: {}", path, reason))
    , path_(std::move(path))
    , reason_(std::move(reason)) {}

namespace {

// Where a save really lands and the mode it keeps. A link is written through to the file it
// names (its folder holds the new copy, and the file keeps its mode); a device, a pipe or a
// folder is never replaced by a regular file.
struct SaveTarget {
    std::filesystem::path file;
    std::optional<mode_t> mode; // of the file that is there; none for a new file
    bool linked = false;        // the file has other names (hard links) that must see the save
};

SaveTarget save_target(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {path, std::nullopt};
        throw FileError(path.string(), std::strerror(errno));
    }
    SaveTarget target{path, std::nullopt};
    if (S_ISLNK(info.st_mode)) {
        std::error_code ec;
        target.file = fs::canonical(path, ec);
        if (ec || ::stat(target.file.c_str(), &info) != 0)
            throw FileError(path.string(), "it is a link to a file that does not exist");
    }
    if (!S_ISREG(info.st_mode))
        throw FileError(path.string(), "it is not a regular file, so it is not replaced");
    target.mode = info.st_mode & 07777;
    target.linked = info.st_nlink > 1;
    return target;
}

} // namespace

void Saver::save(Device& kernel, const std::filesystem::path& path,
                 std::string_view version) const {
    namespace fs = std::filesystem;
    const SaveTarget target = save_target(path);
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
    // A new file gets the usual mode (the umask applies); a replaced one starts owner-only and
    // takes the old file's mode once written, so its content is never wider readable.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          target.mode ? 0600 : 0666);
    if (fd < 0)
        throw FileError(path.string(), "the file cannot be written");
    auto discard = [&] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    {
        __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
        std::ostream out(&buffer);
        try {
            save(kernel, out, version);
            out.flush();
            if (!out)
                throw FileError(path.string(), "writing the file failed");
            if (target.mode && ::fchmod(fd, *target.mode) != 0)
                throw FileError(path.string(), "the file's mode cannot be kept");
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
            throw FileError(path.string(), "writing the file failed");
        return;
    }
    fs::rename(temp, target.file, ec);
    if (ec) {
        discard();
        throw FileError(path.string(), ec.message());
    }
}

ClassEntry loader_entry(std::string class_name, std::shared_ptr<const Loader> loader) {
    ClassEntry entry;
    entry.class_name = std::move(class_name);
    entry.payload = std::move(loader);
    return entry;
}

ClassEntry saver_entry(std::string class_name, std::shared_ptr<const Saver> saver) {
    ClassEntry entry;
    entry.class_name = std::move(class_name);
    entry.payload = std::move(saver);
    return entry;
}

} // namespace vantrel::elements
