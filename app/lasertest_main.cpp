// The program with the laser device types registered, for end-to-end tests of the laser
// boards: "--with NAME" (repeatable, before the program's own options) registers one of them.
#include "app/program.h"
#include "devices/laser/grbl_device.h"
#include "devices/laser/moshi_device.h"
#include "kernel/base/output.h"

#include <string_view>
#include <vector>

namespace {
using namespace vantrel;

class LaserTestHooks final : public ProgramHooks {
public:
    std::vector<std::string> with;

    void register_classes(Kernel& kernel) override {
        ProgramHooks::register_classes(kernel);
        for (const auto& name : with)
            if (name == "grbl")
                kernel.register_device("grbl", class_entry<laser::GrblDevice>("GrblDevice"));
            else if (name == "moshiboard")
                kernel.register_device("moshiboard",
                                       class_entry<laser::MoshiboardDevice>("MoshiboardDevice"));
    }
};

constexpr std::string_view known[] = {"grbl", "moshiboard"};

} // namespace

int main(int argc, char** argv) {
    LaserTestHooks hooks;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word != "--with") {
            rest.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc || std::find(std::begin(known), std::end(known), argv[i + 1]) ==
                                 std::end(known)) {
            print_error_line("vantrel-lasertest: --with takes one of: grbl, moshiboard");
            return 2;
        }
        hooks.with.emplace_back(argv[++i]);
    }
    rest.push_back(nullptr);
    return run_program(static_cast<int>(rest.size() - 1), rest.data(), hooks);
}
