/*
 * Shows the first shown_per_burst pieces of a burst. Later pieces only add to the hidden counts
 * while the newest is kept, and end_burst turns these into at most two lines, then resets.
 */
#include "devices/laser/echo_limiter.h"

#include <fmt/format.h>

namespace vantrel::laser {

std::vector<std::string> EchoLimiter::piece(std::string printable) {
    if (shown_ < shown_per_burst) {
        ++shown_;
        return {prefix_ + printable};
    }
    ++hidden_pieces_;
    hidden_bytes_ += printable.size();
    last_ = std::move(printable);
    return {};
}

std::vector<std::string> EchoLimiter::end_burst() {
    std::vector<std::string> lines;
    if (hidden_pieces_ > 1)
        lines.push_back(fmt::format("{}... {} more pieces ({} characters) not shown ...", prefix_,
                                    hidden_pieces_ - 1, hidden_bytes_ - last_.size()));
    if (hidden_pieces_ > 0)
        lines.push_back(prefix_ + last_);
    shown_ = 0;
    hidden_pieces_ = 0;
    hidden_bytes_ = 0;
    last_.clear();
    return lines;
}

} // namespace vantrel::laser
