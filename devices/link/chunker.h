#pragma once
// How a controller cuts its byte stream into the packets it writes to the port. A
// pure function, so that the framing is checked apart from the sender thread.
//
// A chunk is the front of the buffer up to and including the first newline among its first 30
// bytes, else its first 30 bytes (all of it when shorter). A chunk that ends in one of the
// marker bytes "-", "*", "&", "!", "#" or 0x18 takes the next byte too, when there is one. A
// chunk that ends in a newline is a command line: the newline goes, the marker before it is
// acted on and goes, and whatever is left is padded to 30 bytes with "F" (or, after a "#",
// with its own last byte) for a board that takes whole packets only; a plotter, which reads a
// byte stream, gets it unpadded. Any other chunk goes out unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::link {

inline constexpr std::size_t chunk_size = 30;
inline constexpr char quit_marker = '\x18';

enum class ChunkMarker {
    None,
    Wait,       // "-": the wait-finished step runs after the chunk is sent
    Abort,      // "*": the queue is aborted after the chunk is sent
    ResumeBusy, // "&": the busy hold ends before the chunk is sent
    PauseBusy,  // "!": the busy hold begins before the chunk is sent
    Quit,       // 0x18: the sender ends after this chunk
};

struct ChunkPlan {
    // Bytes taken from the front of the buffer once the chunk has gone out.
    std::size_t consumed = 0;
    // Bytes written to the port; empty for a command line that held only its marker.
    std::string wire;
    ChunkMarker marker = ChunkMarker::None;
    bool command_line = false;
};

// Whether a command line is padded to a whole packet.
enum class Padding { WholePackets, None };

// The next chunk of `buffer`; consumed is 0 only for an empty buffer.
ChunkPlan take_chunk(std::string_view buffer, Padding padding = Padding::WholePackets);

} // namespace vantrel::link
