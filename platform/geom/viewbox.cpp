/*
 * Parses the viewBox and preserveAspectRatio attribute texts, and computes the matrix that fits a
 * box into a viewport. Each parser returns nothing on any text it cannot read to the end.
 * viewbox_transform takes both results plus a Viewport. It computes a scale for each axis, makes
 * the two scales equal when an alignment is set, then shifts the box by the alignment's column and
 * row.
 */
#include "platform/geom/viewbox.h"

#include "platform/geom/ascii_case.h"
#include "platform/geom/number_format.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vantrel::geom {

// Reads exactly four numbers, with an optional comma between each pair. Leftover text such as a
// fifth number rejects the whole value.
std::optional<ViewBox> ViewBox::parse(std::string_view text) {
    std::size_t pos = 0;
    skip_space(text, pos);
    double v[4];
    for (int i = 0; i < 4; ++i) {
        if (!scan_number(text, pos, v[i]))
            return std::nullopt;
        if (i < 3)
            skip_comma_space(text, pos);
    }
    skip_space(text, pos);
    // A zero width or height passes here; viewbox_transform is the step that refuses it.
    if (pos != text.size() || v[2] < 0 || v[3] < 0)
        return std::nullopt;
    return ViewBox{v[0], v[1], v[2], v[3]};
}

// Splits the text on SVG whitespace and lowercases each word. The words must then be an optional
// "defer", exactly one alignment name, and an optional meet or slice, with nothing after.
std::optional<PreserveAspectRatio> PreserveAspectRatio::parse(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_svg_space(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += ascii_lower(c);
        }
    }
    if (!word.empty())
        words.push_back(word);
    PreserveAspectRatio r;
    std::size_t i = 0;
    if (i < words.size() && words[i] == "defer") {
        r.defer = true;
        ++i;
    }
    if (i >= words.size())
        return std::nullopt;
    // Each name's position must match its Align enumerator, because the index becomes the enum
    // value. For example, "xmidymid" at index 5 becomes Align::XMidYMid.
    static constexpr std::string_view names[] = {"none",     "xminymin", "xmidymin", "xmaxymin",
                                                 "xminymid", "xmidymid", "xmaxymid", "xminymax",
                                                 "xmidymax", "xmaxymax"};
    const auto* it = std::find(std::begin(names), std::end(names), words[i]);
    if (it == std::end(names))
        return std::nullopt;
    r.align = static_cast<Align>(it - std::begin(names));
    ++i;
    if (i < words.size()) {
        if (words[i] == "meet")
            r.meet_or_slice = MeetOrSlice::Meet;
        else if (words[i] == "slice")
            r.meet_or_slice = MeetOrSlice::Slice;
        else
            return std::nullopt;
        ++i;
    }
    if (i != words.size())
        return std::nullopt;
    return r;
}

std::optional<Matrix> viewbox_transform(const ViewBox& box, const Viewport& vp,
                                        const PreserveAspectRatio& aspect) {
    // Written as !(x > 0) so that a NaN size is refused as well as zero and negative ones.
    if (!(box.width > 0.0) || !(box.height > 0.0))
        return std::nullopt;
    double sx = vp.width / box.width;
    double sy = vp.height / box.height;
    if (aspect.align != Align::None) {
        // Example: a 100 x 50 box into 200 x 200 gives sx 2 and sy 4. Meet takes 2, so the whole
        // box shows; slice takes 4, so the box covers the viewport.
        const double s =
            aspect.meet_or_slice == MeetOrSlice::Meet ? std::min(sx, sy) : std::max(sx, sy);
        sx = sy = s;
    }
    double tx = vp.x - box.x * sx;
    double ty = vp.y - box.y * sy;
    const int a = static_cast<int>(aspect.align);
    if (aspect.align != Align::None) {
        // Align::None is 0, so one is subtracted first. XMidYMax is 8, giving 7, which is column 1
        // (mid) and row 2 (max).
        const int col = (a - 1) % 3; // 0 min, 1 mid, 2 max
        const int row = (a - 1) / 3;
        if (col == 1)
            tx += (vp.width - box.width * sx) / 2;
        if (col == 2)
            tx += vp.width - box.width * sx;
        if (row == 1)
            ty += (vp.height - box.height * sy) / 2;
        if (row == 2)
            ty += vp.height - box.height * sy;
    }
    return Matrix{sx, 0, 0, sy, tx, ty};
}

} // namespace vantrel::geom
