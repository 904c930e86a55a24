/*
 * Decodes PNG, JPEG and BMP bytes into an Image, and writes PNG files. decode_image picks the
 * format from the leading bytes and reads that format's header itself. This refuses oversized
 * pictures before decoding and collects the resolution, plus, for PNG, the bit depth, colour type
 * and palette. The whole buffer then goes to the codecs() decoder. from_decoded maps the decoded
 * channel count and the PNG header facts to an Image mode, turning palette pictures back into
 * indices. load_image reads a file whole into memory; save_png writes through a side file.
 */
#include "platform/image/codec.h"

#include "platform/image/codecs_module.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantrel::image {

namespace {

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Converts per-metre counts to per-inch. For example, 3780 pixels per metre * 0.0254 = 96.012 dpi.
constexpr double metres_per_inch = 0.0254;

// Big-endian, as PNG and JPEG store their integers; BMP fields go through read_le32 instead.
std::uint32_t read_u32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
std::uint16_t read_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

[[noreturn]] void fail(std::string_view name, std::string_view reason) {
    throw ImageError("Cannot read image \"" + std::string(name) + "\": " + std::string(reason));
}

bool is_png(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && std::equal(bytes.begin(), bytes.begin() + 8, png_signature);
}
bool is_jpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}
bool is_bmp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::int32_t read_le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                                     (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
}

void check_size(std::string_view name, std::uint64_t width, std::uint64_t height,
                std::uint64_t cap) {
    // The product is taken in 64 bits, so two 32-bit PNG dimensions cannot overflow it. 16384 x
    // 16384 = 2^28 exactly passes; 16385 x 16384 is refused.
    if (width == 0 || height == 0)
        fail(name, "the header gives no size");
    if (width * height > cap)
        fail(name, "the picture is too large");
}

// The frame size of the first start-of-frame segment, checked before anything is decoded.
void check_jpeg_size(std::span<const std::uint8_t> bytes, std::string_view name,
                     std::uint64_t cap) {
    // Starts after the two-byte start-of-image marker. Each segment's length counts its own two
    // length bytes but not the marker, hence the step of 2 + length.
    std::size_t pos = 2;
    while (pos + 4 <= bytes.size()) {
        if (bytes[pos] != 0xff)
            fail(name, "the JPEG data is corrupt");
        const std::uint8_t marker = bytes[pos + 1];
        // A 0xff 0xff pair is fill; advancing one byte puts the next 0xff in the marker position.
        if (marker == 0xff) {
            ++pos;
            continue;
        }
        const std::size_t length = read_u16(&bytes[pos + 2]);
        // C0 to CF are start-of-frame markers, except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning).
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 &&
                           marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || pos + 9 > bytes.size())
                fail(name, "the file is cut short");
            // The frame header holds the sample precision at pos+4, the height at pos+5 and the
            // width at pos+7; check_size takes the width first.
            check_size(name, read_u16(&bytes[pos + 7]), read_u16(&bytes[pos + 5]), cap);
            return;
        }
        // A scan or end-of-image marker means no frame header came before the data, and a length
        // below 2 cannot be stepped over; both end in the failure below.
        if (marker == 0xd9 || marker == 0xda || length < 2)
            break;
        pos += 2 + length;
    }
    fail(name, "the JPEG has no frame header");
}

// The BMP's declared size (a negative height is a top-down picture) and its resolution.
std::optional<Dpi> read_bmp_header(std::span<const std::uint8_t> bytes, std::string_view name,
                                   std::uint64_t cap) {
    // 26 bytes cover the 14-byte file header plus the header-size field and the width and height
    // that follow it.
    if (bytes.size() < 26)
        fail(name, "the file is cut short");
    const std::uint32_t header_size = static_cast<std::uint32_t>(read_le32(&bytes[14]));
    if (header_size < 40) { // the old OS/2 header: 16-bit sizes, no resolution
        check_size(name, bytes[18] | (bytes[19] << 8), bytes[20] | (bytes[21] << 8), cap);
        return std::nullopt;
    }
    // Widened to 64 bits so that std::abs of the most negative 32-bit value stays representable.
    const std::int64_t width = read_le32(&bytes[18]), height = read_le32(&bytes[22]);
    check_size(name, static_cast<std::uint64_t>(std::abs(width)),
               static_cast<std::uint64_t>(std::abs(height)), cap);
    if (bytes.size() < 46)
        return std::nullopt;
    // Horizontal and vertical pixels per metre. Zero or negative values mean no usable resolution
    // rather than an error.
    const std::int32_t x = read_le32(&bytes[38]), y = read_le32(&bytes[42]);
    if (x <= 0 || y <= 0)
        return std::nullopt;
    return Dpi{x * metres_per_inch, y * metres_per_inch};
}

