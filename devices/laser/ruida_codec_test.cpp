/*
 * Tests the Ruida codec: number decoding against fixed wire rows, encode-decode round trips, the
 * scramble's bijectivity under both keys, frame checksums and payload capping, command splitting,
 * and a fuzz run over mutated datagrams. One captured datagram serves both the frame test and the
 * fuzz seed.
 */
#include "devices/laser/ruida_codec.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vantrel::laser::ruida {
namespace {

Bytes bytes_of(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// One parameter row; PrintTo makes gtest print only the row's name.
struct NumberRow {
    std::string name;
    Bytes wire;
    std::int64_t (*decode)(ByteSpan);
    std::int64_t expected;
    friend void PrintTo(const NumberRow& row, std::ostream* out) { *out << row.name; }
};

// These adapters give the four decoders one signature. They dereference the optional, so every row
// must carry enough bytes.
std::int64_t d14(ByteSpan b) {
    return *decode14(b);
}
std::int64_t du14(ByteSpan b) {
    return *decodeu14(b);
}
std::int64_t d35(ByteSpan b) {
    return *decode35(b);
}
std::int64_t du35(ByteSpan b) {
    return *decodeu35(b);
}

class Numbers : public ::testing::TestWithParam<NumberRow> {};

TEST_P(Numbers, DecodeAsTheWireSays) {
    EXPECT_EQ(GetParam().decode(GetParam().wire), GetParam().expected);
}

// The name generator turns each row's name into its test name, so names must be unique and usable
// as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(
    Ruida, Numbers,
    ::testing::Values(
        NumberRow{"Signed14AllOnesIsMinusOne", bytes_of({0x7F, 0x7F}), d14, -1},
        NumberRow{"Signed14Hundred", bytes_of({0x00, 0x64}), d14, 100},
        NumberRow{"Unsigned14AllOnes", bytes_of({0x7F, 0x7F}), du14, 16383},
        // The high bit of an argument byte is never part of the number.
        NumberRow{"HighBitsIgnored", bytes_of({0x80, 0xE4}), du14, 100},
        NumberRow{"Signed35AllOnesIsMinusOne", bytes_of({0x7F, 0x7F, 0x7F, 0x7F, 0x7F}), d35, -1},
        NumberRow{"Coordinate25400", bytes_of({0x00, 0x00, 0x01, 0x46, 0x38}), du35, 25400},
        NumberRow{"Coordinate50800", bytes_of({0x00, 0x00, 0x03, 0x0C, 0x70}), d35, 50800}),
    [](const auto& info) { return info.param.name; });

TEST(RuidaNumbers, TooFewBytesGiveNothingAndEncodingRoundTrips) {
    EXPECT_FALSE(decode14(bytes_of({0x01})));
    EXPECT_FALSE(decode35(bytes_of({0x01, 0x02, 0x03, 0x04})));
    // 0x40 0x00 is 64 * 128 = 8192, half of 16384, hence 50 per cent.
    EXPECT_DOUBLE_EQ(*decode_power(bytes_of({0x40, 0x00})), 50.0);
    for (std::int64_t v : {0, 1, 100, 8191, 16383}) {
        const auto wire = encode14(v);
        EXPECT_EQ(*decodeu14(wire), v);
    }
    // 123456789 needs 27 bits, well within the 35 that five groups carry.
    for (std::int64_t v : {0, 25400, 50800, 123456789}) {
        const auto wire = encode32(v);
        EXPECT_EQ(*decodeu35(wire), v);
    }
}

TEST(RuidaScramble, BothKeysAreBijectiveAndRoundTrip) {
    for (std::uint8_t key : {first_key, second_key}) {
        Scramble scramble(key);
        // A repeated output byte would mean two inputs scramble alike, and unswizzle could then
        // not be exact.
        std::vector<bool> seen(256, false);
        for (int b = 0; b < 256; ++b) {
            const auto s = scramble.swizzle(static_cast<std::uint8_t>(b));
            EXPECT_FALSE(seen[s]) << "key " << int(key) << " maps two bytes to " << int(s);
            seen[s] = true;
            EXPECT_EQ(unswizzle_byte(s, key), b);
        }
    }
    // The acknowledge and reject bytes as the data port sends them under the first key.
    EXPECT_EQ(swizzle_byte(0xCC, first_key), 0xC6);
    EXPECT_EQ(swizzle_byte(0xCF, first_key), 0x48);
    Scramble scramble;
    // set_key returns false for the key a default Scramble already has and true for a different
    // key.
    EXPECT_FALSE(scramble.set_key(first_key));
    EXPECT_TRUE(scramble.set_key(second_key));
}

// A move to (25400, 50800) um, a cut to (50800, 50800) um and the end of the file, scrambled
// under the first key with its checksum in front.
const Bytes move_cut_datagram =
    bytes_of({0x0b, 0xf0, 0x82, 0x89, 0x89, 0x09, 0xcf, 0xb1, 0x89, 0x89, 0x0b, 0x85, 0xf9,
              0xa2, 0x89, 0x89, 0x0b, 0x85, 0xf9, 0x89, 0x89, 0x0b, 0x85, 0xf9, 0x60});

TEST(RuidaFrame, ChecksumsAndPayloads) {
    // Two zero bytes make a valid frame with an empty payload, whose sum of 0 matches the checksum
    // of 0.
    auto empty = read_frame(bytes_of({0x00, 0x00}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->sound());
    EXPECT_TRUE(empty->payload.empty());

    // Checksum bytes 0x00 0x05 read as 5 while the payload sums to 1, so the frame is not sound.
    auto bad = read_frame(bytes_of({0x00, 0x05, 0x01}));
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->sound());
    EXPECT_EQ(bad->sum, 1);
    EXPECT_EQ(bad->checksum, 5);

    EXPECT_FALSE(read_frame(bytes_of({0x00})));

    auto frame = read_frame(move_cut_datagram);
    ASSERT_TRUE(frame && frame->sound());
    // A default Scramble uses the first key, which is the key this datagram was scrambled with.
    const Bytes plain = Scramble().unswizzle(frame->payload);
    const auto commands = split_commands(plain);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(hex(commands[0]), "8800000146380000030c70");
    // The move carries two 5-byte coordinates after its command byte, at offsets 1 and 6.
    EXPECT_EQ(*decode35(ByteSpan(commands[0]).subspan(1, 5)), 25400);
    EXPECT_EQ(*decode35(ByteSpan(commands[0]).subspan(6, 5)), 50800);
    EXPECT_EQ(commands[1][0], 0xA8);
    EXPECT_EQ(hex(commands[2]), "d7");
}

TEST(RuidaFrame, PayloadIsCappedAndTheKeyIsAskedForByItsFirstByte) {
    // Ten bytes past the cap; the zero checksum plays no part in the length check.
    Bytes long_datagram(2 + max_payload + 10, 0x01);
    long_datagram[0] = 0;
    long_datagram[1] = 0;
    EXPECT_EQ(read_frame(long_datagram)->payload.size(), max_payload);
    EXPECT_EQ(requested_key(bytes_of({0, 0, 0xD4, 0x01})), first_key);
    EXPECT_EQ(requested_key(bytes_of({0, 0, 0x4B, 0x01})), second_key);
    // Three bytes are too few even though the key byte is present.
    EXPECT_FALSE(requested_key(bytes_of({0, 0, 0x4B})));
    EXPECT_FALSE(requested_key(bytes_of({0, 0, 0x10, 0x01})));
}

TEST(RuidaSplit, CommandBytesStartCommands) {
    // 0x88, 0xD7 and 0xA5 are 128 or more and start commands; 0x01, 0x02, 0x03 and 0x50 are
    // arguments.
    const auto commands = split_commands(bytes_of({0x01, 0x02, 0x88, 0x03, 0xD7, 0xA5, 0x50}));
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(hex(commands[0]), "0102"); // arguments before any command stay together
    EXPECT_EQ(hex(commands[1]), "8803");
    EXPECT_EQ(hex(commands[2]), "d7");
    EXPECT_EQ(hex(commands[3]), "a550");
    EXPECT_TRUE(split_commands({}).empty());
}

// Mutated and truncated datagrams never crash the framing, the scramble or the split.
TEST(RuidaFuzz, MutatedDatagramsAreHandled) {
    // A fixed seed keeps every run the same.
    std::mt19937 random(7);
    Scramble scramble;
    for (int round = 0; round < 2000; ++round) {
        Bytes datagram = move_cut_datagram;
        // Lengths run from 0 to three past the original size, so lone checksum bytes, empty
        // payloads and zero-padded tails all occur.
        datagram.resize(random() % (datagram.size() + 4));
        for (auto& b : datagram)
            if (random() % 5 == 0)
                b = static_cast<std::uint8_t>(random());
        if (auto frame = read_frame(datagram)) {
            if (auto key = requested_key(datagram))
                scramble.set_key(*key);
            for (const auto& command : split_commands(scramble.unswizzle(frame->payload))) {
                // split_commands never yields an empty command. Decoding the bytes after the
                // command byte may give nothing for short commands; this is only exercised, not
                // checked.
                ASSERT_FALSE(command.empty());
                (void)decode35(ByteSpan(command).subspan(1));
                (void)decode14(ByteSpan(command).subspan(1));
            }
        }
    }
}

} // namespace
} // namespace vantrel::laser::ruida
