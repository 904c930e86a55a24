#pragma once
// The terminal's entered lines and the walk through them with Up and Down. Positions run from
// 0 (the oldest line) to n - 1, and from -1 (the newest) back to -n; after an entry the
// position is 0, so Up shows the newest line and Down from the newest wraps to the oldest.
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

class CommandHistory {
public:
    void entered(std::string line);
    // The line to show, or nothing (the position stays) past either end.
    std::optional<std::string> up() { return step(-1); }
    std::optional<std::string> down() { return step(+1); }

    int position() const { return position_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::optional<std::string> step(int delta);

    std::vector<std::string> lines_; // oldest first
    int position_ = 0;
};

} // namespace vantrel::gui