// What the PNG's header chunks say; the pixels themselves are OpenCV's business.
struct PngHeader {
    std::uint8_t bit_depth = 0;
    std::uint8_t colour_type = 0;
    Palette palette;
    std::optional<Dpi> dpi;
};

// Walks chunks laid out as 4-byte length, 4-byte type, data and 4-byte CRC, which is why each step
// is 12 + length. The CRC is skipped unread.
PngHeader read_png_header(std::span<const std::uint8_t> bytes, std::string_view name,
                          std::uint64_t cap) {
    PngHeader header;
    std::size_t pos = 8;
    bool seen_header = false;
    std::span<const std::uint8_t> transparency;
    while (pos + 8 <= bytes.size()) {
        const std::uint32_t length = read_u32(&bytes[pos]);
        const std::string_view type(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
        // Written as a subtraction so that a huge length cannot wrap pos + 8 + length; the loop
        // condition already guarantees pos + 8 <= size.
        if (length > bytes.size() - pos - 8)
            fail(name, "the file is cut short");
        const std::uint8_t* data = &bytes[pos + 8];
        if (!seen_header) {
            // IHDR must come first with 13 bytes: width, height, then bit depth at byte 8 and
            // colour type at byte 9.
            if (type != "IHDR" || length != 13)
                fail(name, "the PNG header is damaged");
            check_size(name, read_u32(data), read_u32(data + 4), cap);
            header.bit_depth = data[8];
            header.colour_type = data[9];
            seen_header = true;
        } else if (type == "PLTE") {
            // At most 256 entries of three bytes. Each entry starts opaque until tRNS says
            // otherwise.
            if (length % 3 != 0 || length > 768)
                fail(name, "the PNG palette is damaged");
            for (std::uint32_t i = 0; i < length; i += 3)
                header.palette.push_back({data[i], data[i + 1], data[i + 2], 255});
        } else if (type == "tRNS") {
            // Held until the loop ends and then applied only to colour type 3. Bytes past the
            // palette's end are ignored, and entries it does not reach keep 255.
            transparency = {data, length};
        } else if (type == "pHYs" && length == 9 && data[8] == 1) {
            const std::uint32_t x = read_u32(data), y = read_u32(data + 4);
            if (x > 0 && y > 0)
                header.dpi = Dpi{x * metres_per_inch, y * metres_per_inch};
        } else if (type == "IDAT" || type == "IEND") {
            // Header chunks precede the pixel data, so nothing after the first IDAT is needed.
            break;
        }
        pos += 12 + std::size_t{length};
    }
    if (!seen_header)
        fail(name, "the PNG header is missing");
    if (header.colour_type == 3)
        for (std::size_t i = 0; i < transparency.size() && i < header.palette.size(); ++i)
            header.palette[i].a = transparency[i];
    return header;
}

std::optional<Dpi> read_jfif_density(std::span<const std::uint8_t> bytes) {
    // SOI, then an APP0 segment: FF E0, length, "JFIF\0", version, units, x and y density.
    if (bytes.size() < 18 || bytes[2] != 0xff || bytes[3] != 0xe0 ||
        std::string_view(reinterpret_cast<const char*>(&bytes[6]), 5) !=
            std::string_view("JFIF\0", 5))
        return std::nullopt;
    // The units byte at 13 is followed by the big-endian densities at 14 and 16. Unit 1 is dots
    // per inch, unit 2 dots per centimetre (118 per cm gives 299.72 dpi), and 0 is an aspect ratio
    // only.
    const int units = bytes[13];
    const double x = read_u16(&bytes[14]), y = read_u16(&bytes[16]);
    if (x <= 0 || y <= 0)
        return std::nullopt;
    if (units == 1)
        return Dpi{x, y};
    if (units == 2)
        return Dpi{x * 2.54, y * 2.54};
    return std::nullopt;
}

cv::Mat decode_with_opencv(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        fail(name, "the file is too large");
    cv::Mat decoded;
    switch (codecs().decode(bytes.data(), bytes.size(), decoded)) {
    case CodecStatus::ok:
        break;
    case CodecStatus::too_large:
        fail(name, "the picture is too large");
    default:
        fail(name, "the picture data is corrupt or cut short");
    }
    // Scaling by 1/257 maps 65535 to 255 and 257 to 1, so full range maps to full range.
    if (decoded.depth() == CV_16U)
        decoded.convertTo(decoded, CV_8U, 1.0 / 257.0);
    else if (decoded.depth() != CV_8U)
        fail(name, "the picture has a sample format this program does not read");
    return decoded;
}

// OpenCV expands palette pixels to colours; the palette's own indices come back through
// the colours. Returns nothing when a colour is not in the palette.
std::optional<cv::Mat> palette_indices(const cv::Mat& rgba, const Palette& palette) {
    // Packs RGBA into one key. The palette is walked from last to first so that a colour listed
    // twice keeps its lowest index.
    auto key = [](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a;
    };
    std::unordered_map<std::uint32_t, std::uint8_t> index_of;
    for (std::size_t i = palette.size(); i-- > 0;)
        index_of[key(palette[i].r, palette[i].g, palette[i].b, palette[i].a)] =
            static_cast<std::uint8_t>(i);
    cv::Mat indices(rgba.rows, rgba.cols, CV_8UC1);
    for (int y = 0; y < rgba.rows; ++y) {
        const std::uint8_t* p = rgba.ptr<std::uint8_t>(y);
        std::uint8_t* out = indices.ptr<std::uint8_t>(y);
        // Steps four bytes per pixel, so the caller must pass a four-channel picture.
        for (int x = 0; x < rgba.cols; ++x, p += 4) {
            const auto found = index_of.find(key(p[0], p[1], p[2], p[3]));
            // One colour outside the palette abandons the index image, and the caller falls back
            // to plain colours.
            if (found == index_of.end())
                return std::nullopt;
            out[x] = found->second;
        }
    }
    return indices;
}

// OpenCV returns BGR(A) channel order, hence the swaps to RGB(A). One-bit mode is chosen only for
// a PNG of grey colour type at depth 1; other one-channel pictures become grey.
Image from_decoded(cv::Mat decoded, const PngHeader* png) {
    switch (decoded.channels()) {
    case 1: {
        const bool one_bit = png && png->colour_type == 0 && png->bit_depth == 1;
        return Image::from_pixels(decoded, one_bit ? Mode::one_bit : Mode::grey);
    }
    case 2: {
        cv::Mat rgba;
        // Grey plus alpha has no mode of its own. The grey channel is spread to RGB, and the
        // original alpha is copied into channel 3.
        cv::cvtColor(decoded, rgba, cv::COLOR_GRAY2RGBA);
        cv::Mat alpha;
        cv::extractChannel(decoded, alpha, 1);
        cv::insertChannel(alpha, rgba, 3);
        return Image::from_pixels(rgba, Mode::rgba);
    }
    case 3:
    case 4: {
        const bool alpha = decoded.channels() == 4;
        cv::Mat colours;
        cv::cvtColor(decoded, colours, alpha ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGB);
        if (png && png->colour_type == 3 && !png->palette.empty()) {
            cv::Mat rgba = colours;
            // Palette keys include alpha, so a three-channel picture is given alpha 255 to match
            // entries that tRNS left opaque.
            if (!alpha)
                cv::cvtColor(colours, rgba, cv::COLOR_RGB2RGBA);
            if (auto indices = palette_indices(rgba, png->palette))
                return Image::from_pixels(*indices, Mode::palette, png->palette);
        }
        return Image::from_pixels(colours, alpha ? Mode::rgba : Mode::rgb);
    }
    default:
        throw ImageError("unexpected band count");
    }
}

} // namespace

