/*
 * Reads an engrave file's command stream back into blocks. EgvTokenizer turns bytes into command
 * tokens and hands each finished token to parse_egv's sink, which steers an EgvPlotter: moves
 * become path steps, or, once a speed code names a raster step, pixels set in the block's
 * EgvRaster. The speed-code letters C, V and G are gathered into one string, which S1 reads when
 * it opens the next block; F or @ closes a compact block. Each finished block goes to the caller's
 * sink, and the last one is sent after all the data, so even empty data yields one block.
 */
#include "devices/laser/egv_reader.h"

#include "devices/laser/laser_speed.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::laser {
namespace {

// Both inputs are at most limit, so their sum cannot overflow before it is capped.
std::int64_t saturated_add(std::int64_t a, std::int64_t b) {
    return std::min(a + b, EgvTokenizer::limit);
}

// The longest speed code a board writes is some 30 letters: "CV" with an eleven-digit value,
// the acceleration, steps, a diagonal and "C", or "V" with two "G" groups.
constexpr std::size_t longest_speed_code = 64;

// The code as a refusal shows it: a code past the longest is cut there.
std::string shown_code(const std::string& code) {
    // add_to_code lets a code grow to at most longest_speed_code + 1 letters, so only a code it
    // has cut gets the ellipsis.
    if (code.size() <= longest_speed_code)
        return "\"" + code + "\"";
    return "\"" + code.substr(0, longest_speed_code) + "\u2026\"";
}

// The position just after `count` occurrences of `byte` from `from`, or nothing.
std::optional<std::size_t> skip(std::string_view data, std::size_t from, char byte, int count) {
    for (std::size_t i = from; i < data.size(); ++i)
        if (data[i] == byte && --count == 0)
            return i + 1;
    return std::nullopt;
}

// Draws one block: vector moves and lines, or raster rows once set to raster mode.
class EgvPlotter {
public:
    // parse_egv builds each plotter at the previous one's position, so positions run on from block
    // to block.
    EgvPlotter(std::int64_t x, std::int64_t y)
        : x_(x)
        , y_(y) {}

    void cut(std::int64_t dx, std::int64_t dy) {
        // A zero move adds no path step, so a command with no distance, such as R or B before S1,
        // leaves the path unchanged.
        if (dx == 0 && dy == 0)
            return;
        // In raster mode only horizontal runs with the laser on set pixels; every other move only
        // changes the position, and no path steps are kept.
        if (block.raster) {
            if (cutting_ && dy == 0)
                set_row(dx);
        } else if (cutting_) {
            block.path.push_back({true, point(x_ + dx, y_ + dy)});
        } else {
            block.path.push_back({false, point(x_ + dx, y_ + dy)});
        }
        // Clamping to ±limit keeps repeated saturated distances from overflowing the position.
        x_ = std::clamp(x_ + dx, -EgvTokenizer::limit, EgvTokenizer::limit);
        y_ = std::clamp(y_ + dy, -EgvTokenizer::limit, EgvTokenizer::limit);
    }
    // The step down is made with the laser off so it draws nothing, then the laser state is
    // restored for the next row; with no step set it moves by zero and does nothing.
    void vstep() {
        bool was = cutting_;
        cutting_ = false;
        cut(0, block.step.value_or(0));
        cutting_ = was;
    }
    void on() {
        // In vector mode a move to the current point starts a subpath, so the next cut draws a
        // line from where the laser came on.
        if (!block.raster)
            block.path.push_back({false, point(x_, y_)});
        cutting_ = true;
    }
    void off() { cutting_ = false; }
    void set_raster() { block.raster = std::make_shared<EgvRaster>(); }

    std::int64_t x() const { return x_; }
    std::int64_t y() const { return y_; }

