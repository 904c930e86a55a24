#pragma once
// The decoder of unscrambled Ruida command streams: every command described in one trace
// line, the head position, powers, layer colour and file name kept, cut moves collected as
// path data and finished into path elements, memory reads answered from the register list.
// One table keyed on the command byte and, where the command has them, its sub-command byte
// holds every command's handler; an argument read past the end of a command makes the
// command change nothing and leaves its description empty.
#include "devices/laser/ruida_codec.h"
#include "devices/laser/ruida_registers.h"
#include "devices/laser/server_pipe.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::laser::ruida {

// Takes one trace line.
using TraceSink = std::function<void(std::string_view line)>;

// Micrometres per scene unit (1/1000 inch).
inline constexpr double micrometres_per_unit = 25.4;

// The most path-data pieces one path element holds; a longer path goes on in the next one.
inline constexpr std::size_t max_path_pieces = 100'000;

// What the stream has set so far; it persists from one stream to the next.
struct DecoderState {
    AxisPositions at;           // micrometres
    std::vector<std::string> path_d; // path-data pieces of the path being collected
    std::string filename;
    double speed = 20.0; // mm/s
    std::string color = "black";
    double power1_min = 0.0, power1_max = 0.0, power2_min = 0.0, power2_max = 0.0;
};

// Where a decoded stream's results go; an empty function drops them.
struct DecoderSinks {
    ServerReply reply;       // unscrambled bytes are scrambled by the decoder's owner first
    TraceSink channel;
    ServerElements elements;
};

class Decoder {
public:
    // `scramble` encodes the replies of memory reads.
    explicit Decoder(const Scramble& scramble)
        : scramble_(scramble) {}

    // Decodes every command of the stream. A stream that does not start with a command byte
    // is traced as "NOT A COMMAND: n" and not decoded.
    void parse(ByteSpan stream, const DecoderSinks& sinks);
    // Joins the collected pieces into a path element and hands it on; nothing when none.
    void new_path(const DecoderSinks& sinks);

    DecoderState& state() { return state_; }
    const DecoderState& state() const { return state_; }

    // Whether the table knows the command byte at all.
    static bool known_command(std::uint8_t command);

private:
    void command(ByteSpan bytes, const DecoderSinks& sinks);

    const Scramble& scramble_;
    DecoderState state_;
};

} // namespace vantrel::laser::ruida
