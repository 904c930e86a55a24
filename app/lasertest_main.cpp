// The program with the laser device types registered, for end-to-end tests of the laser
// boards: "--with NAME" (repeatable, before the program's own options) registers one of them.
// With "grbl" the first device is a GRBL device, whose G-code goes to standard output; with
// "--print-spool" as well, nothing works its queue off and every job spooled on it is printed
// as "spool: JOB" (its text form, "COMMAND_CUT(393.701, 196.8505)").
// With "lhystudios" the first device is an LHYMICRO-GL board, and "--watch NAME" prints that
// device's channel NAME on standard output as "NAME: line"; a "send" line of a whole packet is
// followed by "frame: " and the 32-byte frame in hex.
#include "app/program.h"
#include "devices/laser/ch341_packet.h"
#include "devices/laser/grbl_device.h"
#include "devices/laser/lhystudios_device.h"
#include "devices/laser/moshi_device.h"
#include "devices/laser/ruida_device.h"
#include "kernel/base/output.h"
#include "kernel/channels.h"
#include "kernel/spooler.h"

#include <fmt/format.h>

#include <mutex>
#include <string_view>
#include <vector>

namespace {
using namespace vantrel;

// A GRBL device whose queue stays as it was spooled, so the order printed is the order queued.
class SpoolPrintingGrblDevice final : public laser::GrblDevice {
public:
    using GrblDevice::GrblDevice;

    void initialize_device(Device&, Channel&) override {
        open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    }

    // The spooler announces each change on the thread that made it, in order; the jobs past
    // those already printed are the new ones.
    void signal(const std::string& code, std::vector<Value> values = {}) override {
        if (code == SPOOLER_QUEUE_SIGNAL)
            if (auto spooler = spooler_of(*this)) {
                std::lock_guard lock(mutex_);
                auto queued = spooler->snapshot();
                for (; printed_ < queued.size(); ++printed_)
                    print_line(fmt::format("spool: {}", queued[printed_]->repr()));
            }
        GrblDevice::signal(code, std::move(values));
    }

private:
    std::mutex mutex_;
    std::size_t printed_ = 0;
};

class LaserTestHooks final : public ProgramHooks {
public:
    std::vector<std::string> with;
    std::vector<std::string> watch;
    bool print_spool = false;

    void register_classes(Kernel& kernel) override {
        ProgramHooks::register_classes(kernel);
        for (const auto& name : with)
            if (name == "grbl")
                register_grbl(kernel);
            else if (name == "moshiboard")
                kernel.register_device("moshiboard",
                                       class_entry<laser::MoshiboardDevice>("MoshiboardDevice"));
            else if (name == "lhystudios")
                register_lhystudios(kernel);
            else if (name == "ruida")
                kernel.register_device("ruida", class_entry<laser::RuidaDevice>("RuidaDevice"));
    }

private:
    // The first device is a GRBL device, so what a GRBL sender spools is worked off by its
    // interpreter and shows as G-code on standard output.
    void register_grbl(Kernel& kernel) const {
        ClassEntry entry = print_spool ? class_entry<SpoolPrintingGrblDevice>("GrblDevice")
                                       : class_entry<laser::GrblDevice>("GrblDevice");
        kernel.register_device("grbl", entry);
        kernel.register_device(Kernel::device_type, entry);
    }

    void register_lhystudios(Kernel& kernel) {
        ClassEntry entry = class_entry<laser::LhystudiosDevice>("LhystudiosDevice");
        kernel.register_device("lhystudios", entry);
        // The start-up opens its stored devices as the program's one device type; in this
        // program, which never opens a plotter, that type is the board under test.
        auto make = entry.factory;
        entry.factory = [make, names = watch](Device& opener, const OpenArgs& args) {
            auto made = make(opener, args);
            if (auto device = std::dynamic_pointer_cast<Device>(made))
                for (const auto& name : names)
                    device->channels().add_watcher(
                        name, Watcher{{device.get(), "lasertest"}, [name](std::string_view line) {
                                          print_line(fmt::format("{}: {}", name, line));
                                          if (name == "send")
                                              if (auto frame = laser::frame_packet(line))
                                                  print_line(fmt::format("frame: {:02x}",
                                                                         fmt::join(*frame, "")));
                                      },
                                      std::nullopt});
            return made;
        };
        kernel.register_device(Kernel::device_type, entry);
    }
};

constexpr std::string_view known[] = {"grbl", "moshiboard", "lhystudios", "ruida"};

} // namespace

int main(int argc, char** argv) {
    LaserTestHooks hooks;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "--watch" && i + 1 < argc) {
            hooks.watch.emplace_back(argv[++i]);
            continue;
        }
        if (word == "--print-spool") {
            hooks.print_spool = true;
            continue;
        }
        if (word != "--with") {
            rest.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc || std::find(std::begin(known), std::end(known), argv[i + 1]) ==
                                 std::end(known)) {
            print_error_line(
                "vantrel-lasertest: --with takes one of: grbl, moshiboard, lhystudios, ruida");
            return 2;
        }
        hooks.with.emplace_back(argv[++i]);
    }
    rest.push_back(nullptr);
    return run_program(static_cast<int>(rest.size() - 1), rest.data(), hooks);
}