    EgvBlock block;

private:
    static EgvPoint point(std::int64_t x, std::int64_t y) {
        return {static_cast<double>(x), static_cast<double>(y)};
    }
    // A run sets the columns it passes over, its lower end included and its upper end not,
    // whichever way it goes, so a row swept back and forth sets the same pixels.
    void set_row(std::int64_t dx) {
        // Example: at x 10, B10 sets columns 10 to 19; back at x 20, T10 gives from 10 and to 19,
        // the same pixels.
        std::int64_t from = dx > 0 ? x_ : x_ + dx;
        std::int64_t to = dx > 0 ? x_ + dx - 1 : x_ - 1;
        // The width is checked before the loop, so a huge run is refused at once rather than after
        // setting pixels one by one.
        if (to - from >= EgvRaster::max_extent)
            throw EgvError("a raster row is wider than any bed");
        for (std::int64_t px = from; px <= to; ++px)
            block.raster->set(px, y_, 1);
    }

    std::int64_t x_, y_;
    bool cutting_ = false;
};

} // namespace

// Digits and distance letters only add to the pending token; a capital letter or @ finishes it and
// starts the next, so a token is reported only when the next command arrives. All other bytes are
// skipped.
void EgvTokenizer::feed(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c >= '0' && c <= '9') {
            if (pending_) {
                // Multiplying only while the number is at most limit / 10 keeps number * 10 + 9
                // from overflowing; past that the number sticks at limit.
                pending_->number = std::min((pending_->number > limit / 10)
                                                ? limit
                                                : pending_->number * 10 + (c - '0'),
                                            limit);
                // digits stops at 32 characters, so a long run of digits costs no more memory,
                // while number still saturates.
                if (pending_->digits.size() < 32)
                    pending_->digits += c;
            }
        } else if (c == '|') {
            bar_ = true;
        } else if (c >= 'a' && c <= 'z') {
            if (pending_) {
                // Without a bar, a is 1 through y at 25, and z is 255; after a bar, a is 26
                // through z at 51. Letters before the first command are dropped.
                std::int64_t value = bar_ ? 26 + (c - 'a') : (c == 'z' ? 255 : c - 'a' + 1);
                pending_->distance = saturated_add(pending_->distance, value);
            }
            bar_ = false;
        } else if ((c >= 'A' && c <= 'Z') || c == '@') {
            if (pending_) {
                // Set just before the sink runs, so the sink can read where its token began.
                token_offset_ = pending_offset_;
                sink_(*pending_);
            }
            pending_ = EgvToken{c, 0, 0, {}};
            // fed_ counts the bytes of earlier pieces, so the offset runs from the first byte fed,
            // not from this piece.
            pending_offset_ = fed_ + i;
            bar_ = false;
        }
    }
    fed_ += piece.size();
}

std::size_t egv_header_end(std::string_view data) {
    auto lines = skip(data, 0, '\n', 3);
    if (!lines)
        return 0;
    return skip(data, *lines, '%', 5).value_or(*lines);
}

std::vector<EgvToken> egv_tokens(std::string_view stream) {
    std::vector<EgvToken> tokens;
    EgvTokenizer tokenizer([&](const EgvToken& t) { tokens.push_back(t); });
    tokenizer.feed(stream);
    return tokens;
}

void EgvRaster::set(std::int64_t x, std::int64_t y, std::uint8_t value) {
    // low and high fold the new point into bounds that may not exist yet, taking the point alone
    // on the first set.
    auto low = [](auto a, auto b) { return a ? std::min(*a, b) : b; };
    auto high = [](auto a, auto b) { return a ? std::max(*a, b) : b; };
    std::int64_t nx0 = low(min_x_, x), nx1 = high(max_x_, x);
    std::int64_t ny0 = low(min_y_, y), ny1 = high(max_y_, y);
    // The new bounds are checked before anything is stored, so a refused set leaves the raster and
    // its cached image as they were. Both extents stay below max_extent, so the product cannot
    // overflow.
    if (nx1 - nx0 >= max_extent || ny1 - ny0 >= max_extent ||
        (nx1 - nx0 + 1) * (ny1 - ny0 + 1) > max_pixels)
        throw EgvError("the raster is larger than any bed");
    // Keyed by the tile column and the whole row, so rows 4096 apart never share a tile.
    std::int64_t column = x >= 0 ? x / tile_width : -((-x - 1) / tile_width) - 1;
    auto& tile = tiles_[{column, y}];
    // A new tile starts as 4096 zeros, so the columns it covers that were never set read as unset.
    if (tile.empty())
        tile.assign(tile_width, 0);
    // The column is a floor division, so the index is always 0 to 4095: x = -1 gives column -1 and
    // index 4095, and x = -4096 gives column -1 and index 0.
    tile[static_cast<std::size_t>(x - column * tile_width)] = value;
    // The bounds grow even for a value of 0, which image() draws white.
    min_x_ = nx0, max_x_ = nx1, min_y_ = ny0, max_y_ = ny1;
    // Drops the cached image so the next image() call rebuilds it.
    image_.reset();
}

