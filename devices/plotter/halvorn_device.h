#pragma once
// The cutting plotter on a serial port: a device (registry name "halvorn") that owns the
// plotter controller ("pipe"), the plotter interpreter ("interpreter") and a spooler. It holds
// the device-wide settings and the live values the interpreter works with: the knife's corner
// and closing compensations (mm), the pen memory and the plot origin.
#include "devices/plotter/plot_shape.h"
#include "kernel/device.h"
#include "kernel/device_setting.h"
#include "kernel/registry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel::plotter {

// The classes a plotter device opens as its own modules. They never go through the shared
// registry, so another device type's module of the same name cannot replace them.
struct PlotterModules {
    ClassEntry controller;  // instance "pipe"
    ClassEntry interpreter; // instance "interpreter"
};
// The real controller (with the system's serial ports) and interpreter.
PlotterModules standard_plotter_modules();

class HalvornDevice : public Device {
public:
    // From a device open: the root as positional 0, the keywords "uid" (default 1) and
    // "config".
    HalvornDevice(Device& opener, const OpenArgs& args,
                  PlotterModules modules = standard_plotter_modules());
    explicit HalvornDevice(Device* root = nullptr, int uid = 1,
                           std::shared_ptr<SettingsStore> config = nullptr,
                           PlotterModules modules = standard_plotter_modules());

    // "halvornDevice(uid='1')"
    std::string repr() const override;

    // Lists the plotter's interpreter and controller classes in the registry, under their
    // names there; the device itself opens the classes it holds.
    static void sub_register(Device& device);
    void initialize_device(Device& root, Channel& channel) override;

    // The plotter's `type` is taken as HPGL or DMPL without regard to case and surrounding
    // blanks and kept by that name; any other value is refused with a ValueError that names
    // it, and the type stays as it was. A number outside the range its setting declares
    // (plotter_settings.h) is refused alike: "bed_width 0 lies outside 1 to 4000; bed_width
    // stays 310." Other names as any device's.
    SetResult set_attr(std::string_view name, Value value) override;
    // A job still running is cut short first (PlotterInterpreter::cut_short), for the reason
    // the kernel was given to stop the run, else because the device was shut down.
    void shutdown(Channel& channel) override;

    // Corner and closing compensation lengths in mm. The device manager sets them; a flush
    // writes them back under `angle_value` and `close_value`.
    double angle_value() const;
    double close_value() const;
    void set_angle_value(double mm);
    void set_close_value(double mm);

    // The interpreter's pen memory: the flag of the last point, -1 when the current program
    // block has no start tag yet.
    std::atomic<int> switch_on{-1};

    // The plot origin in scene units: min_x is taken once for the designs of one scene, min_y
    // and max_y follow each load of a design (`loads`: the store's count of loads they follow;
    // `scenes`: its count of emptyings, after which all of it is taken afresh).
    struct Origin {
        std::optional<double> min_x, min_y, max_y;
        std::uint64_t loads = 0;
        std::uint64_t scenes = 0;
    };
    Origin origin() const;
    void set_origin(Origin origin);
    // The main frame after a load: the design's vertical extent.
    void set_vertical_extent(double min_y, double max_y);

    // The element store's hook for objects other than PlotPath; unset, only PlotPath is read.
    void set_shape_reader(ShapeReader reader);
    std::optional<PlotShape> read_shape(const Object& object) const;

private:
    // A stored compensation text that is not a number gives the default.
    void set_live_compensation(std::string_view key, double fallback);
    // Registers the setting; a value outside its range is replaced by the default, here and
    // in the store, with a line on standard error naming both.
    template <class T> void keep_in_range(const DeviceSetting<T>& setting);

    const PlotterModules modules_;
    mutable std::mutex mutex_;
    Origin origin_;
    ShapeReader shape_reader_;
};

} // namespace vantrel::plotter
