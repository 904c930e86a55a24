#pragma once
// viewBox and preserveAspectRatio (SVG 1.1 section 7.8, the algorithm of SVG 2 section 8.2):
// the matrix that maps the viewBox onto a viewport.
#include "platform/geom/matrix.h"

#include <optional>
#include <string_view>

namespace vantrel::geom {

struct ViewBox {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    // "min-x min-y width height", commas and/or whitespace. Nothing when the text does not
    // read or width or height is negative; a zero size reads but disables rendering.
    static std::optional<ViewBox> parse(std::string_view text);
    constexpr bool operator==(const ViewBox&) const = default;
};

enum class Align {
    None,
    XMinYMin,
    XMidYMin,
    XMaxYMin,
    XMinYMid,
    XMidYMid,
    XMaxYMid,
    XMinYMax,
    XMidYMax,
    XMaxYMax
};
enum class MeetOrSlice { Meet, Slice };

struct PreserveAspectRatio {
    Align align = Align::XMidYMid;
    MeetOrSlice meet_or_slice = MeetOrSlice::Meet;
    bool defer = false;
    // "[defer] <align> [meet|slice]", read case-insensitively ("xMidyMid" too).
    static std::optional<PreserveAspectRatio> parse(std::string_view text);
    constexpr bool operator==(const PreserveAspectRatio&) const = default;
};

struct Viewport {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// The matrix taking viewBox coordinates to viewport coordinates; nothing when the viewBox has
// a zero width or height (SVG then renders nothing).
std::optional<Matrix> viewbox_transform(const ViewBox& box, const Viewport& viewport,
                                        const PreserveAspectRatio& aspect = {});

} // namespace vantrel::geom
