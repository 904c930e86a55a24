/*
 * Encodes and decodes the Ruida wire forms. Numbers are packed seven bits per byte, first byte
 * highest, and the high bit of each byte is discarded on decode; the signed forms fold the top
 * half of the range into negatives. The scramble swaps bit 7 with bit 0, XORs with the key and
 * adds 1 modulo 256, and it is undone in reverse order. Scramble precomputes both directions for
 * one key. read_frame returns a view into the caller's datagram, which must outlive the Frame.
 */
#include "devices/laser/ruida_codec.h"

#include <fmt/format.h>

namespace vantrel::laser::ruida {
namespace {

std::int64_t groups(ByteSpan bytes, std::size_t count) {
    // Example: 00 00 01 46 38 gives (1 * 128 + 70) * 128 + 56 = 25400.
    std::int64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value * 128 + (bytes[i] & 0x7F);
    return value;
}

// Exchanges bit 7 and bit 0.
std::uint8_t swap_end_bits(std::uint8_t b) {
    // A bitwise XOR swap. The first step copies bit 7 into bit 0, the second copies that result
    // into bit 7, and the third restores bit 0. Other bits are untouched because each shifted term
    // carries a single bit.
    b ^= b >> 7;
    b ^= static_cast<std::uint8_t>((b << 7) & 0xFF);
    b ^= b >> 7;
    return b;
}

} // namespace

std::optional<std::int64_t> decodeu14(ByteSpan bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    return groups(bytes, 2);
}

std::optional<std::int64_t> decode14(ByteSpan bytes) {
    auto value = decodeu14(bytes);
    if (!value)
        return std::nullopt;
    std::int64_t v = *value & 32767;
    if (v > 8191)
        v -= 16384;
    return v;
}

std::optional<std::int64_t> decodeu35(ByteSpan bytes) {
    if (bytes.size() < 5)
        return std::nullopt;
    return groups(bytes, 5);
}

std::optional<std::int64_t> decode35(ByteSpan bytes) {
    auto value = decodeu35(bytes);
    if (!value)
        return std::nullopt;
    constexpr std::int64_t bits35 = std::int64_t{1} << 35;
    std::int64_t v = *value & (bits35 - 1);
    if (v > (bits35 >> 1) - 1)
        v -= bits35;
    return v;
}

std::array<std::uint8_t, 2> encode14(std::int64_t value) {
    return {static_cast<std::uint8_t>((value >> 7) & 0x7F),
            static_cast<std::uint8_t>(value & 0x7F)};
}

std::array<std::uint8_t, 5> encode32(std::int64_t value) {
    // Five 7-bit groups carry bits 0 to 34, so every value decodeu35 can return encodes back
    // exactly; higher bits are dropped.
    return {static_cast<std::uint8_t>((value >> 28) & 0x7F),
            static_cast<std::uint8_t>((value >> 21) & 0x7F),
            static_cast<std::uint8_t>((value >> 14) & 0x7F),
            static_cast<std::uint8_t>((value >> 7) & 0x7F),
            static_cast<std::uint8_t>(value & 0x7F)};
}

std::optional<double> decode_power(ByteSpan bytes) {
    auto value = decodeu14(bytes);
    if (!value)
        return std::nullopt;
    // 163.84 is 16384 / 100. Example: 0x40 0x00 is 8192, which gives 50.
    return static_cast<double>(*value) / 163.84;
}

std::uint8_t swizzle_byte(std::uint8_t byte, std::uint8_t key) {
    // The cast wraps the add modulo 256. unswizzle_byte subtracts 1 first and swaps last, the
    // exact reverse.
    return static_cast<std::uint8_t>((swap_end_bits(byte) ^ key) + 1);
}

std::uint8_t unswizzle_byte(std::uint8_t byte, std::uint8_t key) {
    return swap_end_bits(static_cast<std::uint8_t>(static_cast<std::uint8_t>(byte - 1) ^ key));
}

Scramble::Scramble(std::uint8_t key)
    : key_(key) {
    build();
}

bool Scramble::set_key(std::uint8_t key) {
    // An unchanged key skips rebuilding both tables; the return value lets callers react to a key
    // switch.
    if (key == key_)
        return false;
    key_ = key;
    build();
    return true;
}

void Scramble::build() {
    for (int b = 0; b < 256; ++b) {
        swizzle_[b] = swizzle_byte(static_cast<std::uint8_t>(b), key_);
        unswizzle_[b] = unswizzle_byte(static_cast<std::uint8_t>(b), key_);
    }
}

Bytes Scramble::swizzle(ByteSpan data) const {
    Bytes out(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        out[i] = swizzle_[data[i]];
    return out;
}

Bytes Scramble::unswizzle(ByteSpan data) const {
    Bytes out(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        out[i] = unswizzle_[data[i]];
    return out;
}

std::optional<Frame> read_frame(ByteSpan datagram) {
    if (datagram.size() < 2)
        return std::nullopt;
    Frame frame;
    // The first two bytes are the checksum, high byte first. The sum covers only the payload,
    // after the payload is capped at max_payload bytes.
    frame.checksum = static_cast<std::uint16_t>((datagram[0] << 8) | datagram[1]);
    frame.payload = datagram.subspan(2, std::min(datagram.size() - 2, max_payload));
    unsigned sum = 0;
    for (const auto b : frame.payload)
        sum += b;
    frame.sum = static_cast<std::uint16_t>(sum & 0xFFFF);
    return frame;
}

std::optional<std::uint8_t> requested_key(ByteSpan datagram) {
    if (datagram.size() <= 3)
        return std::nullopt;
    if (datagram[2] == 0xD4)
        return first_key;
    if (datagram[2] == 0x4B)
        return second_key;
    return std::nullopt;
}

std::vector<Bytes> split_commands(ByteSpan stream) {
    std::vector<Bytes> commands;
    Bytes current;
    for (const auto b : stream) {
        // A command byte closes the current command only when that command holds bytes, so the
        // first byte always opens the first command, whatever its value.
        if (b >= 128 && !current.empty()) {
            commands.push_back(std::move(current));
            current.clear();
        }
        current.push_back(b);
    }
    if (!current.empty())
        commands.push_back(std::move(current));
    return commands;
}

std::string hex(ByteSpan bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto b : bytes)
        text += fmt::format("{:02x}", b);
    return text;
}

} // namespace vantrel::laser::ruida
