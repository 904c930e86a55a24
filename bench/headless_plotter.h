#pragma once
// A headless plotter device for benchmarks: a kernel on a fake clock with the element store,
// the SVG loader, the console and the spooler, and a plotter whose controller is a pipe that
// keeps every byte the interpreter writes and never makes the ticks wait.
#include "console/console.h"
#include "devices/plotter/plotter_interpreter.h"
#include "kernel/base/clock.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"
#include "kernel/pipe.h"
#include "kernel/spooler.h"

#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace vantrel::bench {

class KeepingPipe : public Module, public Pipe {
public:
    using Pipe::write;
    std::size_t length() const override { return 0; }
    void write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex);
        kept.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return kept.size();
    }
    std::mutex mutex;
    std::string kept;
};

struct HeadlessPlotter {
    HeadlessPlotter();
    ~HeadlessPlotter();
    // One scheduler pass 0.01 s later on the fake clock.
    void tick();
    // Ticks until the spool has run dry and the interpreter holds nothing, at most passes.
    void run_dry(long passes = 10'000'000);

    FakeClock clock;
    std::shared_ptr<Kernel> kernel;
    std::shared_ptr<KeepingPipe> pipe = std::make_shared<KeepingPipe>();
    std::shared_ptr<Device> device;
    std::shared_ptr<console::Console> console;
    std::shared_ptr<elements::Elemental> store;
    std::shared_ptr<plotter::PlotterInterpreter> interpreter;
    std::shared_ptr<Spooler> spooler;
};

} // namespace vantrel::bench
