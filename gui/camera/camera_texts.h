#pragma once
// The camera window's two stored texts. `fisheye` holds the lens calibration as
// "[[[fx, 0.0, cx], [0.0, fy, cy], [0.0, 0.0, 1.0]], [[k1], [k2], [k3], [k4]]]", `perspective`
// the four picture corners that map onto the bed as "([x, y], [x, y], [x, y], [x, y])". Both
// are read as numbers only; a text of any other shape counts as empty.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

// The fisheye lens model: the camera matrix in row order (pixels) and the four distortion
// coefficients k1..k4 of the equidistant model.
struct FisheyeCalibration {
    std::array<double, 9> camera_matrix{};
    std::array<double, 4> distortion{};
    friend bool operator==(const FisheyeCalibration&, const FisheyeCalibration&) = default;
};

// A point of the camera picture in pixels, x to the right, y down.
struct PicturePoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// Top-left, top-right, bottom-right, bottom-left: the picture points that become the bed's
// corners.
using PerspectiveCorners = std::array<PicturePoint, 4>;

std::string fisheye_text(const FisheyeCalibration& calibration);
std::optional<FisheyeCalibration> parse_fisheye_text(std::string_view text);

std::string perspective_text(const PerspectiveCorners& corners);
std::optional<PerspectiveCorners> parse_perspective_text(std::string_view text);

// The corners of a whole picture of that size: (0, 0), (w-1, 0), (w-1, h-1), (0, h-1). Inline,
// so the camera module, which holds none of the texts' code, has it too.
inline PerspectiveCorners picture_corners(int width, int height) {
    const double right = width - 1.0, bottom = height - 1.0;
    return {{{0, 0}, {right, 0}, {right, bottom}, {0, bottom}}};
}

} // namespace vantrel::gui
