/*
 * Turns an image reference into its bytes, or into a reason for refusing it. The reference is
 * trimmed of surrounding whitespace, and its scheme decides the route: data URIs are decoded in
 * memory as base64 or percent escapes. File URIs and plain names become a path, joined to the
 * document's folder when relative, and are read only if they are regular files within the size
 * cap. Any other scheme is refused. read_text_file shares the same open-and-read helpers but has
 * no size cap.
 */
#include "platform/svg/picture_source.h"

#include "platform/geom/ascii_case.h"
#include "platform/geom/hex_digit.h"
#include "platform/svg/base64.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::svg {
namespace {

// %XX decoding; nothing when a '%' is not followed by two hex digits.
std::optional<std::string> percent_decoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Two characters must follow the '%'. For "%4", i = 0 gives 0 + 2 >= 2, so it is refused,
        // while "%41" passes.
        if (i + 2 >= s.size())
            return std::nullopt;
        const int hi = geom::hex_digit_value(s[i + 1]), lo = geom::hex_digit_value(s[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For example, "%2F" gives 2 * 16 + 15 = 47, which is '/'.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The URI scheme in lower case ("data", "http"), or empty for a plain path. A single letter
// before ':' is a drive ("C:\pictures"), not a scheme.
std::string scheme_of(std::string_view href) {
    std::size_t i = 0;
    while (i < href.size() && (std::isalnum(static_cast<unsigned char>(href[i])) ||
                               href[i] == '+' || href[i] == '-' || href[i] == '.')) {
        ++i;
    }
    if (i < 2 || i >= href.size() || href[i] != ':' ||
        !std::isalpha(static_cast<unsigned char>(href[0]))) {
        return {};
    }
    return geom::ascii_lower(href.substr(0, i));
}

PictureBytes failure(std::string why) {
    PictureBytes r;
    r.error = std::move(why);
    return r;
}

PictureBytes from_data_uri(std::string_view href, std::size_t max_bytes) {
    const auto comma = href.find(',');
    if (comma == std::string_view::npos)
        return failure("the data URI has no ','");
    // The header lies between the five characters of the "data:" prefix and the first comma, and
    // is lower-cased so ";BASE64" also matches. For "data:image/png;base64,AAAA" it is
    // "image/png;base64".
    const auto header = geom::ascii_lower(href.substr(5, comma - 5));
    const auto payload = href.substr(comma + 1);
    PictureBytes r;
    if (header.ends_with(";base64")) {
        auto bytes = base64_decode(payload);
        if (!bytes)
            return failure("the data URI is not valid base64");
        r.bytes = std::move(*bytes);
    } else {
        auto text = percent_decoded(payload);
        if (!text)
            return failure("the data URI has a bad %-escape");
        r.bytes.assign(text->begin(), text->end());
    }
    // The size is checked on the decoded bytes, after the whole payload has been decoded.
    if (r.bytes.size() > max_bytes) {
        return failure(fmt::format("the picture is larger than {} bytes", max_bytes));
    }
    r.ok = true;
    return r;
}

} // namespace

namespace {

// Opens file for reading and checks it is a regular file of at most max_bytes; returns the
// descriptor and size, or the reason. O_NONBLOCK: opening a FIFO must not wait for a writer;
// the type is checked on the open descriptor, so the file cannot be swapped in between.
struct OpenedFile {
    int fd = -1;
    std::size_t size = 0;
    std::string error;
    // Closing in the destructor releases the descriptor on every return path of the callers. An
    // error that is not empty marks failure, and size then stays 0.
    ~OpenedFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

void open_regular(const std::filesystem::path& file, std::size_t max_bytes, OpenedFile& out) {
    // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY keeps a terminal device
    // from becoming the controlling terminal.
    out.fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (out.fd < 0) {
        out.error = fmt::format("it cannot be opened ({})", std::strerror(errno));
        return;
    }
    struct stat st {};
    if (::fstat(out.fd, &st) != 0) {
        out.error = "it cannot be examined";
    } else if (!S_ISREG(st.st_mode)) {
        out.error = "it is not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        out.error = fmt::format("it is larger than {} bytes", max_bytes);
    } else {
        out.size = static_cast<std::size_t>(st.st_size);
    }
}

// Reads up to size bytes into buffer; returns the count read, or nothing on a read error.
std::optional<std::size_t> read_all(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked for, so the loop continues from `done`.
        // Interrupted calls are retried. Bytes past `size` are never read, even if the file grew.
        const auto n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break; // shrank while being read
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

PictureBytes read_regular_file(const std::filesystem::path& file, std::size_t max_bytes) {
    OpenedFile opened;
    open_regular(file, max_bytes, opened);
    if (!opened.error.empty())
        return failure(opened.error);
    PictureBytes r;
    // The buffer is sized from fstat, then trimmed to the count actually read, in case the file
    // shrank.
    r.bytes.resize(opened.size);
    const auto done = read_all(opened.fd, reinterpret_cast<char*>(r.bytes.data()), opened.size);
    if (!done)
        return failure(fmt::format("it cannot be read ({})", std::strerror(errno)));
    r.bytes.resize(*done);
    r.ok = true;
    return r;
}

std::optional<std::string> read_text_file(const std::filesystem::path& file, std::string& text) {
    OpenedFile opened;
    open_regular(file, std::numeric_limits<std::size_t>::max(), opened);
    if (!opened.error.empty())
        return opened.error;
    text.resize(opened.size);
    const auto done = read_all(opened.fd, text.data(), opened.size);
    if (!done)
        return fmt::format("it cannot be read ({})", std::strerror(errno));
    text.resize(*done);
    return std::nullopt;
}

PictureBytes fetch_picture(std::string_view href, const std::filesystem::path& folder,
                           std::size_t max_bytes) {
    while (!href.empty() && std::isspace(static_cast<unsigned char>(href.front()))) {
        href.remove_prefix(1);
    }
    while (!href.empty() && std::isspace(static_cast<unsigned char>(href.back()))) {
        href.remove_suffix(1);
    }
    if (href.empty())
        return failure("the reference is empty");
    const std::string scheme = scheme_of(href);
    if (scheme == "data")
        return from_data_uri(href, max_bytes);

    std::string name;
    if (scheme == "file") {
        auto rest = href.substr(5);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            const auto slash = rest.find('/');
            const auto host = rest.substr(0, slash);
            // An empty host or "localhost", in any letter case, means this machine.
            if (!host.empty() && geom::ascii_lower(host) != "localhost") {
                return failure("it names another machine");
            }
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
        }
        auto decoded = percent_decoded(rest);
        if (!decoded)
            return failure("the file URI has a bad %-escape");
        name = std::move(*decoded);
    } else if (!scheme.empty()) {
        return failure("only embedded pictures and local files are read");
    } else {
        name = std::string(href);
    }

    std::filesystem::path path(name);
    // Relative names are resolved against the document's folder, and absolute ones are used as
    // they are.
    if (path.is_relative()) {
        if (folder.empty())
            return failure("a relative name needs the document's folder");
        path = folder / path;
    }
    PictureBytes r = read_regular_file(path, max_bytes);
    // A plain reference is a URI too: "my%20picture.png" names "my picture.png".
    if (!r.ok && scheme.empty() && name.find('%') != std::string::npos) {
        if (auto decoded = percent_decoded(name)) {
            std::filesystem::path alt(*decoded);
            // A decoded name that is still relative is joined to the same folder. The folder
            // cannot be empty here, because an empty folder with a relative name was refused
            // earlier.
            if (alt.is_relative())
                alt = folder / alt;
            if (PictureBytes second = read_regular_file(alt, max_bytes); second.ok)
                return second;
        }
    }
    return r;
}

} // namespace vantrel::svg
