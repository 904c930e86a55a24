/*
 * Feeds hand-built Ruida command streams through a Decoder and checks what comes out: each
 * command's trace line, the replies it sends, the elements it finishes and the state it keeps
 * between commands. DecoderRig wires the three sinks to vectors and unscrambles replies so they
 * read as plain hex. The parameterised cases pin one command's trace each, while the named tests
 * follow a whole job, the rules that finish a path, the piece cap and random input. A rig's
 * decoder keeps its state across parse calls, and the fuzz test relies on that by reusing one rig.
 */
#include "devices/laser/ruida_decoder.h"

#include "devices/laser/testing/ruida_encoder.h"
#include "kernel/elements/element.h"
#include "platform/geom/path_data.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace vantrel::laser::ruida {
namespace {

using Lines = std::vector<std::string>;
using namespace laser::testing;

// Everything one parse call produced, each vector in the order its sink was called.
struct Decoded {
    Lines trace;
    Lines replies; // unscrambled, in hex
    std::vector<elements::ElementPtr> made;
};

// Decodes with the first key's scramble; replies are given back unscrambled.
struct DecoderRig {
    // Declared before decoder so it is constructed first: the decoder is built from it, and the
    // reply sink uses the same object to unscramble.
    Scramble scramble;
    Decoder decoder{scramble};

