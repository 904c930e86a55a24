#pragma once
// For the Ruida tests: commands written byte for byte from the protocol's number forms, and
// data-port datagrams made of them (scrambled payload behind its checksum), so tests send what
// a driving program sends without any such program.
#include "devices/laser/ruida_codec.h"

#include <string>
#include <string_view>

namespace vantrel::laser::testing {

using ruida::Bytes;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes abs_coord(std::int64_t micrometres) {
    auto g = ruida::encode32(micrometres);
    return Bytes(g.begin(), g.end());
}
inline Bytes rel_coord(std::int64_t micrometres) {
    auto g = ruida::encode14(micrometres);
    return Bytes(g.begin(), g.end());
}
// A per-cent power as 14 bits (100 % is 16384).
inline Bytes power(double percent) { return rel_coord(std::int64_t(percent * 163.84 + 0.5)); }

inline Bytes move_absolute(std::int64_t x, std::int64_t y) {
    return Bytes{0x88} + abs_coord(x) + abs_coord(y);
}
inline Bytes cut_absolute(std::int64_t x, std::int64_t y) {
    return Bytes{0xA8} + abs_coord(x) + abs_coord(y);
}
inline Bytes cut_relative(std::int64_t dx, std::int64_t dy) {
    return Bytes{0xA9} + rel_coord(dx) + rel_coord(dy);
}
inline Bytes end_of_file() { return {0xD7}; }
inline Bytes file_name(std::string_view name) {
    return Bytes{0xE7, 0x01} + Bytes(name.begin(), name.end()) + Bytes{0x00};
}
// Layer colour of a part, red in the lowest 8 bits.
inline Bytes layer_color(int part, int r, int g, int b) {
    return Bytes{0xCA, 0x06, std::uint8_t(part)} + abs_coord(r | g << 8 | b << 16);
}
inline Bytes part_power(std::uint8_t which, int part, double percent) {
    return Bytes{0xC6, which, std::uint8_t(part)} + power(percent);
}
inline Bytes laser_speed(double mm_per_s) {
    return Bytes{0xC9, 0x02} + abs_coord(std::int64_t(mm_per_s * 1000.0 + 0.5));
}
inline Bytes read_memory(std::uint8_t high, std::uint8_t low) { return {0xDA, 0x00, high, low}; }

// The payload scrambled with `key` behind the big-endian sum of the scrambled bytes.
inline Bytes datagram(const Bytes& commands, std::uint8_t key = ruida::first_key) {
    Bytes payload = ruida::Scramble(key).swizzle(commands);
    unsigned sum = 0;
    for (auto b : payload)
        sum += b;
    return Bytes{std::uint8_t(sum >> 8 & 0xFF), std::uint8_t(sum & 0xFF)} + payload;
}

// "a5 50 02" or "a55002".
inline Bytes from_hex(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits.push_back(c);
    Bytes out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace vantrel::laser::testing
