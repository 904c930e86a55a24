/*
 * Cuts each table row's buffer with take_chunk again and again until it is used up, then compares
 * the consumed counts, wire bytes and markers chunk by chunk with the row. Padded and unpadded
 * modes are both covered, as is an empty buffer taken on its own.
 */
#include "devices/link/chunker.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::link {
namespace {

// The three vectors line up by index, with one entry for each chunk taken.
struct ChunkRow {
    std::string name;
    std::string buffer;
    // Each chunk taken in turn until the buffer is used up: consumed and wire bytes.
    std::vector<std::size_t> consumed;
    std::vector<std::string> wire;
    std::vector<ChunkMarker> markers;
    Padding padding = Padding::WholePackets;
    friend void PrintTo(const ChunkRow& row, std::ostream* out) { *out << row.name; }
};

// Repeating "0123456789" makes lengths and offsets easy to read in a failure message.
std::string digits(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>('0' + i % 10));
    return s;
}

// The '!' near the end falls inside the last chunk rather than at a chunk's end, so it travels as
// plain data and takes no extra byte.
const std::string square_hpgl = "IN;PA;PU0,0;PD0,0,0,0,0,2000,0,2014,14,2000,2000,2000,2014,2000,"
                                "2000,1985,2000,-15,1985,0,0,0,-38,0;PU-38,0;PU0,0;!PG;";

std::vector<ChunkRow> chunk_rows() {
    using M = ChunkMarker;
    // 95 digits give three full 30-byte chunks and 5 left over.
    const std::string d95 = digits(95);
    const std::string d29 = digits(29);
    const std::string d28 = digits(28);
    // QuitBehindDataIsPadded: 28 digits, 0x18 and '\n' are 30 bytes with the newline last.
    // Dropping the newline and the Quit marker leaves 28 digits, padded with "FF".
    // NewlineBeyondThirtyIsNotSeen: the head holds 30 digits and no newline, so they go out bare,
    // and the leftover "0\n" pads to 30.
    return {
        {"NoNewlineGoesInThirties",
         d95,
         {30, 30, 30, 5},
         {d95.substr(0, 30), d95.substr(30, 30), d95.substr(60, 30), d95.substr(90)},
         {M::None, M::None, M::None, M::None}},
        {"DashAtByteThirtyTakesTheNext",
         d29 + "-5x",
         {31, 1},
         {d29 + "-5", "x"},
         {M::None, M::None}},
        {"BangAtByteThirtyTakesTheNext",
         d29 + "!PG;",
         {31, 2},
         {d29 + "!P", "G;"},
         {M::None, M::None}},
        {"MarkerAtTheEndOfTheBufferStaysAlone", d29 + "-", {30}, {d29 + "-"}, {M::None}},
        {"CommandLinePaddedWithF",
         "PU100,200;\n",
         {11},
         {"PU100,200;" + std::string(20, 'F')},
         {M::None}},
        {"WaitMarkerStripped", "AB-\n", {4}, {"AB" + std::string(28, 'F')}, {M::Wait}},
        {"AbortMarkerStripped", "AB*\n", {4}, {"AB" + std::string(28, 'F')}, {M::Abort}},
        {"ResumeBusyMarker", "&\n", {2}, {""}, {M::ResumeBusy}},
        {"PauseBusyMarker", "!\n", {2}, {""}, {M::PauseBusy}},
        {"HashPadsWithTheLastByte", "xyz#\n", {5}, {"xyz" + std::string(27, 'z')}, {M::None}},
        {"HashAloneGivesF", "#\n", {2}, {std::string(30, 'F')}, {M::None}},
        {"QuitAloneSendsNothing", "\x18\n", {2}, {""}, {M::Quit}},
        {"QuitBehindDataIsPadded", d28 + "\x18\n", {30}, {d28 + "FF"}, {M::Quit}},
        {"NewlineAfterMarkerAtByteThirty",
         d29 + "-\nrest",
         {31, 4},
         {d29 + "F", "rest"},
         {M::Wait, M::None}},
        {"NewlineBeyondThirtyIsNotSeen",
         digits(31) + "\n",
         {30, 2},
         {digits(30), "0" + std::string(29, 'F')},
         {M::None, M::None}},
        {"SquareOfTheSampleJob",
         square_hpgl,
         {30, 30, 30, 28},
         {square_hpgl.substr(0, 30), square_hpgl.substr(30, 30), square_hpgl.substr(60, 30),
          square_hpgl.substr(90)},
         {M::None, M::None, M::None, M::None}},
        {"SquareWithTheQuitSequenceBehind",
         square_hpgl + "\x18\n",
         {30, 30, 30, 30},
         {square_hpgl.substr(0, 30), square_hpgl.substr(30, 30), square_hpgl.substr(60, 30),
          square_hpgl.substr(90) + "FF"},
         {M::None, M::None, M::None, M::Quit}},
        // A plotter's stream: the job's bytes and nothing else, however the quit sequence
        // falls into a chunk.
        {"UnpaddedSquareWithTheQuitSequenceBehind",
         square_hpgl + "\x18\n",
         {30, 30, 30, 30},
         {square_hpgl.substr(0, 30), square_hpgl.substr(30, 30), square_hpgl.substr(60, 30),
          square_hpgl.substr(90)},
         {M::None, M::None, M::None, M::Quit},
         Padding::None},
        {"UnpaddedCommandLine", "PU100,200;\n", {11}, {"PU100,200;"}, {M::None}, Padding::None},
        {"UnpaddedHashIsData", "xyz#\n", {5}, {"xyz#"}, {M::None}, Padding::None},
        {"UnpaddedWaitMarkerStripped", "AB-\n", {4}, {"AB"}, {M::Wait}, Padding::None},
    };
}

class ChunkTable : public ::testing::TestWithParam<ChunkRow> {};

TEST_P(ChunkTable, CutsFramesAndMarks) {
    const ChunkRow& row = GetParam();
    std::string_view rest = row.buffer;
    std::vector<std::size_t> consumed;
    std::vector<std::string> wire;
    std::vector<ChunkMarker> markers;
    while (!rest.empty()) {
        const ChunkPlan plan = take_chunk(rest, row.padding);
        // A zero consumed count would loop forever. At most 31 bytes are taken, because only one
        // marker byte can extend a chunk.
        ASSERT_GT(plan.consumed, 0u);
        ASSERT_LE(plan.consumed, chunk_size + 1);
        consumed.push_back(plan.consumed);
        wire.push_back(plan.wire);
        markers.push_back(plan.marker);
        // Dropping exactly the consumed bytes repeats what the header says happens once a chunk
        // has gone out.
        rest.remove_prefix(plan.consumed);
    }
    EXPECT_EQ(consumed, row.consumed);
    EXPECT_EQ(wire, row.wire);
    EXPECT_EQ(markers, row.markers);
}

// Each case is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Chunker, ChunkTable, ::testing::ValuesIn(chunk_rows()),
                         [](const auto& info) { return info.param.name; });

TEST(Chunker, EmptyBufferTakesNothing) {
    // The table loop never passes an empty buffer, so this is the only case where consumed is 0.
    const ChunkPlan plan = take_chunk("");
    EXPECT_EQ(plan.consumed, 0u);
    EXPECT_TRUE(plan.wire.empty());
}

} // namespace
} // namespace vantrel::link
