// PNG writing of our own over zlib: OpenCV's writer knows neither palettes nor resolution.
#include "platform/image/codec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <zlib.h>

namespace vantrel::image {

namespace {

// Writes v big-endian, most significant byte first, as every PNG integer field is stored; 13 gives
// the bytes 00 00 00 0D.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// A chunk is its data length, the four-byte type, the data, then a CRC-32 over type and data but
// not the length; start marks where the type begins, so the CRC covers exactly length + 4 bytes.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
               std::size_t length) {
    put_u32(out, static_cast<std::uint32_t>(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(length + 4));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& data) {
    put_chunk(out, type, data.data(), data.size());
}

// The Paeth predictor returns whichever of left (a), above (b) or upper-left (c) is closest to a +
// b - c, with ties going to a, then b; a = 10, b = 20, c = 15 gives p = 15 with distances 5, 5 and
// 0, so c is returned.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// One scanline with the filter that gives the smallest sum of absolute differences, the usual
// heuristic for photographs; `previous` is the unfiltered line above (zeros for the first).
void put_filtered_line(std::vector<std::uint8_t>& out, const std::uint8_t* line,
                       const std::uint8_t* previous, std::size_t length, int bpp,
                       std::vector<std::uint8_t>& scratch) {
    // Each of the five candidate filterings (none, sub, up, average, Paeth) gets its own slot of
    // length bytes, so the winner is copied out without being computed again.
    scratch.resize(5 * length);
    long best_sum = -1;
    int best = 0;
    for (int filter = 0; filter < 5; ++filter) {
        std::uint8_t* f = scratch.data() + filter * length;
        long sum = 0;
        for (std::size_t i = 0; i < length; ++i) {
            // Bytes left of the first pixel (i < bpp) count as zero, as does the whole line above
            // the first row, which the caller passes as zeros.
            const int a = i >= static_cast<std::size_t>(bpp) ? line[i - bpp] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<std::size_t>(bpp) ? previous[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // The average of left and above is rounded down by integer division, as the
                // average filter defines it.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = paeth(a, b, c);
                break;
            }
            // The cast wraps the difference modulo 256, matching a decoder that adds the
            // prediction back modulo 256.
            f[i] = static_cast<std::uint8_t>(line[i] - predicted);
            // Each byte is scored as a signed difference, so 250 counts as 6, the same as 6
            // itself; the filter with the smallest total wins.
            sum += f[i] < 128 ? f[i] : 256 - f[i];
        }
        // The strict comparison keeps the lower-numbered filter on a tie, so filter 0 wins when
        // all sums are equal.
        if (best_sum < 0 || sum < best_sum) {
            best_sum = sum;
            best = filter;
        }
    }
    out.push_back(static_cast<std::uint8_t>(best));
    out.insert(out.end(), scratch.data() + best * length, scratch.data() + (best + 1) * length);
}

std::vector<std::uint8_t> filtered_scanlines(const Image& image) {
    const int width = image.width(), height = image.height();
    std::vector<std::uint8_t> out;
    // One-bit images pack eight pixels per byte, the leftmost pixel in the most significant bit,
    // and any nonzero sample becomes 1. A width of 10 gives 2 bytes per line, with the last 6 bits
    // zero. These lines always use filter 0.
    if (image.mode() == Mode::one_bit) {
        const std::size_t length = (static_cast<std::size_t>(width) + 7) / 8;
        out.reserve((length + 1) * height);
        for (int y = 0; y < height; ++y) {
            out.push_back(0);
            const std::uint8_t* p = image.row(y);
            for (std::size_t byte = 0; byte < length; ++byte) {
                std::uint8_t packed = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const std::size_t x = byte * 8 + bit;
                    if (x < static_cast<std::size_t>(width) && p[x] != 0)
                        packed |= static_cast<std::uint8_t>(0x80 >> bit);
                }
                out.push_back(packed);
            }
        }
        return out;
    }
    // The other modes store one byte per band, so bpp is also the distance to the left neighbour
    // for the filters; a row is read as width * bands contiguous bytes.
    const int bpp = image.bands();
    const std::size_t length = static_cast<std::size_t>(width) * bpp;
    out.reserve((length + 1) * height);
    // Used as the line above row 0, so the up, average and Paeth filters see zeros there.
    const std::vector<std::uint8_t> zeros(length, 0);
    std::vector<std::uint8_t> scratch;
    for (int y = 0; y < height; ++y) {
        if (image.mode() == Mode::palette) {
            // Filters do not help indices; none is the usual choice.
            out.push_back(0);
            out.insert(out.end(), image.row(y), image.row(y) + length);
        } else {
            // previous is the unfiltered row above, read straight from the image, because
            // prediction works on original bytes, not on filtered output.
            put_filtered_line(out, image.row(y), y > 0 ? image.row(y - 1) : zeros.data(), length,
                              bpp, scratch);
        }
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> encode_png(const Image& image) {
    if (image.empty())
        throw ImageError("Cannot write an empty image as PNG");
    // The eight-byte PNG signature; only the first 8 bytes of the literal are copied, which leaves
    // out its terminating NUL.
    std::vector<std::uint8_t> out(std::begin("\x89PNG\r\n\x1a\n"),
                                  std::begin("\x89PNG\r\n\x1a\n") + 8);

    // The default is grey at 8 bits. Colour types 2, 3 and 6 are truecolour, indexed, and
    // truecolour with alpha. One-bit images stay colour type 0 with bit depth 1.
    std::uint8_t bit_depth = 8, colour_type = 0;
    switch (image.mode()) {
    case Mode::one_bit:
        bit_depth = 1;
        break;
    case Mode::grey:
        break;
    case Mode::palette:
        colour_type = 3;
        break;
    case Mode::rgb:
        colour_type = 2;
        break;
    case Mode::rgba:
        colour_type = 6;
        break;
    }
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(image.width()));
    put_u32(header, static_cast<std::uint32_t>(image.height()));
    // Compression, filter and interlace methods are all 0: deflate, adaptive filtering, no
    // interlacing.
    header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});
    put_chunk(out, "IHDR", header);

