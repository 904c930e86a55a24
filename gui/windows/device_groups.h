#pragma once
// The device manager's rules: the rows of the stored device groups, the autoboot toggle, and
// what OK of the change dialog writes to the store and to a running device.
#include "kernel/kernel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

// One stored device group, as the list shows it (texts, the columns' order).
struct DeviceRow {
    int uid = 0;
    std::string driver;
    std::string com;
    std::string type;
    std::string angle;
    std::string close;
    std::string bed_width;
    std::string bed_height;
};

// The bed's fields take the bed's declared range (settings::bed_range).
inline constexpr double OVERCUT_MIN_MM = 0.1;
inline constexpr double OVERCUT_MAX_MM = 10;

// The first port whose description holds "CH340", else "COM1".
std::string default_port(const std::vector<std::string>& ports);

// A row per group at the store's root whose name is a whole number, in the store's order. An
// absent type shows what the plotter really writes ("HPGL"); an absent or empty port shows
// the default port.
std::vector<DeviceRow> device_rows(const Kernel& kernel, const std::vector<std::string>& ports);

// Inverts the group's autoboot (true when absent): at once for a running device, else through
// the group's flush.
void toggle_autoboot(Kernel& kernel, int uid);

// What OK of the change dialog gives.
struct DeviceChange {
    // Nothing: no port chosen (the stored one is not plugged in): the stored port is kept.
    std::optional<std::string> com;
    std::string type;
    std::int64_t bed_width = 310;
    std::int64_t bed_height = 210;
    double angle = 0.38;
    double close = 0.97;
};

// Stores the change in the group; a running device also takes its bed (signalling bed_size)
// and its overcut lengths at once.
void apply_change(Kernel& kernel, int uid, const DeviceChange& change);

// The kernel's settings of the window: `list_devices`, and `unlock_password` (unlock_password.h).
void declare_device_manager_settings(Kernel& kernel);

} // namespace vantrel::gui