std::uint8_t EgvRaster::get(std::int64_t x, std::int64_t y) const {
    // Checking the bounds first answers points outside them without a lookup, and it dereferences
    // the bounds only on a raster that is not empty.
    if (empty() || x < *min_x_ || x > *max_x_ || y < *min_y_ || y > *max_y_)
        return 0;
    // This is the same floor division as in set, so both reach the same tile and index.
    std::int64_t column = x >= 0 ? x / tile_width : -((-x - 1) / tile_width) - 1;
    auto it = tiles_.find({column, y});
    if (it == tiles_.end())
        return 0;
    return it->second[static_cast<std::size_t>(x - column * tile_width)];
}

const EgvRaster::Image* EgvRaster::image() const {
    if (empty())
        return nullptr;
    if (!image_) {
        Image image;
        // width() and height() are max minus min, so one is added for the inclusive count: columns
        // 10 to 19 give 10.
        image.width = width() + 1;
        image.height = height() + 1;
        image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 255);
        // Every tile's row lies within the bounds, so row needs no check; a tile can span columns
        // outside the bounds, and the col check skips them.
        for (const auto& [key, tile] : tiles_) {
            std::int64_t row = key.second - *min_y_;
            for (std::int64_t i = 0; i < tile_width; ++i) {
                std::int64_t col = key.first * tile_width + i - *min_x_;
                if (tile[static_cast<std::size_t>(i)] && col >= 0 && col < image.width)
                    image.pixels[static_cast<std::size_t>(row * image.width + col)] = 0;
            }
        }
        image_ = std::move(image);
    }
    return &*image_;
}

bool EgvBlock::has_lines() const {
    return std::any_of(path.begin(), path.end(), [](const EgvPathStep& s) { return s.line; });
}

