#pragma once
// The bits of a device's `draw_mode`: each one set hides or changes one part of the display.
#include "kernel/device_setting.h"

#include <cstdint>

namespace vantrel::gui {

inline constexpr std::int64_t DRAW_MODE_FILLS = 1;
inline constexpr std::int64_t DRAW_MODE_GUIDES = 2;
inline constexpr std::int64_t DRAW_MODE_GRID = 4;
inline constexpr std::int64_t DRAW_MODE_LASERPATH = 8;
inline constexpr std::int64_t DRAW_MODE_RETICLE = 16;
inline constexpr std::int64_t DRAW_MODE_SELECTION = 32;
inline constexpr std::int64_t DRAW_MODE_STROKES = 64;
inline constexpr std::int64_t DRAW_MODE_CACHE = 128;
inline constexpr std::int64_t DRAW_MODE_REFRESH = 256;
inline constexpr std::int64_t DRAW_MODE_ANIMATE = 512;
inline constexpr std::int64_t DRAW_MODE_PATH = 1024;
inline constexpr std::int64_t DRAW_MODE_IMAGE = 2048;
inline constexpr std::int64_t DRAW_MODE_TEXT = 4096;
inline constexpr std::int64_t DRAW_MODE_BACKGROUND = 8192;
inline constexpr std::int64_t DRAW_MODE_ICONS = 0x40000;
inline constexpr std::int64_t DRAW_MODE_TREE = 0x80000;
inline constexpr std::int64_t DRAW_MODE_INVERT = 0x400000;
inline constexpr std::int64_t DRAW_MODE_FLIPXY = 0x800000;

// The device's setting that holds the bits.
inline const DeviceSetting<std::int64_t> draw_mode_setting{"draw_mode", 0};

} // namespace vantrel::gui