    if (image.mode() == Mode::palette) {
        std::vector<std::uint8_t> colours, alphas;
        for (const PaletteEntry& entry : image.palette()) {
            colours.insert(colours.end(), {entry.r, entry.g, entry.b});
            alphas.push_back(entry.a);
        }
        // Trailing opaque entries are dropped, since PNG treats palette entries past the end of
        // tRNS as fully opaque; an all-opaque palette writes no tRNS at all.
        while (!alphas.empty() && alphas.back() == 255)
            alphas.pop_back();
        // PLTE must come before tRNS and before any IDAT, which this order keeps.
        put_chunk(out, "PLTE", colours);
        if (!alphas.empty())
            put_chunk(out, "tRNS", alphas);
    }
    // pHYs is written only when both resolutions are positive. Dots per inch become pixels per
    // metre, so 300 dpi gives round(300 / 0.0254) = 11811.
    if (const auto& dpi = image.dpi(); dpi && dpi->x > 0 && dpi->y > 0) {
        std::vector<std::uint8_t> physical;
        put_u32(physical, static_cast<std::uint32_t>(std::nearbyint(dpi->x / 0.0254)));
        put_u32(physical, static_cast<std::uint32_t>(std::nearbyint(dpi->y / 0.0254)));
        physical.push_back(1); // unit: metre
        put_chunk(out, "pHYs", physical);
    }

    const std::vector<std::uint8_t> raw = filtered_scanlines(image);
    // compressBound gives the worst-case output size for the buffer; compress2 then replaces
    // packed_size with the real length, at level 6.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        throw ImageError("Cannot compress the image data");
    // The zlib stream is split into IDAT chunks of at most 1 MiB. A decoder joins consecutive
    // IDATs, so the split does not change the pixels.
    constexpr std::size_t chunk_limit = 1u << 20;
    for (std::size_t pos = 0; pos < packed_size; pos += chunk_limit)
        put_chunk(out, "IDAT", packed.data() + pos,
                  std::min<std::size_t>(chunk_limit, packed_size - pos));
    // IEND closes the file with no data; its CRC covers the type alone.
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace vantrel::image
