#pragma once
// A drawing file loaded through the SVG loader into an element store of its own, for tests and
// benchmarks that render real files.
#include "io/svg_format.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace vantrel::gui::testing {

struct LoadedDesign {
    std::shared_ptr<Device> kernel;
    std::shared_ptr<elements::Elemental> store;
    std::vector<elements::ElementPtr> elements; // empty when the file did not load
};

inline LoadedDesign load_design(const std::filesystem::path& file) {
    LoadedDesign design;
    design.kernel = std::make_shared<Device>(nullptr, 0, nullptr);
    elements::register_elemental(*design.kernel);
    io::register_svg_loader(*design.kernel);
    design.store =
        design.kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
    if (design.store && design.store->load(file))
        design.elements = design.store->elems();
    return design;
}

} // namespace vantrel::gui::testing
