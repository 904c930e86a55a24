/*
 * Tests RasterWizardRules against a real WizardRunner on the script pipeline, whose worker loops
 * run on threads the fixture collects. The fixture registers the raster scripts on a fresh Device,
 * so the registry holds Gold, Stipo, Gravy, Xin, Newsy and Simple in that order. Because passes
 * run off the test thread, the tests call wait_idle before reading output. They cover refusing
 * unknown script names, the shown-step fallback, choosing an image and centering once, and apply
 * writing the pipeline's picture, matrix, step, lock and size values onto the element.
 */
#include "gui/raster/raster_wizard_rules.h"
#include "kernel/testing/eventually.h"

#include <gtest/gtest.h>
#include <thread>

namespace vantrel::gui {
namespace {

using elements::Element;
using elements::ElementPtr;

class RasterWizardRulesTest : public ::testing::Test {
protected:
    // Each test starts from a Device with the scripts newly registered.
    void SetUp() override { planning::RasterScripts::sub_register(root); }
    void TearDown() override {
        // Joins every worker loop before the fixture's members are destroyed, so no loop is left
        // running against a destroyed runner or rules object.
        for (auto& t : threads)
            t.join();
    }

    // The random grey pixels and a translation give the wizard a non-blank picture and a
    // non-identity matrix to carry through.
    ElementPtr picture_element(int width, int height) {
        image::Image grey(width, height, image::Mode::grey);
        cv::randu(grey.writable_pixels(), 0, 256);
        auto e = Element::make(
            elements::ImagePayload{std::make_shared<const image::Image>(grey), std::nullopt});
        e->matrix = geom::Matrix::translation(100, 200);
        return e;
    }

    void wait_idle() {
        ASSERT_TRUE(testing::eventually([&] { return !runner->running(); }));
    }

    Device root;
    elements::Elemental store;
    std::vector<std::thread> threads; // only the test's thread starts them
    // The starter callback pushes each worker loop onto a thread owned by the fixture; the last
    // callback does nothing here.
    std::shared_ptr<WizardRunner> runner = std::make_shared<WizardRunner>(
        WizardRunner::script_pipeline(),
        [this](std::function<void()> loop) { threads.emplace_back(std::move(loop)); }, [] {});
    // Declared after runner, so member initialisation order hands the rules a runner that is
    // already constructed.
    RasterWizardRules rules{runner};
};

TEST_F(RasterWizardRulesTest, AnUnknownScriptIsRefusedAndChangesNothing) {
    ASSERT_TRUE(rules.load_script(root, "Gold"));
    // Gold has six steps.
    EXPECT_EQ(rules.steps().size(), 6u);
    // The names follow registry order.
    EXPECT_EQ(*RasterWizardRules::refuse_script(root, "Nope"),
              "Raster Script Nope is not registered (the scripts are: Gold, Stipo, Gravy, Xin, "
              "Newsy, Simple).");
    EXPECT_FALSE(RasterWizardRules::refuse_script(root, "Xin"));
    EXPECT_FALSE(rules.load_script(root, "Nope"));
    EXPECT_EQ(rules.script_name(), "Gold");
    ASSERT_TRUE(rules.load_script(root, "Xin"));
    EXPECT_EQ(rules.steps().size(), 5u);
    // The copy is the wizard's own: the registered script stays as it was.
    rules.steps()[0].fields.set("step", Value(7));
    // The registered Xin still holds its original step value of 2.
    EXPECT_EQ(planning::RasterScripts::find(root, "Xin")->at(0).field("step")->as_int(), 2);
}

TEST_F(RasterWizardRulesTest, WithNothingSelectedThePanelIsThatOfTheLastStep) {
    rules.load_script(root, "Gold");
    // The last of Gold's six steps.
    EXPECT_EQ(rules.shown_step(), 5u);
    rules.select(1);
    EXPECT_EQ(rules.shown_step(), 1u);
    rules.select(std::nullopt);
    EXPECT_EQ(rules.shown_step(), 5u);
}

TEST_F(RasterWizardRulesTest, TheFirstEmphasizedPictureIsChosen) {
    rules.load_script(root, "Simple");
    // load_script has already requested a pass with no picture; waiting lets that pass finish
    // before the status is read.
    wait_idle();
    EXPECT_EQ(rules.status_text(), "No image...");
    auto path = Element::make(geom::Path{});
    auto first = picture_element(20, 10), second = picture_element(30, 10);
    store.add_elems({path, first, second});
    EXPECT_FALSE(rules.choose_image(store)) << "nothing emphasized";
    // The selection lists second before first, but choose_image follows store order.
    store.set_selected(std::vector<ElementPtr>{path, second, first});
    EXPECT_TRUE(rules.choose_image(store));
    EXPECT_EQ(rules.image(), first) << "store order, paths passed over";
    wait_idle();
    EXPECT_EQ(rules.status_text(), std::nullopt);
    // The first thumbnail of the newly chosen image asks for centering; a second call with the
    // same output does not.
    EXPECT_TRUE(rules.take_centering(runner->output()));
    EXPECT_FALSE(rules.take_centering(runner->output())) << "once per chosen image";
}

TEST_F(RasterWizardRulesTest, ApplyPutsThePipelinesPictureOnTheElement) {
    auto e = picture_element(40, 30);
    const auto old_picture = e->image()->image;
    store.add_elem(e);
    store.set_selected(std::vector<ElementPtr>{e});
    // Before any script or image there is nothing to apply.
    EXPECT_FALSE(rules.apply(store).applied) << "no picture yet";
    rules.load_script(root, "Gold");
    rules.choose_image(store);
    wait_idle();
    // The expected result comes straight from wizard_image on the original picture and the same
    // steps, with no runner involved.
    const planning::WizardResult expected =
        planning::RasterScripts::wizard_image(*old_picture, e->matrix, rules.steps());
    ASSERT_TRUE(rules.apply(store).applied);
    EXPECT_TRUE(e->image()->image->same_pixels(expected.picture));
    EXPECT_NE(e->image()->image, old_picture) << "replaced whole";
    // The old shared picture is left intact; only the element's pointer changes.
    EXPECT_EQ(old_picture->width(), 40) << "whoever held the old picture keeps it";
    EXPECT_EQ(e->matrix, expected.matrix);
    // After Gold, the element's raster step is 3 both in its values and in its payload.
    EXPECT_EQ(*e->values.find("raster_step"), "3");
    EXPECT_EQ(e->image()->raster_step, 3);
    EXPECT_EQ(*e->values.find("lock"), "True");
    EXPECT_EQ(*e->values.find("image_width"), std::to_string(expected.picture.width()));
    EXPECT_EQ(*e->values.find("image_height"), std::to_string(expected.picture.height()));
}

} // namespace
} // namespace vantrel::gui
