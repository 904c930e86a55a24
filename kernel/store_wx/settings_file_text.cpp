/*
 * Reads the settings file into text for the parser while bounding what that can cost. A stat
 * before opening and an fstat on the open descriptor refuse anything but a regular file. The size
 * from fstat, then a read of at most one byte past the limit, catch a file that is too large. The
 * line loop drops over-long lines and warns about lines that are not settings. Each case is
 * reported through warn, and the result's kept_because says whether a later save may replace the
 * file; a missing file is silent unless it is a dangling link.
 */
#include "kernel/store_wx/settings_file_text.h"

#include "kernel/base/repeated_lines.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

// Blanks are space, tab and CR, so a CRLF line loses its CR.
std::string_view trim_blanks(std::string_view s) {
    auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// An "=" that a backslash does not escape.
bool has_assignment(std::string_view line) {
    // A backslash skips the next character, so "a\=b" has no assignment while "a\\=b" has one, at
    // index 3.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return true;
    }
    return false;
}

// Blank lines and comments count as settings; a "[" line needs a "]" somewhere, and any other line
// needs an unescaped "=", so "[group" or "key value" draws a warning.
bool is_setting_line(std::string_view line) {
    auto text = trim_blanks(line);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return true;
    return text.front() == '[' ? text.find(']') != std::string_view::npos : has_assignment(text);
}

// A line as a warning quotes it: its start, when it is long.
std::string quoted_start(std::string_view line) {
    // For a 300-byte line, cut starts at 200 and backs off over continuation bytes (10xxxxxx), so
    // the ellipsis never splits a character; the full length is given in bytes.
    constexpr std::size_t shown = 200;
    if (line.size() <= shown)
        return std::string(line);
    std::size_t cut = shown;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        --cut;
    return fmt::format("{}\u2026 ({} bytes)", line.substr(0, cut), line.size());
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    // A descriptor of -1, from a failed open, is not closed.
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The first free name beside the file: ".Vantrel3.refused-1", "-2", ...
std::optional<std::filesystem::path> set_aside_name(const std::filesystem::path& file) {
    // Tries suffixes 1 to 999; a name is free only when lstat fails with ENOENT, so an existing
    // entry (even a dangling link) or any other error moves on to the next.
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += fmt::format(".refused-{}", n);
        struct stat info {};
        if (::lstat(aside.c_str(), &info) != 0 && errno == ENOENT)
            return aside;
    }
    return std::nullopt;
}

// Renames a file too large to read out of the way, so the next start does not pay for it
// again and the user still has it.
SettingsFileText set_aside(const std::filesystem::path& file, std::size_t size,
                           const std::function<void(std::string_view)>& warn) {
    // The limit shifted right by 20 gives it in MB: 1 for 1u << 20.
    const std::string what =
        fmt::format("Warning: the settings file '{}' is larger than {} MB ({} bytes)",
                    file.string(), settings_file_size_limit >> 20, size);
    auto aside = set_aside_name(file);
    if (aside && ::rename(file.c_str(), aside->c_str()) == 0) {
        warn(fmt::format("{}: it is set aside as '{}', and the defaults are used.", what,
                         aside->string()));
        // Empty kept_because: nothing is left under the name, so a save may write a new file.
        return {};
    }
    const std::string reason = aside ? std::strerror(errno) : "no free name beside it";
    warn(fmt::format("{} and cannot be set aside ({}): the defaults are used and the file is "
                     "kept as it is.",
                     what, reason));
    // The file stays in place, so kept_because is set to keep any later save from replacing it.
    return {"", "it is too large to read"};
}

SettingsFileText unreadable(const std::filesystem::path& file, int error,
                            const std::function<void(std::string_view)>& warn) {
    warn(fmt::format("Warning: the settings file '{}' cannot be read ({}): the defaults are used "
                     "and the file is kept as it is.",
                     file.string(), std::strerror(error)));
    return {"", "it could not be read"};
}

} // namespace

