/*
 * Holds the operation window's rules without the toolkit: kind names to indexes and to what the
 * controls show, the rows that are only shown, the frame size, and the raster preview's scan
 * lines.
 */
#include "gui/windows/operation_rules.h"

namespace vantrel::gui {

std::optional<int> kind_index(std::string_view operation) {
    // A linear search with exact, case-sensitive comparison.
    for (std::size_t i = 0; i < OPERATION_KINDS.size(); ++i)
        if (operation == OPERATION_KINDS[i])
            return static_cast<int>(i);
    return std::nullopt;
}

KindEffects kind_effects(int kind, bool dratio_custom) {
    KindEffects out;
    // Raster kinds show the raster box and leave every d-ratio flag off. Other kinds enable the
    // d-ratio check, and the d-ratio field follows it.
    if (kind == KIND_RASTER || kind == KIND_IMAGE) {
        out.raster_box_shown = true;
        out.raster_step_enabled = kind == KIND_RASTER;
        out.raster_step_pass_through = kind == KIND_IMAGE;
        return out;
    }
    out.dratio_custom_enabled = true;
    out.dratio_enabled = dratio_custom;
    return out;
}

bool operation_row_shown_only(std::string_view key) {
    for (const char* shown_only :
         {"show", "raster_swing", "raster_preference_top", "raster_preference_left",
          "raster_preference_right", "raster_preference_bottom", "dot_length_custom", "dot_length",
          "group_pulses"})
        if (key == shown_only)
            return true;
    return false;
}

FrameSize operation_frame_size(bool advanced) {
    return {advanced ? 612 : 350, 500};
}

int preview_line_count(std::int64_t raster_step) {
    if (raster_step <= 0)
        return 20;
    // Integer division: step 3 gives 6 lines, and any step above 20 gives none.
    return static_cast<int>(20 / raster_step);
}

std::vector<PreviewSegment> preview_lines(std::int64_t raster_step, int width, int height) {
    const int n = preview_line_count(raster_step);
    std::vector<PreviewSegment> out;
    if (n == 0)
        return out;
    // Lines start at y = 20 and are spaced (height - 40) / n apart, so a panel 240 high with 4
    // lines gives 50.
    const double spacing = (height - 40.0) / n;
    const double left = 20.0, right = width - 40.0;
    for (int j = 0; j < n; ++j) {
        const double y = 20.0 + j * spacing;
        out.push_back({left, y, right, y});
        // Ticks alternate: even lines get one at the right end and odd lines at the left, each 2
        // pixels inward and 2 up.
        if (j % 2 == 0)
            out.push_back({right, y, right - 2.0, y - 2.0});
        else
            out.push_back({left, y, left + 2.0, y - 2.0});
    }
    return out;
}

} // namespace vantrel::gui
