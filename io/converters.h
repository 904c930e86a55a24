#pragma once
// Two stand-alone converters that write a new SVG file from a DXF drawing or an HPGL file. No
// loader or command of the program calls them; the vantrel-convert program does.
//
// Both write through a temporary file beside the target and rename it at the end, so a failed
// conversion never leaves half an SVG; both throw ConvertError naming the file and the reason.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel::io {

class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A frame name the drawing does not hold: a usage error, with the names it does hold.
class UnknownFrame : public ConvertError {
public:
    UnknownFrame(const std::string& message, std::vector<std::string> names)
        : ConvertError(message)
        , names_(std::move(names)) {}
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

// The input's file name with its extension replaced by ".svg", in the input's folder.
std::filesystem::path svg_path_for(const std::filesystem::path& input);

// Lines, circles, arcs, polylines and texts of the drawing's model space into a size x size
// SVG. Without a frame name: everything off the layer "svgframe", in a box that holds the
// origin, with a 5 % margin. With one: what lies inside the LWPOLYLINE frame next to the
// TEXT of that name on "svgframe" (a name with no such text is UnknownFrame naming it).
// Progress lines go to `log`. Returns the path written.
std::filesystem::path dxf2svg(const std::filesystem::path& path, const std::string& frame_name,
                              int size, std::ostream& log,
                              std::optional<std::filesystem::path> output = std::nullopt);

// Pen colours for plt2svg: pen 1 black, pens 2 to 8 drawn at random once (per program run).
class PenColours {
public:
    explicit PenColours(std::uint32_t seed);
    // 0-based pen index; outside 0..7 gives pen 1.
    std::uint32_t rgb(int pen) const;

private:
    std::uint32_t colours_[8];
};

// Replays IN, PA, PR, PU, PD and SP with a fresh pen (at 0, 0, up, pen 1) into SVG lines of the
// "tiny" profile, y flipped at 10365. Other instructions are reported to `log`.
std::filesystem::path plt2svg(const std::filesystem::path& path, const PenColours& pens,
                              std::ostream& log,
                              std::optional<std::filesystem::path> output = std::nullopt);

} // namespace vantrel::io
