#include "gui/window_names.h"
#include "gui/wx/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/spooler_window.h"
#include "kernel/spooler.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

namespace vantrel::gui::testing {
namespace {

std::vector<std::string> queued(const Spooler& spooler) {
    std::vector<std::string> out;
    for (const auto& job : spooler.snapshot())
        out.push_back(job->repr());
    return out;
}

std::vector<std::string> shown_names(const SpoolerWindow& window) {
    std::vector<std::string> out;
    for (long row = 0; row < window.list()->GetItemCount(); ++row)
        out.push_back(utf8(window.list()->GetItemText(row, 1)));
    return out;
}

// The queue moves while a row's menu is open: the interpreter takes the head, and the window
// shows the queue afresh before the user chooses "Remove".
struct MovingQueueCase {
    const char* name;
    long row;
    std::string offered;
    std::vector<std::string> left;
};

const MovingQueueCase moving_queue_cases[] = {
    {"another_row_now", 2, "Remove home", {"physicalhome"}},
    // The job of the menu is the one the interpreter took: nothing else goes.
    {"taken_meanwhile", 0, "Remove origin", {"physicalhome", "home"}},
};

class SpoolerWindowTest : public GuiFixture, public ::testing::WithParamInterface<MovingQueueCase> {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        if (!spooler_of(*device))
            device->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
        spooler = spooler_of(*device);
        ASSERT_TRUE(spooler);
        for (const char* name : {"origin", "physicalhome", "home"})
            spooler->job(std::make_shared<FunctionJob>(name, nullptr));
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(open_frame().frame()));
        window = std::dynamic_pointer_cast<SpoolerWindow>(
            device->open("window", window_names::JobSpooler, std::move(args)));
        ASSERT_TRUE(window);
        ASSERT_TRUE(pump_until([&] { return window->list()->GetItemCount() == 3; }));
    }

    std::shared_ptr<Spooler> spooler;
    std::shared_ptr<SpoolerWindow> window;
};

TEST_P(SpoolerWindowTest, RemoveTakesTheJobItsMenuWasMadeFor) {
    const auto& c = GetParam();
    std::string offered;
    window->set_menu_chooser([&](wxMenu& menu) {
        spooler->try_pop();
        EXPECT_TRUE(pump_until([&] { return window->list()->GetItemCount() == 2; }))
            << "the window shows the moved queue while the menu is open";
        wxMenuItem* remove = menu.FindItemByPosition(0);
        offered = utf8(remove->GetItemLabelText());
        return remove->GetId();
    });
    window->popup(c.row);
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(queued(*spooler), c.left);
    EXPECT_EQ(shown_names(*window), c.left);
}

INSTANTIATE_TEST_SUITE_P(Moves, SpoolerWindowTest, ::testing::ValuesIn(moving_queue_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::gui::testing
