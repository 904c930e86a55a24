#pragma once
// Tests only: a kernel with a settings store in memory, a fake clock and a plotter device on
// it, ticked by hand. The controller is either the real one over a serial backend or a
// recording pipe that keeps every write.
#include "devices/link/testing/serial_fake_backend.h"
#include "devices/plotter/halvorn_device.h"
#include "devices/plotter/plotter_controller.h"
#include "devices/plotter/plotter_interpreter.h"
#include "kernel/device.h"
#include "kernel/memory_store.h"
#include "kernel/spooler.h"
#include "kernel/testing/signal_capture.h"
#include "platform/geom/path.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::plotter::testing {

// A pipe that keeps each write apart and reports the pending length the test sets (or, with
// `accumulate`, everything written so far: a plotter that never drains).
class RecordingPipeModule : public Module, public Pipe {
public:
    using Pipe::write;
    std::size_t length() const override {
        std::lock_guard lock(mutex);
        return accumulate ? total : pending;
    }
    void write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex);
        writes.emplace_back(bytes.begin(), bytes.end());
        total += bytes.size();
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex);
        return writes;
    }
    std::string text() const {
        std::string s;
        for (const auto& w : all())
            s += w;
        return s;
    }
    void drain() {
        std::lock_guard lock(mutex);
        total = 0;
    }

    mutable std::mutex mutex;
    std::vector<std::string> writes;
    std::size_t pending = 0;
    std::size_t total = 0;
    bool accumulate = false;
};

// The sample square: M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z.
inline geom::Path square_path() {
    geom::Path path;
    path.move_to({1000, 1000}).line_to({3000, 1000}).line_to({3000, 3000}).line_to({1000, 3000});
    path.close();
    return path;
}

// Expected plotter bytes, a file of the test program's own data folder.
inline std::string golden(const std::string& name) {
    std::ifstream in(std::string(VANTREL_TESTDATA) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The box of a design holding only the sample square.
inline constexpr geom::BBox square_bounds{1000, 1000, 3000, 3000};

// A plot as an operation's stream sends it, with the design's box taken at the job's start.
inline ObjectPtr shape_object(geom::Path path,
                              std::optional<geom::BBox> design_bounds = std::nullopt) {
    return std::make_shared<planning::PlotPath>(std::move(path), design_bounds);
}

// What a cut operation generates for one path: rapid set-up, the move to its start, then the
// program block with the jog and the plot.
inline std::vector<Command> cut_job(ObjectPtr path, double x, double y) {
    return {Command(COMMAND_MODE_RAPID),
            Command(COMMAND_SET_ABSOLUTE),
            Command(COMMAND_SET_SPEED, {30.0}),
            Command(COMMAND_SET_STEP, {0}),
            Command(COMMAND_SET_POWER, {1000.0}),
            Command(COMMAND_SET_D_RATIO, {Value()}),
            Command(COMMAND_SET_ACCELERATION, {Value()}),
            Command(COMMAND_MOVE, {x, y}),
            Command(COMMAND_MODE_PROGRAM),
            Command(COMMAND_JOG, {x, y}),
            Command(COMMAND_PLOT, {Value(std::move(path))}),
            Command(COMMAND_MODE_RAPID)};
}

class PlotterDeviceFixture : public ::testing::Test {
protected:
    PlotterDeviceFixture() {
        kernel->set_clock(clock);
        kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
        kernel->register_device("halvorn", class_entry<HalvornDevice>("HalvornDevice"));
        kernel->add_watcher("console", console.watcher());
    }
    ~PlotterDeviceFixture() override {
        if (device) {
            if (auto c = device->find_as<PlotterController>("module", "pipe"))
                c->stop();
            kernel->close("device", "1");
        }
        ThreadRegistry::instance().wait_all();
    }

    // Opens the device; with `record`, the controller is a recording pipe, else the real one
    // over `backend` (the system's when null) with `controller_sleep_hook`.
    void open_device(bool record, link::SerialBackend* backend = nullptr) {
        PlotterModules modules = standard_plotter_modules();
        if (record) {
            modules.controller.factory = [this](Device&, const OpenArgs&) { return recording; };
        } else {
            modules.controller.factory = [backend, hook = controller_sleep_hook](Device&,
                                                                                const OpenArgs&) {
                return std::make_shared<PlotterController>(ControllerOptions{backend, 5, hook});
            };
        }
        modules.interpreter.factory = [this](Device& opener, const OpenArgs& args) {
            return std::make_shared<PlotterInterpreter>(
                opener, args, [this](std::string_view line) { echo.emplace_back(line); });
        };
        ClassEntry type = class_entry<HalvornDevice>("HalvornDevice");
        type.factory = [modules](Device& opener, const OpenArgs& args) {
            return std::make_shared<HalvornDevice>(opener, args, modules);
        };
        kernel->register_device("halvorn", std::move(type));
        OpenArgs args;
        args.keywords.set("uid", std::any(1));
        device = std::dynamic_pointer_cast<HalvornDevice>(
            kernel->device_instance_open("halvorn", "1", std::move(args)));
        ASSERT_NE(device, nullptr);
        interpreter = device->find_as<PlotterInterpreter>("module", "interpreter");
        spooler = spooler_of(*device);
        ASSERT_NE(interpreter, nullptr);
    }

    void tick() {
        clock.advance(0.01);
        device->run_pass(clock.now());
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            tick();
    }
    void spool(std::vector<Command> commands) {
        spooler->job(
            std::make_shared<FunctionJob>("job", [commands] { return make_stream(commands); }));
    }

    FakeClock clock;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::shared_ptr<Device> kernel = std::make_shared<Device>(nullptr, 0, store);
    vantrel::testing::SignalCapture signals{*kernel};
    CaptureWatcher console;
    std::shared_ptr<RecordingPipeModule> recording = std::make_shared<RecordingPipeModule>();
    std::shared_ptr<HalvornDevice> device;
    std::shared_ptr<PlotterInterpreter> interpreter;
    std::shared_ptr<Spooler> spooler;
    std::vector<std::string> echo;
    // Replaces every wait of the real controller's sender; set before open_device.
    std::function<void(double)> controller_sleep_hook;
};

} // namespace vantrel::plotter::testing
