#pragma once
// Console lines as people and files write them: a carriage return, a line feed or both end a
// line (a file saved with CR line ends is many lines, not one), and a line end split across
// two reads is still one end. Standard input is read in slices, so a run that has ended does
// not wait for a line that may never come.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::startup {

class LineSplitter {
public:
    // The lines that `bytes` completes, without their line ends; the rest waits.
    std::vector<std::string> feed(std::string_view bytes);
    // Once the input has ended: the text after the last line end, when there is some.
    std::optional<std::string> finish();

private:
    std::string partial_;
    bool after_cr_ = false; // a line feed right after a carriage return ends nothing more
};

// What the reader does after a line: go on, or stop reading.
enum class AfterLine { read_on, stop };

// Reads `fd` to its end, giving each line to `line`; stops early when `line` says so or when
// `stopped` is true, which is asked at least every `poll_ms` while no input comes. Returns
// whether the input was read to its end.
bool read_lines(int fd, const std::function<AfterLine(const std::string&)>& line,
                const std::function<bool()>& stopped, int poll_ms = 50);

} // namespace vantrel::startup
