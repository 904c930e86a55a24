// plt2svg: an HPGL file replayed with a pen into SVG lines.
#include "io/converters.h"
#include "io/loader_support.h"
#include "kernel/base/repeated_lines.h"
#include "platform/svg/xml_writer.h"

#include <cctype>
#include <charconv>
#include <fmt/format.h>
#include <vector>

namespace vantrel::io {
namespace {

// The plotter's upper hard-clip limit in y, in plotter units; y is flipped there.
constexpr std::int64_t clip_y = 10365;

// Pen state in plotter units. index is 0 to 7 for pens 1 to 8, or -1 for any other pen number;
// PenColours::rgb maps -1 to the first colour.
struct Pen {
    std::int64_t x = 0, y = 0;
    bool down = false;
    int index = 0;
};

// Parses the whole of p or throws ConvertError naming the file and the instruction. For "PA10,-5"
// the pieces "10" and "-5" read, but "PA10," gives an empty last piece and throws, as does "1.5".
std::int64_t whole(std::string_view piece, std::string_view p, const std::string& file) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    if (p.empty() || ec != std::errc() || end != p.data() + p.size())
        throw ConvertError(fmt::format("{}: {}: \"{}\" is not a whole number", file, piece, p));
    return v;
}

class Replay {
public:
    Replay(const PenColours& pens, std::ostream& log, std::string file)
        : pens_(pens)
        , warnings_([&log](std::string_view line) { log << line << '\n'; })
        , file_(std::move(file)) {
        // The root element is opened here, so every line written later by to() nests inside it
        // until finish() closes it.
        w_.open("svg");
        w_.attribute("xmlns", "http://www.w3.org/2000/svg");
        w_.attribute("version", "1.2");
        w_.attribute("baseProfile", "tiny");
    }

    // The first two characters, upper-cased, are the mnemonic, and the rest is split on commas.
    // For example, "pa100,200" gives code "PA" and numbers {100, 200}. A piece shorter than two
    // characters gets a short code and ends in the unsupported warning.
    void run(std::string_view piece) {
        std::string code;
        for (std::size_t k = 0; k < std::min<std::size_t>(2, piece.size()); ++k)
            code.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(piece[k]))));
        std::vector<std::int64_t> numbers;
        const std::string_view rest = piece.substr(std::min<std::size_t>(2, piece.size()));
        if (!rest.empty()) {
            std::size_t from = 0;
            for (;;) {
                const std::size_t to = rest.find(',', from);
                numbers.push_back(whole(piece, rest.substr(from, to - from), file_));
                if (to == std::string_view::npos)
                    break;
                from = to + 1;
            }
        }
        if (code == "IN") {
            // P1 and P2 go back to the hard-clip limits, which are fixed here; nothing is drawn.
        } else if (code == "PA") {
            absolute(numbers);
        } else if (code == "PR") {
            // Each delta is added to the pen as it stands after the previous move, so deltas
            // accumulate. From (10,10), "PR5,0,0,5" draws to (15,10) and then to (15,15). An odd
            // last number has no partner and is ignored.
            for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
                to(pen_.x + numbers[i], pen_.y + numbers[i + 1]);
        } else if (code == "PU" || code == "PD") {
            // The pen state is set before the moves, so the points of this same instruction are
            // drawn for PD and only moved to for PU.
            pen_.down = code == "PD";
            absolute(numbers);
        } else if (code == "SP") {
            const bool was_down = pen_.down;
            pen_.down = false;
            // Pens are numbered from 1; any other number draws with the first colour.
            pen_.index = 0;
            if (!numbers.empty())
                pen_.index = numbers[0] >= 1 && numbers[0] <= 8 ? int(numbers[0] - 1) : -1;
            pen_.down = was_down;
        } else {
            // Every unsupported instruction shares the one kind, so repeats of different mnemonics
            // are counted together.
            warnings_.say("Unsupported instruction",
                          fmt::format("Unsupported instruction : {}", piece));
        }
    }

    // Call once, after the last run(). Pending warnings are flushed before the root is closed and
    // the text is taken.
    std::string finish() {
        warnings_.finish();
        w_.close();
        return w_.take();
    }

private:
    void absolute(const std::vector<std::int64_t>& numbers) {
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            to(numbers[i], numbers[i + 1]);
    }

    // Draws only while the pen is down, but always moves the pen. y is mirrored about clip_y, so
    // y=0 becomes 10365 and y=10365 becomes 0.
    void to(std::int64_t x, std::int64_t y) {
        if (pen_.down) {
            const std::uint32_t c = pens_.rgb(pen_.index);
            w_.open("line");
            w_.attribute("x1", std::to_string(pen_.x));
            w_.attribute("y1", std::to_string(clip_y - pen_.y));
            w_.attribute("x2", std::to_string(x));
            w_.attribute("y2", std::to_string(clip_y - y));
            // The colour is packed as 0xRRGGBB, so 0x12ab34 becomes rgb(18,171,52).
            w_.attribute("stroke", fmt::format("rgb({},{},{})", c >> 16, (c >> 8) & 0xff, c & 0xff));
            w_.close();
        }
        pen_.x = x;
        pen_.y = y;
    }

    // Held by reference, so the PenColours must outlive the Replay.
    const PenColours& pens_;
    // One line per instruction would let a file of a million pen changes print 30 MB.
    RepeatedLines warnings_;
    std::string file_;
    Pen pen_;
    svg::XmlWriter w_;
};

} // namespace

// The first pen is always black, and the other seven are 24-bit colours from the seeded generator.
// The same seed gives the same colours.
PenColours::PenColours(std::uint32_t seed) {
    std::mt19937 rng(seed);
    colours_[0] = 0x000000;
    for (int i = 1; i < 8; ++i)
        colours_[i] = rng() & 0xffffff;
}

std::uint32_t PenColours::rgb(int pen) const {
    // Any pen outside 0 to 7, including the -1 from SP, draws in the first colour.
    return pen >= 0 && pen < 8 ? colours_[pen] : colours_[0];
}

std::filesystem::path plt2svg(const std::filesystem::path& path, const PenColours& pens,
                              std::ostream& log, std::optional<std::filesystem::path> output) {
    std::string text;
    try {
        text = read_file_bytes(path);
    } catch (const std::exception& error) {
        throw ConvertError(error.what());
    }
    // Newlines, carriage returns and spaces are all removed before splitting, so "PA 1 0" reads as
    // "PA10".
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ')
            compact.push_back(c);
    Replay replay(pens, log, path.string());
    std::size_t from = 0;
    while (from < compact.size()) {
        std::size_t to = compact.find(';', from);
        if (to == std::string::npos)
            to = compact.size();
        // Empty pieces, such as from ";;" or a trailing ";", are skipped rather than run.
        if (to > from)
            replay.run(std::string_view(compact).substr(from, to - from));
        // After the last piece from passes the end of the text, which ends the loop.
        from = to + 1;
    }
    const auto target = output.value_or(svg_path_for(path));
    write_file_atomically(target, replay.finish());
    return target;
}

} // namespace vantrel::io
