#pragma once
// How much of a peer's data the server shows on its channel, each way. A burst (pieces that
// follow one another without a pause) shows its first few pieces, then only a count and its
// last piece, so a peer that streams megabytes, or draws an answer for every short line,
// cannot flood the console and standard output.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::laser {

class EchoLimiter {
public:
    static constexpr std::size_t shown_per_burst = 4;

    // Every line shown starts with the prefix: "--> " for data received, "<-- " for data sent.
    explicit EchoLimiter(std::string prefix = "--> ")
        : prefix_(std::move(prefix)) {}

    // The lines to show for one received piece (already made printable): the piece itself
    // while the burst is young, nothing after that.
    std::vector<std::string> piece(std::string printable);
    // The lines that close a burst: how many pieces were not shown, and the last of them.
    std::vector<std::string> end_burst();
    // Whether held-back pieces wait for the end of their burst.
    bool holding() const { return hidden_pieces_ > 0; }

private:
    std::string prefix_;
    std::size_t shown_ = 0;
    std::size_t hidden_pieces_ = 0;
    std::size_t hidden_bytes_ = 0;
    std::string last_;
};

} // namespace vantrel::laser