SettingsFileText read_settings_file(const std::filesystem::path& file,
                                    const std::function<void(std::string_view)>& warn) {
    const std::string not_regular =
        fmt::format("Warning: the settings file '{}' is not a regular file: it is not read, and "
                    "the defaults are used.",
                    file.string());
    // A device is not even opened (opening a serial port raises its lines); the check on the
    // open descriptor below is the one that holds when the file is swapped in between.
    if (struct stat seen{}; ::stat(file.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
        // Reached only when stat succeeds and shows a non-regular type; a failing stat is left to
        // open, which reports it.
        warn(not_regular);
        return {};
    }
    // O_NONBLOCK: opening a pipe with no writer would wait for one.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // ENOENT stays silent and leaves kept_because empty, so a save may create the file, unless the
    // path is a link with a missing target; any other error keeps the file.
    if (fd.get() < 0) {
        const int error = errno;
        struct stat info {};
        if (error != ENOENT)
            return unreadable(file, error, warn);
        if (::lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            std::error_code ec;
            // The error_code overload gives an empty target instead of throwing when the link
            // cannot be read.
            auto target = std::filesystem::read_symlink(file, ec);
            warn(fmt::format("Warning: the settings file '{}' is a link to '{}', which does not "
                             "exist: the defaults are used.",
                             file.string(), target.string()));
        }
        return {};
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return unreadable(file, errno, warn);
    // Checked again on the descriptor, so a non-regular file swapped in after the stat is still
    // refused.
    if (!S_ISREG(info.st_mode)) {
        warn(not_regular);
        return {};
    }
    // fstat's size is the first bound; the read below catches a file that grew after it.
    if (static_cast<std::uint64_t>(info.st_size) > settings_file_size_limit)
        return set_aside(file, static_cast<std::size_t>(info.st_size), warn);

    // One byte past the limit tells a file that grew since fstat.
    std::string raw(settings_file_size_limit + 1, '\0');
    std::size_t got = 0;
    while (got < raw.size()) {
        // EINTR retries and 0 ends the file; the loop also stops when raw is full at limit + 1
        // bytes, so a file that grew to 2 MB stops there and is set aside.
        const ssize_t n = ::read(fd.get(), raw.data() + got, raw.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(file, errno, warn);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > settings_file_size_limit)
        return set_aside(file, got, warn);
    raw.resize(got);

    SettingsFileText kept;
    // One byte more for a last line that had no "\n", which gets one appended.
    kept.text.reserve(raw.size() + 1);
    std::size_t dropped = 0;
    std::size_t first_dropped = 0;
    {
        // said is scoped to the loop, so it is finished before the dropped-line warning below is
        // given.
        RepeatedLines said(warn);
        const std::string_view all(raw);
        std::size_t number = 0;
        for (std::size_t start = 0; start < all.size();) {
            // A last line without "\n" ends at all.size() and start then passes the end; a
            // trailing "\n" yields no empty extra line ("a\n": start goes 0, then 2, and the loop
            // stops).
            const std::size_t end = std::min(all.find('\n', start), all.size());
            const std::string_view line = all.substr(start, end - start);
            start = end + 1;
            // Counts every line, dropped ones too, so warnings give the line's place in the file.
            ++number;
            if (line.size() > settings_line_length_limit) {
                // Dropped lines are left out of text, so a save does not write them back; only the
                // first one's number is kept.
                if (dropped++ == 0)
                    first_dropped = number;
                continue;
            }
            kept.text.append(line);
            kept.text.push_back('\n');
            // The line stays in text either way; said.say gets a short summary and the detailed
            // message for this line.
            if (!is_setting_line(line))
                said.say(fmt::format("Warning: settings file '{}': lines that are not settings",
                                     file.string()),
                         fmt::format("Warning: settings file '{}', line {}: '{}' is not a setting "
                                     "and is ignored (kept in the file).",
                                     file.string(), number, quoted_start(trim_blanks(line))));
        }
    }
    // For 3 dropped lines with the limits as set, this reads "3 lines longer than 64 KB are
    // dropped (the first at line N); they are not written back."
    if (dropped > 0)
        warn(fmt::format("Warning: settings file '{}': {} {} longer than {} KB {} dropped (the "
                         "first at line {}); {} not written back.",
                         file.string(), grouped_count(dropped), dropped == 1 ? "line" : "lines",
                         settings_line_length_limit >> 10, dropped == 1 ? "is" : "are",
                         first_dropped, dropped == 1 ? "it is" : "they are"));
    return kept;
}

} // namespace vantrel
