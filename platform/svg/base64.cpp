/*
 * Encodes and decodes standard base64. The encoder packs each three bytes into 24 bits and writes
 * four alphabet characters, then handles a remaining one or two bytes with '=' padding. The
 * decoder uses a table built at compile time that maps each byte to its sextet or -1, and turns
 * each four sextets into three bytes. After the loop, it checks the leftover sextets against the
 * padding count before writing the last one or two bytes.
 */
#include "platform/svg/base64.h"

#include <array>

namespace vantrel::svg {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_decode_table() {
    std::array<std::int8_t, 256> table{};
    // Every byte outside the alphabet, '=' included, maps to -1, so the decoder rejects it with
    // one comparison.
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto decode_table = make_decode_table();

constexpr bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One leftover byte gives two characters from its 8 bits plus "=="; two give three characters
    // from 16 bits plus "=" ("f" gives "Zg==", "fo" gives "Zm8=").
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    // This is only a reservation; whitespace and a trailing partial quartet may make the final
    // size differ.
    out.reserve(text.size() / 4 * 3);
    std::uint32_t accumulator = 0;
    int pending = 0; // sextets in the accumulator
    int padding = 0;
    for (char c : text) {
        if (is_space(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = decode_table[static_cast<unsigned char>(c)];
        // Any alphabet character after an '=' rejects the text, so "Zg==Zg==" gives nothing.
        if (v < 0 || padding > 0)
            return std::nullopt;
        accumulator = (accumulator << 6) | static_cast<std::uint32_t>(v);
        if (++pending == 4) {
            out.push_back(static_cast<std::uint8_t>(accumulator >> 16));
            out.push_back(static_cast<std::uint8_t>(accumulator >> 8));
            out.push_back(static_cast<std::uint8_t>(accumulator));
            accumulator = 0;
            pending = 0;
        }
    }
    // A single leftover sextet holds 6 bits, too few for a byte. With padding, sextets and '='
    // together must fill one quartet, so "Zg==" (2 + 2) passes while "Zg=" (2 + 1) and "Zm9v=" (0
    // + 1) fail.
    if (pending == 1 || padding > 2 || (padding > 0 && pending + padding != 4))
        return std::nullopt;
    if (pending == 2) {
        // Two sextets hold 12 bits whose top 8 are the byte; three hold 18 bits with two bytes
        // above 2 unused low bits.
        out.push_back(static_cast<std::uint8_t>(accumulator >> 4));
    } else if (pending == 3) {
        out.push_back(static_cast<std::uint8_t>(accumulator >> 10));
        out.push_back(static_cast<std::uint8_t>(accumulator >> 2));
    }
    return out;
}

} // namespace vantrel::svg
