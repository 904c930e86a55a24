/*
 * Stores entered lines and steps the signed position through them.
 */
#include "gui/windows/command_history.h"

namespace vantrel::gui {

void CommandHistory::entered(std::string line) {
    lines_.push_back(std::move(line));
    position_ = 0;
}

std::optional<std::string> CommandHistory::step(int delta) {
    const int n = static_cast<int>(lines_.size());
    const int next = position_ + delta;
    if (next < -n || next >= n)
        return std::nullopt;
    position_ = next;
    // Negative positions count from the end, so -1 of three lines is index 2.
    return lines_[static_cast<std::size_t>(next < 0 ? n + next : next)];
}

} // namespace vantrel::gui
