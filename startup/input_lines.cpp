/*
 * LineSplitter keeps the unfinished line and whether the last byte was a CR from one feed to the
 * next, so read_lines can hand it each slice it reads after a timed poll and pass the finished
 * lines on, giving the leftover text as a last line when the input ends.
 */
#include "startup/input_lines.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace vantrel::startup {

std::vector<std::string> LineSplitter::feed(std::string_view bytes) {
    std::vector<std::string> lines;
    for (char c : bytes) {
        // Skips the LF of a CR LF pair, even when the CR ended the previous slice.
        if (c == '\n' && after_cr_) {
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        if (c == '\r' || c == '\n')
            lines.push_back(std::exchange(partial_, {}));
        else
            partial_ += c;
    }
    return lines;
}

std::optional<std::string> LineSplitter::finish() {
    after_cr_ = false;
    if (partial_.empty())
        return std::nullopt;
    return std::exchange(partial_, {});
}

bool read_lines(int fd, const std::function<AfterLine(const std::string&)>& line,
                const std::function<bool()>& stopped, int poll_ms) {
    LineSplitter splitter;
    char buffer[4096];
    while (!stopped()) {
        pollfd wait{fd, POLLIN, 0};
        // The timeout makes stopped() be asked at least every poll_ms while no input comes.
        const int ready = ::poll(&wait, 1, poll_ms);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // At the input's end, the unfinished text is given as a last line.
        if (got <= 0) {
            if (auto last = splitter.finish())
                line(*last);
            return true;
        }
        for (const auto& text : splitter.feed(std::string_view(buffer, std::size_t(got))))
            if (line(text) == AfterLine::stop || stopped())
                return false;
    }
    return false;
}

} // namespace vantrel::startup
