#pragma once
// The frame an LHYMICRO-GL board takes through its CH341 chip: a zero byte, the 30-byte packet
// (already padded by the chunker) and the packet's CRC-8/MAXIM (the 1-Wire CRC: polynomial
// x^8 + x^5 + x^4 + 1 least significant bit first, initial 0, no final exclusive-or).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantrel::laser {

inline constexpr std::size_t packet_size = 30;
inline constexpr std::size_t frame_size = packet_size + 2;

using Frame = std::array<std::uint8_t, frame_size>;

// The CRC of all the bytes, by the nibble table (16 entries for the low nibble, 16 for the
// high one).
std::uint8_t crc8_maxim(std::span<const std::uint8_t> bytes);
// The CRC of exactly the first 30 bytes (fewer when there are fewer).
std::uint8_t onewire_crc_lookup(std::span<const std::uint8_t> packet);

// 0x00, the packet, its CRC. Nothing unless the packet is exactly 30 bytes: the controller
// sends only whole packets.
std::optional<Frame> frame_packet(std::string_view packet);

} // namespace vantrel::laser