void parse_egv(std::string_view data, const std::function<void(EgvBlock)>& sink,
               const std::string& board) {
    // Header bytes are never tokenized; the tokenizer's offsets are shifted by header so that they
    // count in the whole data.
    const std::size_t header = egv_header_end(data);
    // The speed code being gathered (its letters come as tokens of their own) and the byte of
    // the data where it starts.
    std::optional<std::string> code;
    std::size_t code_offset = 0;
    // compact holds while a block opened by S1 or a bare S runs; reset holds from F or @ until the
    // next S1; left and top keep the last horizontal and vertical direction for M; harmonic turns
    // each change of horizontal direction into a raster step.
    bool compact = false, left = false, top = false, reset = false, harmonic = false;
    auto plotter = std::make_unique<EgvPlotter>(0, 0);
    // The next plotter takes the current position before the block is moved out, so the new block
    // starts empty where the last one stopped.
    auto next_block = [&] {
        auto next = std::make_unique<EgvPlotter>(plotter->x(), plotter->y());
        sink(std::move(plotter->block));
        plotter = std::move(next);
    };
    // An optional lets add_to_code capture the tokenizer before the tokenizer is built with the
    // sink that calls add_to_code.
    std::optional<EgvTokenizer> tokenizer;
    // Adds to the code; past the longest a board writes it can no longer read, and it stops
    // growing so a stream of letters costs no more than its length.
    auto add_to_code = [&](std::string_view part) {
        if (!code) {
            code.emplace();
            // The offset is taken at the code's first letter: for "IB10CV15" the C is at byte 4.
            code_offset = header + tokenizer->token_offset();
        }
        if (code->size() < longest_speed_code)
            code->append(part.substr(0, longest_speed_code + 1 - code->size()));
    };
    tokenizer.emplace([&](const EgvToken& t) {
        // The number and the distance letters add up: "B1z" gives 1 + 255 = 256.
        std::int64_t d = saturated_add(t.distance, t.number);
        switch (t.command) {
        case 'B':
            plotter->cut(d, 0);
            // In a raster block, turning from leftward to rightward steps down one row before the
            // sweep goes on; T does the same for the opposite turn.
            if (harmonic && left)
                plotter->vstep();
            left = false;
            break;
        case 'T':
            plotter->cut(-d, 0);
            if (harmonic && !left)
                plotter->vstep();
            left = true;
            break;
        case 'R':
            plotter->cut(0, d);
            top = false;
            break;
        case 'L':
            plotter->cut(0, -d);
            top = true;
            break;
        case 'M':
            // A diagonal goes the way the last B or T and the last R or L went, by the same
            // distance on both axes.
            plotter->cut(left ? -d : d, top ? -d : d);
            break;
        case 'D':
            plotter->on();
            break;
        case 'U':
            plotter->off();
            break;
        case 'S':
            // S1 closes the running block and opens one that takes the code gathered since the
            // last F or @; with no code, the new block gets speed 30 and step 0.
            if (t.number == 1) {
                reset = false;
                compact = true;
                next_block();
                double speed = 30.0;
                std::int64_t step = 0;
                if (code) {
                    auto parsed =
                        LaserSpeed::from_code(*code, std::nullopt, SpeedOptions{.board = board});
                    if (!parsed || !std::isfinite(parsed->speed))
                        throw EgvError(
                            fmt::format("the speed code {} at byte {} does not read as a speed",
                                        shown_code(*code), code_offset));
                    speed = parsed->speed;
                    step = parsed->raster_step.first;
                }
                plotter->block.speed = speed;
                plotter->block.step = step;
                // A non-zero step makes the block a raster block: from here its horizontal runs
                // set pixels and its turns step down.
                if (step != 0) {
                    harmonic = true;
                    plotter->set_raster();
                }
            } else if (!compact && !reset) {
                // A bare S here only marks the stream compact, so a later F or @ still closes a
                // block.
                compact = true;
            }
            break;
        case 'N':
            compact = false;
            break;
        case 'F':
        case '@':
            // reset stays set until the next S1, so a bare S after F or @ opens nothing.
            reset = true;
            code.reset();
            if (compact) {
                // Closing a compact block also ends the raster stepping for the block that
                // follows.
                compact = harmonic = false;
                next_block();
            }
            break;
        case 'C':
            add_to_code("C");
            break;
        case 'V':
            add_to_code("V" + t.digits);
            break;
        case 'G': {
            std::string digits = t.digits;
            // G values are padded to three digits: G2 becomes G002.
            while (digits.size() < 3)
                digits.insert(digits.begin(), '0');
            add_to_code("G" + digits);
            break;
        }
        default:
            break;
        }
    });
    // Pieces of the size a reader of a long file would take.
    std::string_view stream = data.substr(header);
    // The tokenizer carries its state and offsets from piece to piece, so where the pieces split
    // changes no token.
    for (std::size_t at = 0; at < stream.size(); at += 1024)
        tokenizer->feed(stream.substr(at, 1024));
    // The last block is sent once the data ends, even if nothing was drawn in it.
    sink(std::move(plotter->block));
}

std::vector<EgvBlock> parse_egv(std::string_view data, const std::string& board) {
    std::vector<EgvBlock> blocks;
    parse_egv(data, [&](EgvBlock b) { blocks.push_back(std::move(b)); }, board);
    return blocks;
}

} // namespace vantrel::laser
