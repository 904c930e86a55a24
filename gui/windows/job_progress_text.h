#pragma once
// What a job's progress on the line reads where a user looks (the spooler's row, the main
// frame's status bar): the bytes sent of the job's total, the share done once the total is
// known, and the time left at the line's measured rate. The patterns come through
// `translate` (the catalogue), with their {} fields kept; a translation whose fields do not
// fit falls back to the English pattern.
#include "devices/link/line_progress.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

using Translate = std::function<std::string(std::string_view english)>;

struct ProgressTexts {
    std::string sent;  // "1200 of 5678 bytes", or "... of at least 2100 bytes" while it grows
    std::string share; // "21%"; empty while the total is not final
    std::string left;  // "0:42 left", "at least 0:42 left", or "time left unknown"
    std::string line;  // the three in one, for the status bar
};

// Nothing once the job no longer runs.
std::optional<ProgressTexts> progress_texts(const link::JobFigures& figures,
                                            const Translate& translate);

// "0:42", "12:05", "1:02:03": seconds rounded up, so a job is never shown as done early.
std::string clock_text(double seconds);

} // namespace vantrel::gui
