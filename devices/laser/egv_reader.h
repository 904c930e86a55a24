#pragma once
// Reading back an engrave file: a LHYMICRO-GL command stream behind a short text header,
// turned into blocks of vector moves and raster rows, each with the speed its code names.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::laser {

// A stream that cannot be read back within bounds (a raster too large to hold).
class EgvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EgvToken {
    char command = 0;
    std::int64_t distance = 0; // the sum of the distance letters
    std::int64_t number = 0;
    std::string digits; // the number as written, leading zeros kept
    bool operator==(const EgvToken&) const = default;
};

// Tokens from pieces of a stream: the state carries over from one piece to the next.
class EgvTokenizer {
public:
    explicit EgvTokenizer(std::function<void(const EgvToken&)> sink)
        : sink_(std::move(sink)) {}
    void feed(std::string_view piece);
    // A command still pending at the end of the data is not reported: it has no end marker.

    // While the sink runs: where the token it was given starts, counted from the first byte
    // fed.
    std::size_t token_offset() const { return token_offset_; }

    // Numbers and distances stop growing here rather than overflowing.
    static constexpr std::int64_t limit = 1'000'000'000'000;

private:
    std::function<void(const EgvToken&)> sink_;
    std::optional<EgvToken> pending_;
    bool bar_ = false; // "|": the next distance letter counts 26 on
    std::size_t fed_ = 0;
    std::size_t pending_offset_ = 0;
    std::size_t token_offset_ = 0;
};

// Where the command stream starts: after the third newline and then the fifth "%"; each of
// the two skips gives up at the end of the data and leaves the position where it began.
std::size_t egv_header_end(std::string_view data);
std::vector<EgvToken> egv_tokens(std::string_view stream);

// A sparse bitmap of raster rows, in tiles of 4096 values along x.
class EgvRaster {
public:
    static constexpr std::int64_t tile_width = 4096;
    // The largest extent either way, in steps (1/1000 inch): twice a large bed.
    static constexpr std::int64_t max_extent = 2 * 1000 * 60;
    static constexpr std::int64_t max_pixels = std::int64_t{1} << 28;

    void set(std::int64_t x, std::int64_t y, std::uint8_t value);
    std::uint8_t get(std::int64_t x, std::int64_t y) const;
    bool empty() const { return !min_x_; }
    std::int64_t min_x() const { return min_x_.value_or(0); }
    std::int64_t min_y() const { return min_y_.value_or(0); }
    std::int64_t width() const { return empty() ? 0 : *max_x_ - *min_x_; }
    std::int64_t height() const { return empty() ? 0 : *max_y_ - *min_y_; }

    struct Image {
        std::int64_t width = 0, height = 0;
        std::vector<std::uint8_t> pixels; // 0 black where set, 255 white elsewhere
    };
    // Nothing when no pixel was set; built once until the next write.
    const Image* image() const;

private:
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint8_t>> tiles_;
    std::optional<std::int64_t> min_x_, min_y_, max_x_, max_y_;
    mutable std::optional<Image> image_;
};

struct EgvPoint {
    double x = 0, y = 0;
    bool operator==(const EgvPoint&) const = default;
};
// A move (a new subpath) or a line to a point.
struct EgvPathStep {
    bool line = false;
    EgvPoint to;
    bool operator==(const EgvPathStep&) const = default;
};

struct EgvBlock {
    std::vector<EgvPathStep> path;
    std::shared_ptr<EgvRaster> raster; // set once the block is a raster block
    std::optional<double> speed;       // mm/s
    std::optional<std::int64_t> step;
    // Whether the path draws anything.
    bool has_lines() const;
};

// The blocks of a whole stream (header included), for a board such as "M2".
// Throws EgvError for a raster past the bounds, and for a speed code that does not read as a
// speed (named with its byte offset in the data): its block would run at a speed nobody set.
void parse_egv(std::string_view data, const std::function<void(EgvBlock)>& sink,
               const std::string& board = "M2");
std::vector<EgvBlock> parse_egv(std::string_view data, const std::string& board = "M2");

} // namespace vantrel::laser
