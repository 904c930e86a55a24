#pragma once
// The GUI fixture with the raster scripts registered and the committed photograph (bird.jpg of
// this room's test data) in the element store, selected, as the wizard finds it when it opens;
// the room's windows are registered as the program registers them.
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/raster/raster_windows.h"
#include "kernel/elements/model_lock.h"
#include "planning/raster_scripts.h"
#include "platform/image/codec.h"

#include <memory>
#include <string>
#include <vector>

namespace vantrel::gui::testing {

class PhotoFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        register_raster_windows(*kernel);
        planning::RasterScripts::sub_register(*kernel);
        store = kernel->find_as<elements::Elemental>("module", "Elemental");
        ASSERT_TRUE(store);
        auto picture = std::make_shared<const image::Image>(
            image::load_image(std::string(VANTREL_TESTDATA) + "/bird.jpg"));
        photo = elements::Element::make(elements::ImagePayload{picture, std::nullopt});
        const auto lock = elements::lock_model();
        store->add_elem(photo);
        store->set_selected(std::vector<elements::ElementPtr>{photo});
    }

    std::shared_ptr<elements::Elemental> store;
    elements::ElementPtr photo;
};

} // namespace vantrel::gui::testing
