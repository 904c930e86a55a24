/*
 * Implements take_chunk. It measures the chunk, extends it by one byte after a marker, and for a
 * command line strips the newline and any marker, then pads what is left.
 */
#include "devices/link/chunker.h"

namespace vantrel::link {
namespace {

// '#' is listed although marker_of maps it to None, so a '#' at a chunk's end still pulls in the
// next byte.
bool takes_next_byte(char c) {
    return c == '-' || c == '*' || c == '&' || c == '!' || c == '#' || c == quit_marker;
}

ChunkMarker marker_of(char c) {
    switch (c) {
    case '-':
        return ChunkMarker::Wait;
    case '*':
        return ChunkMarker::Abort;
    case '&':
        return ChunkMarker::ResumeBusy;
    case '!':
        return ChunkMarker::PauseBusy;
    case quit_marker:
        return ChunkMarker::Quit;
    default:
        return ChunkMarker::None;
    }
}

} // namespace

ChunkPlan take_chunk(std::string_view buffer, Padding padding) {
    ChunkPlan plan;
    if (buffer.empty())
        return plan;
    const std::string_view head = buffer.substr(0, chunk_size);
    const std::size_t newline = head.find('\n');
    std::size_t length = newline == std::string_view::npos ? head.size() : newline + 1;
    // A newline-ended chunk never ends in a marker, so only chunks without a newline are extended.
    // The extra byte may itself be the newline: "-\n" at bytes 30 and 31 makes a 31-byte command
    // line.
    if (takes_next_byte(buffer[length - 1]) && length < buffer.size())
        ++length;
    plan.consumed = length;
    std::string chunk(buffer.substr(0, length));
    // A chunk without a newline goes out as it is, with no marker.
    if (chunk.back() != '\n') {
        plan.wire = std::move(chunk);
        return plan;
    }
    plan.command_line = true;
    chunk.pop_back();
    if (!chunk.empty()) {
        plan.marker = marker_of(chunk.back());
        if (plan.marker != ChunkMarker::None)
            chunk.pop_back();
    }
    // A chunk that held only a marker stays empty and unpadded. "#\n" is not such a chunk: it
    // becomes empty only after the '#' goes, and is then padded with 30 'F'.
    if (!chunk.empty() && padding == Padding::WholePackets) {
        char pad = 'F';
        // "xyz#\n" pads "xyz" with 27 'z'.
        if (chunk.back() == '#') {
            chunk.pop_back();
            if (!chunk.empty())
                pad = chunk.back();
        }
        // A chunk can still be 30 bytes here (31 consumed, minus the newline), in which case
        // nothing is added.
        if (chunk.size() < chunk_size)
            chunk.append(chunk_size - chunk.size(), pad);
    }
    plan.wire = std::move(chunk);
    return plan;
}

} // namespace vantrel::link
