/*
 * Turns a job's figures into the texts a user reads: bytes sent, the percentage once the total is
 * final, and the time left, then joins them into one line. Each pattern goes through say, which
 * formats the catalogue's translation and falls back to the English pattern when fmt rejects it.
 * clock_text gives the time-left figure. A job that no longer runs gets no texts.
 */
#include "gui/windows/job_progress_text.h"

#include <cmath>
#include <fmt/format.h>

namespace vantrel::gui {
namespace {

// With no translate function the English pattern is used as is. A translated pattern that fmt
// cannot fill, such as one with more {} fields than arguments, throws format_error and is
// formatted again from the English pattern.
template <typename... Args>
std::string say(const Translate& translate, const char* english, const Args&... args) {
    try {
        return fmt::format(fmt::runtime(translate ? translate(english) : english), args...);
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(english), args...);
    }
}

} // namespace

std::string clock_text(double seconds) {
    // NaN, infinity and negative seconds all become 0; ceil rounds up, so 0.2 gives 1 second.
    const double whole = std::isfinite(seconds) ? std::ceil(std::max(0.0, seconds)) : 0.0;
    // A rate near zero gives absurd times; past 99 hours the figure says nothing more.
    const auto s = static_cast<long long>(std::min(whole, 99.0 * 3600 + 59 * 60 + 59));
    // Example: 3723 seconds gives 1 hour, 62 % 60 = 2 minutes and 3 seconds, so "1:02:03".
    if (s >= 3600)
        return fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

std::optional<ProgressTexts> progress_texts(const link::JobFigures& f, const Translate& translate) {
    if (!f.running)
        return std::nullopt;
    ProgressTexts t;
    if (f.total_final) {
        t.sent = say(translate, "{} of {} bytes", f.sent, f.total);
        // Integer division rounds down: 1200 * 100 / 4800 = 25. A zero total gives 0% and no
        // division.
        const auto percent = f.total > 0 ? f.sent * 100 / f.total : 0;
        t.share = say(translate, "{}%", percent);
    } else {
        t.sent = say(translate, "{} of at least {} bytes", f.sent, f.total);
    }
    if (!f.seconds_left)
        t.left = say(translate, "time left unknown");
    else if (f.total_final)
        t.left = say(translate, "{} left", clock_text(*f.seconds_left));
    else
        t.left = say(translate, "at least {} left", clock_text(*f.seconds_left));
    // The share is empty only when the total is not final, so a growing total uses the pattern
    // without the bracketed share.
    t.line = t.share.empty() ? say(translate, "Sent {}, {}", t.sent, t.left)
                             : say(translate, "Sent {} ({}), {}", t.sent, t.share, t.left);
    return t;
}

} // namespace vantrel::gui
