#pragma once
// The preferences window's rules without the toolkit: the board list and "Set Current".
#include "kernel/device_setting.h"

#include <array>
#include <cstdint>
#include <string>

namespace vantrel::gui {

inline constexpr std::array<const char*, 7> BOARD_CHOICES = {"M2", "B2", "M", "M1", "A", "B", "B1"};
// The laser's board, which its speed codes are made for.
inline const DeviceSetting<std::string> board_setting{"board", BOARD_CHOICES[0]};

// The home shift that makes the head's present position the home corner: the head (scene
// units) minus the corner, which is the bed's far edge (mm, cut to whole scene units) on an
// axis that homes there, else 0.
struct HomeAdjust {
    std::int64_t x, y;
};
HomeAdjust home_adjust_at(double head_x, double head_y, double bed_width_mm, double bed_height_mm,
                          bool home_right, bool home_bottom);

} // namespace vantrel::gui
