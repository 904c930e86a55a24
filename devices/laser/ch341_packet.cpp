/*
 * Computes the 1-Wire CRC-8 through a 32-entry nibble table built at compile time, and wraps a
 * 30-byte packet into its 32-byte frame: a zero byte, the packet, then the CRC of the packet
 * alone.
 */
#include "devices/laser/ch341_packet.h"

#include <algorithm>

namespace vantrel::laser {
namespace {

constexpr std::uint8_t crc_of_byte(std::uint8_t byte) {
    std::uint8_t crc = byte;
    for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<std::uint8_t>((crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1);
    return crc;
}

// Entries 0 to 15: the CRC of the bytes 0 to 15; entries 16 to 31: of 0x00, 0x10, ... 0xF0.
constexpr std::array<std::uint8_t, 32> crc_table = [] {
    std::array<std::uint8_t, 32> t{};
    for (int i = 0; i < 16; ++i) {
        t[i] = crc_of_byte(static_cast<std::uint8_t>(i));
        t[16 + i] = crc_of_byte(static_cast<std::uint8_t>(i << 4));
    }
    return t;
}();

} // namespace

std::uint8_t crc8_maxim(std::span<const std::uint8_t> bytes) {
    std::uint8_t crc = 0;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        // With initial 0 and no final exclusive-or, the byte step is linear. The register's result
        // is therefore the exclusive-or of its low-nibble and high-nibble entries.
        crc = crc_table[crc & 15] ^ crc_table[16 + (crc >> 4)];
    }
    return crc;
}

std::uint8_t onewire_crc_lookup(std::span<const std::uint8_t> packet) {
    return crc8_maxim(packet.first(std::min(packet.size(), packet_size)));
}

std::optional<Frame> frame_packet(std::string_view packet) {
    if (packet.size() != packet_size)
        return std::nullopt;
    // Value-initialised, so byte 0 is already 0x00.
    Frame frame{};
    std::copy(packet.begin(), packet.end(), frame.begin() + 1);
    frame[frame_size - 1] =
        onewire_crc_lookup(std::span<const std::uint8_t>(frame.data() + 1, packet_size));
    return frame;
}

} // namespace vantrel::laser
