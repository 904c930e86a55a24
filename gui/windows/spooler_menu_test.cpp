/*
 * Checks that a menu made from a snapshot keeps acting on its own job after the queue moves, and
 * that rows outside the snapshot give no menu.
 */
#include "gui/windows/spooler_menu.h"
#include "kernel/device.h"
#include "kernel/spooler.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// A function job with no body; the tests expect its text form to be its name, which the label and
// names() compare against.
SpoolJobPtr step(const char* name) {
    return std::make_shared<FunctionJob>(name, nullptr);
}

std::vector<std::string> names(const Spooler& spooler) {
    std::vector<std::string> out;
    for (const auto& job : spooler.snapshot())
        out.push_back(job->repr());
    return out;
}

class SpoolerRowMenuTest : public ::testing::Test {
protected:
    // The queue starts as origin, physicalhome, home, so row 2 is home.
    SpoolerRowMenuTest() { spooler.jobs({origin, physicalhome, home}); }

    Spooler spooler;
    SpoolJobPtr origin = step("origin"), physicalhome = step("physicalhome"), home = step("home");
};

TEST_F(SpoolerRowMenuTest, RemoveTakesTheJobTheMenuWasMadeForAfterTheQueueMoved) {
    auto menu = SpoolerRowMenu::of_row(spooler.snapshot(), 2);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->remove_label(), "Remove home");
    // While the menu is open the interpreter takes the head: "home" is row 1 now, and row 2
    // no longer exists.
    spooler.try_pop();
    // Removal goes by the kept job, not by row 2, so home is removed even though it now sits at
    // row 1.
    menu->remove(spooler);
    EXPECT_EQ(names(spooler), std::vector<std::string>{"physicalhome"});
}

TEST_F(SpoolerRowMenuTest, AJobTakenByTheInterpreterMeanwhileChangesNothing) {
    auto menu = SpoolerRowMenu::of_row(spooler.snapshot(), 0);
    ASSERT_TRUE(menu);
    spooler.try_pop();
    // origin was popped before the removal, so remove finds nothing and both remaining jobs stay.
    menu->remove(spooler);
    EXPECT_EQ(names(spooler), (std::vector<std::string>{"physicalhome", "home"}));
}

TEST_F(SpoolerRowMenuTest, ARowOutsideTheShownListHasNoMenu) {
    const auto shown = spooler.snapshot();
    // -1 is below the list; 3 is one past its last row, 2.
    for (long row : {-1L, 3L, 100L})
        EXPECT_FALSE(SpoolerRowMenu::of_row(shown, row)) << row;
}

} // namespace
} // namespace vantrel::gui