    // The lambdas capture `out` by reference, so they are good only while this call runs; each
    // call starts with empty vectors, but the decoder's state carries over from earlier calls.
    Decoded parse(const Bytes& stream) {
        Decoded out;
        DecoderSinks sinks;
        sinks.channel = [&](std::string_view line) { out.trace.emplace_back(line); };
        // Replies come out scrambled; unswizzling them here lets expected values be written as
        // plain command bytes such as da01....
        sinks.reply = [&](std::string_view bytes) {
            out.replies.push_back(
                hex(scramble.unswizzle({reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size()})));
        };
        sinks.elements = [&](const elements::ElementPtr& e) { out.made.push_back(e); };
        decoder.parse(stream, sinks);
        return out;
    }
};

// One command stream and the exact trace lines it must give, named for the test listing.
struct DescriptionCase {
    const char* name;
    Bytes command;
    Lines trace;
};

class RuidaDescriptions : public ::testing::TestWithParam<DescriptionCase> {};

// Only the trace is compared; replies show up inside it as the "<--" lines.
TEST_P(RuidaDescriptions, TraceAsExpected) {
    DecoderRig rig;
    EXPECT_EQ(rig.parse(GetParam().command).trace, GetParam().trace);
}

// Coordinates go in as micrometres and are traced in units of 25.4 µm: abs_coord(25400) shows as
// 1000.000000 and 50800 as 2000.000000. A command's line runs up to the next command byte, so the
// two bytes after the file name's zero appear in its hex but not in its name. A stream whose first
// byte is not a command stops with one NOT A COMMAND line, and the 0xCE after it is never traced.
INSTANTIATE_TEST_SUITE_P(
    Commands, RuidaDescriptions,
    ::testing::Values(
        DescriptionCase{"PartPowerOneMax", part_power(0x32, 3, 50),
                        {"--> c632034000\t(3, Power 1 Max=(50.000000))"}},
        DescriptionCase{"FileNameStopsAtZero", file_name("JOB1") + Bytes{0x41, 0x42},
                        {"--> e7014a4f4231004142\t(Filename: JOB1)"}},
        DescriptionCase{"DocumentMinPointAfterSubCommand",
                        Bytes{0xE7, 0x50} + abs_coord(25400) + abs_coord(50800),
                        {"--> e75000000146380000030c70\t(Document Min Point(1000.000000, "
                         "2000.000000))"}},
        DescriptionCase{"DocumentMaxPointAfterSubCommand",
                        Bytes{0xE7, 0x51} + abs_coord(50800) + abs_coord(25400),
                        {"--> e7510000030c700000014638\t(Document Max Point(2000.000000, "
                         "1000.000000))"}},
        DescriptionCase{"UnmappedReadIsZero", read_memory(0x00, 0x01),
                        {"--> da000001\t(Get 00 01 (Unmapped))",
                         "<-- da0100010000000000     (Respond 00 01 (Unmapped) = 0 (0x00000000))"}},
        DescriptionCase{"VersionReadIsText", read_memory(0x05, 0x7F),
                        {"--> da00057f\t(Get 05 7f (Mainboard Version))",
                         "<-- da01057f56414e5452454c00     (Respond 05 7f (Mainboard Version) = "
                         "VANTREL\\x00)"}},
        DescriptionCase{"AxisRangeRead", read_memory(0x00, 0x26),
                        {"--> da000026\t(Get 00 26 (Axis Range 1, Get Frame X))",
                         "<-- da0100260000134400     (Respond 00 26 (Axis Range 1, Get Frame X) = "
                         "320000 (0x0004e200))"}},
        DescriptionCase{"MemoryWriteStoresNothing",
                        Bytes{0xDA, 0x01, 0x00, 0x05} + abs_coord(7) + abs_coord(300),
                        {"--> da0100050000000007000000022c\t(Set 00 05 (G0 Velocity) = 7 "
                         "(0x00000007) 300 (0x0000012c))"}},
        DescriptionCase{"TooFewArgumentsDescribeNothing", Bytes{0x88, 0x00, 0x00},
                        {"--> 880000\t()"}},
        DescriptionCase{"UnlistedSubCommand", Bytes{0xC6, 0x7F}, {"--> c67f\t()"}},
        DescriptionCase{"UnknownCommand", Bytes{0xFF, 0x01}, {"--> ff01\t(Unknown Command!)"}},
        DescriptionCase{"NotACommandStops", Bytes{0x01, 0xCE}, {"NOT A COMMAND: 1"}},
        DescriptionCase{"LayerColorRedInTheLowBits", layer_color(2, 255, 0, 16),
                        {"--> ca0602000040017f\t(2, Color #ff0010)"}},
        DescriptionCase{"KeypadFrame", Bytes{0xA5, 0x53, 0x00}, {"--> a55300\t(Interface Frame)"}},
        DescriptionCase{"KeypadUpWord", Bytes{0xA5, 0x51, 0x04}, {"--> a55104\t(Interface -Y Up)"}},
        DescriptionCase{"HomeXY", Bytes{0xD9, 0x10, 0x01}, {"--> d91001\t(Home Light/Origin XY)"}},
        DescriptionCase{"SevenNumbers",
                        Bytes{0xE7, 0x04} + rel_coord(1) + rel_coord(-1) + rel_coord(2) +
                            rel_coord(3) + rel_coord(4) + rel_coord(5) + rel_coord(6),
                        {"--> e70400017f7f00020003000400050006\t(Process Repeat (1, -1, 2, 3, 4, "
                         "5, 6))"}},
        DescriptionCase{"LaserFrequency",
                        Bytes{0xC6, 0x60, 0x01, 0x02} + abs_coord(20000),
                        {"--> c66001020000011c20\t(2, Laser 1, Frequency (20000.000000))"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sub-command 0x32 sets power 1 max, 0x31 sets power 1 min and C6 22 sets power 2 max;
// layer_color(0, 0, 0, 255) becomes #0000ff.
TEST(RuidaDecoderTest, PowersColourFileNameAndSpeedAreKept) {
    DecoderRig rig;
    rig.parse(part_power(0x32, 3, 50) + part_power(0x31, 0, 12.5) + file_name("JOB1") +
              layer_color(0, 0, 0, 255) + laser_speed(35.5) + Bytes{0xC6, 0x22} + power(25));
    const auto& s = rig.decoder.state();
    EXPECT_DOUBLE_EQ(s.power1_max, 50.0);
    EXPECT_DOUBLE_EQ(s.power1_min, 12.5);
    EXPECT_DOUBLE_EQ(s.power2_max, 25.0);
    EXPECT_EQ(s.filename, "JOB1");
    EXPECT_EQ(s.color, "#0000ff");
    EXPECT_DOUBLE_EQ(s.speed, 35.5);
}

// A whole job: its trace line by line, and the square it cuts as one element with the job's
// name, colour, speed and powers.
TEST(RuidaDecoderTest, GoldenJob) {
    DecoderRig rig;
    // The square uses every cut form: a relative cut of 2540 µm along x (100 units), a vertical
    // relative 2540, an absolute cut back to x 0, and a horizontal relative of 0 that repeats the
    // last point.
    const Bytes job = file_name("SQ") + layer_color(0, 255, 0, 0) + part_power(0x31, 0, 10) +
                      part_power(0x32, 0, 50) + laser_speed(40) + move_absolute(0, 0) +
                      cut_relative(2540, 0) + Bytes{0xAB} + rel_coord(2540) +
                      cut_absolute(0, 2540) + Bytes{0xAA} + rel_coord(0) + end_of_file();
    auto got = rig.parse(job);
    EXPECT_EQ(got.trace,
              (Lines{"--> e701535100\t(Filename: SQ)",
                     "--> ca0600000000017f\t(0, Color #ff0000)",
                     "--> c631000c66\t(0, Power 1 Min=(9.997559))",
                     "--> c632004000\t(0, Power 1 Max=(50.000000))",
                     "--> c9020000023840\t(Speed Laser 1 40.000000mm/s)",
                     "--> 8800000000000000000000\t(Move Absolute (0.000000, 0.000000))",
                     "--> a9136c0000\t(Cut Relative (2540.000000, 0.000000))",
                     "--> ab136c\t(Cut Vertical Relative (2540.000000))",
                     "--> a80000000000000000136c\t(Cut Absolute (0.000000, 2540.000000))",
                     "--> aa0000\t(Cut Horizontal Relative (0.000000))",
                     "--> d7\t(End Of File)"}));
    // Only end_of_file finishes the path, so the whole square comes out as a single element.
    ASSERT_EQ(got.made.size(), 1u);
    const auto& e = *got.made[0];
    // 2540 µm is 100 units; the final zero-length cut keeps its duplicate L 0,100.
    EXPECT_EQ(geom::write_path_data(*e.path()), "M 0,0 L 100,0 L 100,100 L 0,100 L 0,100");
    EXPECT_EQ(e.stroke, geom::Color::from_rgb(255, 0, 0));
    EXPECT_EQ(e.values.at("name"), "SQ");
    EXPECT_EQ(e.values.at("speed"), "40.0");
    // The element's power is power 1 min as decoded: 10 is stored as 9.99755859375, matching the
    // 9.997559 in the trace.
    EXPECT_EQ(e.values.at("power"), "9.99755859375");
    // Power 1 min sits first and power 1 max third; the second and fourth stay 0.0 because no
    // other power was set.
    EXPECT_EQ(e.values.at("power_range"), "(9.99755859375, 0.0, 50.0, 0.0)");
}

// Travel moves alone finish no element; a move after cuts finishes the cut path.
TEST(RuidaDecoderTest, MovesFinishPathsButMakeNone) {
    DecoderRig rig;
    // Two moves make no element, and the cut starts at the second move: 100 µm is 100 / 25.4 =
    // 3.937008 units, and a 254 µm cut adds 10.
    auto got = rig.parse(move_absolute(0, 0) + move_absolute(100, 100) + cut_relative(254, 0) +
                         move_absolute(0, 0));
    ASSERT_EQ(got.made.size(), 1u);
    EXPECT_EQ(geom::write_path_data(*got.made[0]->path()), "M 3.937008,3.937008 L 13.937008,3.937008");
    // The last move opens a new path holding only its M, left unfinished in the state.
    EXPECT_EQ(rig.decoder.state().path_d, Lines{"M0.000000,0.000000"});
}

// Cuts that never end in a move or an end of file are finished at the cap and go on from the
// head's position: nothing is lost and no path grows without bound.
TEST(RuidaDecoderTest, EndlessCutsAreSplitAtTheCap) {
    DecoderRig rig;
    Bytes stream = move_absolute(0, 0);
    const Bytes cut = cut_relative(254, 0);
    // One move then max_path_pieces cuts: the path reaches the cap (its M plus max_path_pieces - 1
    // lines) before the last cut, which then begins a new path.
    for (std::size_t i = 0; i < max_path_pieces; ++i)
        stream.insert(stream.end(), cut.begin(), cut.end());
    auto got = rig.parse(stream);
    ASSERT_EQ(got.made.size(), 1u);
    EXPECT_EQ(got.made[0]->path()->size(), max_path_pieces);
    // Each cut advances 10 units, so the head sits at (max_path_pieces - 1) * 10; with a cap of 4
    // this would read M30.000000,0.000000 followed by the last cut as l10.0000,0.0000.
    const std::string resumed = fmt::format("M{:f},0.000000", double(max_path_pieces - 1) * 10.0);
    EXPECT_EQ(rig.decoder.state().path_d, (Lines{resumed, "l10.0000,0.0000"}));
}

// Random byte strings and cut-up jobs through the decoder: never a crash, an overrun or a
// position that is not a number.
TEST(RuidaDecoderTest, FuzzedStreamsNeverCrash) {
    DecoderRig rig;
    const Bytes job = file_name("F") + layer_color(0, 1, 2, 3) + part_power(0x31, 0, 10) +
                      laser_speed(30) + move_absolute(1000, 2000) + cut_relative(-40, 50) +
                      read_memory(0x05, 0x7F) + read_memory(0x04, 0x21) +
                      Bytes{0xE7, 0x04, 0x01} + Bytes{0xD9, 0x02, 0x03, 0x01} + end_of_file();
    // The fixed seed 110 makes every run see the same 4000 streams, so a failure repeats.
    std::mt19937 random(110);
    for (int round = 0; round < 4000; ++round) {
        Bytes stream;
        // One round in four is up to 63 random bytes; the others take the job, overwrite one to
        // four of its bytes and cut it to a random length from 0 to its full size.
        if (round % 4 == 0) {
            stream.resize(random() % 64);
            for (auto& b : stream)
                b = std::uint8_t(random());
        } else {
            stream = job;
            for (int i = 0; i < 1 + int(random() % 4); ++i)
                stream[random() % stream.size()] = std::uint8_t(random());
            stream.resize(random() % (stream.size() + 1));
        }
        // The same rig is reused, so each round starts from whatever position, settings and
        // unfinished path the last one left.
        rig.parse(stream);
        const auto& at = rig.decoder.state().at;
        // Only the head position is checked; an empty or truncated stream must leave it finite as
        // well.
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    }
}

} // namespace
} // namespace vantrel::laser::ruida
