// Packet frames: the CRC against a bit-by-bit implementation written from its definition, its
// check value, and a command line through the chunker into its frame.
#include "devices/laser/ch341_packet.h"
#include "devices/link/chunker.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace vantrel::laser {
namespace {

// Reflected polynomial 0x8C, one bit at a time, initial 0, no final exclusive-or.
std::uint8_t reference_crc(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (std::uint8_t b : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = ((crc ^ b) & 1) != 0;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            b >>= 1;
        }
    }
    return crc;
}

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(Crc8Maxim, CheckValueAndReference) {
    EXPECT_EQ(crc8_maxim(bytes("123456789")), 0xA1);
    EXPECT_EQ(reference_crc(bytes("123456789")), 0xA1);
    std::mt19937 rng(3);
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> packet(1 + rng() % 40);
        for (auto& b : packet)
            b = static_cast<std::uint8_t>(rng());
        ASSERT_EQ(crc8_maxim(packet), reference_crc(packet));
        const auto first = std::span<const std::uint8_t>(packet).first(std::min<std::size_t>(30, packet.size()));
        ASSERT_EQ(onewire_crc_lookup(packet), reference_crc(first)) << "only the first 30 count";
    }
}

TEST(Frame, CommandLineThroughTheChunker) {
    const auto chunk = link::take_chunk("IB100L|eS1P\n");
    ASSERT_EQ(chunk.wire, "IB100L|eS1P" + std::string(19, 'F'));
    const auto frame = frame_packet(chunk.wire);
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame)[0], 0x00);
    EXPECT_EQ(std::string(frame->begin() + 1, frame->begin() + 31), chunk.wire);
    EXPECT_EQ((*frame)[31], 0xEE);
}

TEST(Frame, OnlyWholePackets) {
    EXPECT_FALSE(frame_packet(""));
    EXPECT_FALSE(frame_packet(std::string(29, 'F')));
    EXPECT_FALSE(frame_packet(std::string(31, 'F')));
}

} // namespace
} // namespace vantrel::laser
