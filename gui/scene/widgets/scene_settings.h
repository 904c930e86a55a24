#pragma once
// Typed reads of the settings the scene's widgets use. A setting that is missing or holds
// something else gives the fallback.
#include "kernel/device.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

std::optional<double> number_setting(const Device& device, std::string_view key);
double number_setting(const Device& device, std::string_view key, double fallback);
bool bool_setting(const Device& device, std::string_view key, bool fallback);
std::string text_setting(const Device& device, std::string_view key, std::string fallback);
// The device's DRAW_MODE_ bits.
std::int64_t draw_mode_of(const Device& device);

} // namespace vantrel::gui