Image decode_image(std::span<const std::uint8_t> bytes, std::string_view name,
                   std::uint64_t pixel_cap) {
    if (bytes.empty())
        fail(name, "the file is empty");
    std::optional<PngHeader> png;
    std::optional<Dpi> dpi;
    if (is_png(bytes)) {
        png = read_png_header(bytes, name, pixel_cap);
        dpi = png->dpi;
    } else if (is_jpeg(bytes)) {
        check_jpeg_size(bytes, name, pixel_cap);
        dpi = read_jfif_density(bytes);
    } else if (is_bmp(bytes)) {
        dpi = read_bmp_header(bytes, name, pixel_cap);
    } else {
        fail(name, "it is not a PNG, JPEG or BMP picture");
    }
    // For JPEG and BMP the pointer is null, so no PNG rule applies in from_decoded.
    Image image = from_decoded(decode_with_opencv(bytes, name), png ? &*png : nullptr);
    image.set_dpi(dpi);
    return image;
}

Image load_image(const std::filesystem::path& path) {
    const std::string name = path.string();
    std::error_code error;
    // Passing an error_code keeps these queries from throwing; a failed query reads as false.
    if (!std::filesystem::exists(path, error))
        fail(name, "no such file");
    if (std::filesystem::is_directory(path, error))
        fail(name, "it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(name, "the file cannot be opened");
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    // Only a read error counts as failure here.
    if (in.bad())
        fail(name, "the file cannot be read");
    return decode_image(bytes, name);
}

void save_png(const Image& image, const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = encode_png(image);
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        // The stream is closed before renaming so that all buffered data is written. Any failed
        // step, including the rename, falls through to the cleanup below.
        if (out && out.flush()) {
            out.close();
            std::error_code error;
            std::filesystem::rename(partial, path, error);
            if (!error)
                return;
        }
    }
    std::error_code ignored;
    // Removal errors are ignored so that the exception thrown is always the write failure.
    std::filesystem::remove(partial, ignored);
    throw ImageError("Cannot write image \"" + path.string() + "\"");
}

} // namespace vantrel::image
