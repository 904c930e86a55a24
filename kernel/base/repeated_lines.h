#pragma once
// A warning that repeats once per element of a file or per instruction of a stream (a block
// inserted too deep 65,536 times, a million unsupported instructions) is said in full a few
// times, then only counted; the count is said once at the end, so a small hostile file
// cannot print megabytes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class RepeatedLines {
public:
    using Sink = std::function<void(std::string_view)>;
    // How many lines of one kind are said in full.
    static constexpr std::size_t shown_per_kind = 5;

    explicit RepeatedLines(Sink sink)
        : sink_(std::move(sink)) {}
    // Says what is still counted; a sink that fails then is not told again.
    ~RepeatedLines();
    RepeatedLines(const RepeatedLines&) = delete;
    RepeatedLines& operator=(const RepeatedLines&) = delete;

    // The line in full while its kind has been said fewer than shown_per_kind times, else
    // counted. `kind` names the warning in the closing count: "Unsupported instruction".
    void say(std::string_view kind, std::string_view line);
    // For each kind with lines held back, in the order the kinds first came, one line:
    // "Unsupported instruction … and 999,995 more". Then the counts start again.
    void finish();

private:
    struct Kind {
        std::string name;
        std::size_t said = 0;
        std::size_t held = 0;
    };
    Sink sink_;
    std::vector<Kind> kinds_;
};

// The count with a comma every three digits: 65530 is "65,530".
std::string grouped_count(std::size_t count);

} // namespace vantrel
