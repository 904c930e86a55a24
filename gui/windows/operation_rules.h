#pragma once
// The operation window's rules without the toolkit: the kind switch and what it shows, the
// number fields with the values the rest of the program cannot use refused, and the raster
// preview's scan lines. Sizes are window pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::gui {

// The kind choice, index 0 to 3.
inline constexpr std::array<const char*, 4> OPERATION_KINDS = {"Engrave", "Cut", "Raster", "Image"};
inline constexpr int KIND_RASTER = 2;
inline constexpr int KIND_IMAGE = 3;

// The index of an operation's kind; nothing for a kind outside the list.
std::optional<int> kind_index(std::string_view operation);

// What the controls show for a kind.
struct KindEffects {
    bool raster_box_shown = false;
    bool raster_step_enabled = false;
    // The raster step field shows "Pass Through" instead of the step.
    bool raster_step_pass_through = false;
    bool dratio_custom_enabled = false;
    bool dratio_enabled = false;
};
KindEffects kind_effects(int kind, bool dratio_custom);

// The rows the window shows but the user cannot change (no reader of them exists yet).
bool operation_row_shown_only(std::string_view key);

// Frame sizes with and without the advanced half.
struct FrameSize {
    int width, height;
};
FrameSize operation_frame_size(bool advanced);

// One stroke of the preview, in the preview panel's pixels.
struct PreviewSegment {
    double x0, y0, x1, y1;
};
// The scan lines of a raster step on a panel of width x height pixels: 20 / step lines (20 for
// a step of 0 or less), each with its short tick at the end where the next line starts.
std::vector<PreviewSegment> preview_lines(std::int64_t raster_step, int width, int height);
// How many scan lines the preview draws for a step.
int preview_line_count(std::int64_t raster_step);

} // namespace vantrel::gui
