#pragma once
// A root device with the store opened on it and its signals captured, for the store's tests.
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/testing/signal_capture.h"
#include "platform/geom/path_data.h"

#include <gtest/gtest.h>
#include <memory>

namespace vantrel::elements::testing {

class StoreTest : public ::testing::Test {
protected:
    explicit StoreTest(std::shared_ptr<SettingsStore> config = nullptr)
        : kernel(std::make_shared<Device>(nullptr, 0, std::move(config)))
        , capture(*kernel) {
        register_elemental(*kernel);
        store = kernel->using_as<Elemental>("module", Elemental::instance_name);
    }

    // A path element from path data, with an optional stroke.
    static ElementPtr path(std::string_view d, std::optional<geom::Color> stroke = std::nullopt) {
        auto e = Element::make(geom::parse_path(d));
        e->stroke = stroke;
        return e;
    }
    static ElementPtr square(double x, double y, double size) {
        return path("M" + std::to_string(x) + "," + std::to_string(y) + " h" +
                    std::to_string(size) + " v" + std::to_string(size) + " h-" +
                    std::to_string(size) + " z");
    }
    std::size_t signals_of(const std::string& code) const { return capture.of(code).size(); }

    std::shared_ptr<Device> kernel;
    vantrel::testing::SignalCapture capture;
    std::shared_ptr<Elemental> store;
};

inline const geom::Color red = geom::Color::from_rgb(255, 0, 0);
inline const geom::Color blue = geom::Color::from_rgb(0, 0, 255);

} // namespace vantrel::elements::testing
