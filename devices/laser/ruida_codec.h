#pragma once
// The wire forms of the Ruida controllers' protocol: numbers in big-endian groups of 7 bits
// (a byte with its high bit set is always a command byte), the byte scramble of the data
// port with its two keys, the checksummed UDP frame, and the split of a byte stream into
// commands. Pure functions and one small table class, so every rule is tested apart from the
// socket and the decoder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::laser::ruida {

using ByteSpan = std::span<const std::uint8_t>;
using Bytes = std::vector<std::uint8_t>;

// Unsigned 14 bits from two bytes; nothing when there are fewer.
std::optional<std::int64_t> decodeu14(ByteSpan bytes);
// Signed 14 bits: above 8191 counts down from 16384 (0x7F 0x7F is -1).
std::optional<std::int64_t> decode14(ByteSpan bytes);
// Unsigned 35 bits from five bytes, the first highest.
std::optional<std::int64_t> decodeu35(ByteSpan bytes);
// Signed 35 bits: above 2^34 - 1 counts down from 2^35 (0x7F five times is -1).
std::optional<std::int64_t> decode35(ByteSpan bytes);
std::array<std::uint8_t, 2> encode14(std::int64_t value);
std::array<std::uint8_t, 5> encode32(std::int64_t value);

// A power of 16384 is 100 per cent.
std::optional<double> decode_power(ByteSpan bytes);

inline constexpr std::uint8_t first_key = 0x88;
inline constexpr std::uint8_t second_key = 0x11;

std::uint8_t swizzle_byte(std::uint8_t byte, std::uint8_t key);
std::uint8_t unswizzle_byte(std::uint8_t byte, std::uint8_t key);

// The scramble of one key through two 256-entry tables, rebuilt only when the key changes.
class Scramble {
public:
    explicit Scramble(std::uint8_t key = first_key);
    std::uint8_t key() const { return key_; }
    // True when the key changed (and the tables were rebuilt).
    bool set_key(std::uint8_t key);
    Bytes swizzle(ByteSpan data) const;
    Bytes unswizzle(ByteSpan data) const;
    std::uint8_t swizzle(std::uint8_t byte) const { return swizzle_[byte]; }

private:
    void build();

    std::uint8_t key_;
    std::array<std::uint8_t, 256> swizzle_{};
    std::array<std::uint8_t, 256> unswizzle_{};
};

// The largest payload a data-port frame carries; more is dropped.
inline constexpr std::size_t max_payload = 1470;

// A data-port datagram taken apart: its big-endian checksum, the (still scrambled) payload and
// the sum of the payload bytes modulo 65536. Nothing for a datagram shorter than two bytes.
struct Frame {
    std::uint16_t checksum = 0;
    std::uint16_t sum = 0;
    ByteSpan payload;
    bool sound() const { return checksum == sum; }
};
std::optional<Frame> read_frame(ByteSpan datagram);

// The key a frame asks for with its first scrambled payload byte (0xD4 the first key, 0x4B
// the second), only when the datagram is longer than 3 bytes.
std::optional<std::uint8_t> requested_key(ByteSpan datagram);

// One command byte (128 or more) with its argument bytes; argument bytes before the first
// command byte make a command of their own, which the decoder rejects.
std::vector<Bytes> split_commands(ByteSpan stream);

// "0a0b" for the bytes 0x0A 0x0B.
std::string hex(ByteSpan bytes);

} // namespace vantrel::laser::ruida
