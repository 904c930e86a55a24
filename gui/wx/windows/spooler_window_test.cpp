/*
 * Checks the spooler window against three named jobs that SetUp queues and waits to see listed.
 * One test shows that a row's Remove acts on the job its menu was made for, even when the queue
 * moves while the menu is open. The other shows that progress signals put a row for the job being
 * sent above the queue without shifting queue numbers or menus, and that every text fits its
 * column. Menu choices come from a chooser set on the window instead of a user.
 */
#include "devices/link/line_progress.h"
#include "gui/window_names.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/spooler_window.h"
#include "kernel/spooler.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

namespace vantrel::gui::testing {
namespace {

// The spooler's own queue, as job reprs, to compare with what the window lists.
std::vector<std::string> queued(const Spooler& spooler) {
    std::vector<std::string> out;
    for (const auto& job : spooler.snapshot())
        out.push_back(job->repr());
    return out;
}

// Column 1 of every list row, which holds the job's name for queue rows.
std::vector<std::string> shown_names(const SpoolerWindow& window) {
    std::vector<std::string> out;
    for (long row = 0; row < window.list()->GetItemCount(); ++row)
        out.push_back(utf8(window.list()->GetItemText(row, 1)));
    return out;
}

// The queue moves while a row's menu is open: the interpreter takes the head, and the window
// shows the queue afresh before the user chooses "Remove".
struct MovingQueueCase {
    // Used as the instance's test name.
    const char* name;
    // The list row that is right-clicked.
    long row;
    // The label the menu's first item must carry.
    std::string offered;
    // What must remain, both queued and listed, after the choice.
    std::vector<std::string> left;
};

// With origin, physicalhome, home queued: clicking row 2 offers home; the chooser pops origin, and
// removing home leaves physicalhome. Clicking row 0 offers origin, which is popped meanwhile, so
// Remove finds nothing and two jobs remain.
const MovingQueueCase moving_queue_cases[] = {
    {"another_row_now", 2, "Remove home", {"physicalhome"}},
    // The job of the menu is the one the interpreter took: nothing else goes.
    {"taken_meanwhile", 0, "Remove origin", {"physicalhome", "home"}},
};

class SpoolerWindowTest : public GuiFixture, public ::testing::WithParamInterface<MovingQueueCase> {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // Opens the Spooler module only when the device has none yet.
        if (!spooler_of(*device))
            device->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
        spooler = spooler_of(*device);
        ASSERT_TRUE(spooler);
        // Jobs with no function only carry a name to list.
        for (const char* name : {"origin", "physicalhome", "home"})
            spooler->job(std::make_shared<FunctionJob>(name, nullptr));
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(open_frame().frame()));
        window = std::dynamic_pointer_cast<SpoolerWindow>(
            device->open("window", window_names::JobSpooler, std::move(args)));
        ASSERT_TRUE(window);
        // The list fills on the queue signal, so this waits for it rather than reading at once.
        ASSERT_TRUE(pump_until([&] { return window->list()->GetItemCount() == 3; }));
    }

    std::shared_ptr<Spooler> spooler;
    std::shared_ptr<SpoolerWindow> window;
};

TEST_P(SpoolerWindowTest, RemoveTakesTheJobItsMenuWasMadeFor) {
    const auto& c = GetParam();
    std::string offered;
    window->set_menu_chooser([&](wxMenu& menu) {
        // Takes the head of the queue as the interpreter would, while the menu is open.
        spooler->try_pop();
        // Waiting for the rebuild here proves shown_ was replaced before the choice is made.
        EXPECT_TRUE(pump_until([&] { return window->list()->GetItemCount() == 2; }))
            << "the window shows the moved queue while the menu is open";
        wxMenuItem* remove = menu.FindItemByPosition(0);
        offered = utf8(remove->GetItemLabelText());
        // Returning the first item's id counts as choosing Remove.
        return remove->GetId();
    });
    window->popup(c.row);
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(queued(*spooler), c.left);
    EXPECT_EQ(shown_names(*window), c.left);
}

INSTANTIATE_TEST_SUITE_P(Moves, SpoolerWindowTest, ::testing::ValuesIn(moving_queue_cases),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<Value> progress(std::uint64_t sent, std::uint64_t total, bool running) {
    link::JobFigures f;
    f.sent = sent;
    f.total = total;
    f.total_final = true;
    f.rate = 960;
    // For example, 2400 of 9600 bytes at 960 per second leaves 7.5 seconds, shown as "0:08 left".
    f.seconds_left = static_cast<double>(total - sent) / 960;
    f.running = running;
    return link::progress_values(f);
}

// The job on the line has left the queue: its row stands above the queue's, whose numbers and
// menus stay as they were, and goes once its last byte has gone.
TEST_F(SpoolerWindowTest, TheJobOnTheLineHasARowAboveTheQueueUntilItsLastByteHasGone) {
    const auto& c = moving_queue_cases[0];
    device->signal(link::PROGRESS_SIGNAL, progress(2400, 9600, true));
    wxListCtrl* list = window->list();
    ASSERT_TRUE(pump_until([&] { return list->GetItemCount() == 4; }));
    // The progress row has no queue number; the queue's numbering starts at #0 on the row below
    // it.
    EXPECT_EQ(utf8(list->GetItemText(0, 0)), "");
    EXPECT_EQ(utf8(list->GetItemText(0, 1)), "Sending");
    EXPECT_EQ(utf8(list->GetItemText(0, 2)), "25%");
    EXPECT_EQ(utf8(list->GetItemText(0, 6)), "2400 of 9600 bytes");
    EXPECT_EQ(utf8(list->GetItemText(0, 7)), "0:08 left");
    EXPECT_EQ(utf8(list->GetItemText(1, 0)), "#0");
    // No header and no text is cut at its column's width.
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, header);
        // Each header and every cell must measure narrower than its column.
        EXPECT_LT(list->GetTextExtent(header.GetText()).x, list->GetColumnWidth(column))
            << utf8(header.GetText());
        for (long row = 0; row < list->GetItemCount(); ++row)
            EXPECT_LT(list->GetTextExtent(list->GetItemText(row, column)).x,
                      list->GetColumnWidth(column))
                << utf8(list->GetItemText(row, column));
    }

    device->signal(link::PROGRESS_SIGNAL, progress(4800, 9600, true));
    ASSERT_TRUE(pump_until([&] { return utf8(list->GetItemText(0, 2)) == "50%"; }));
    // A second signal updates the top row in place: the count stays at four.
    EXPECT_EQ(list->GetItemCount(), 4);

    // The row under the pointer is the queue's third, as without the progress row.
    std::string offered;
    window->set_menu_chooser([&](wxMenu& menu) {
        offered = utf8(menu.FindItemByPosition(0)->GetItemLabelText());
        return wxID_NONE;
    });
    // List row 3 is queue row 2, home, as it would be without the progress row.
    window->popup(c.row + 1);
    EXPECT_EQ(offered, "Remove home");
    offered.clear();
    window->popup(0);
    // The progress row maps to no job, so the chooser is never called and offered stays empty.
    EXPECT_EQ(offered, "") << "the job on the line is not the queue's to remove";

    // With running false the row goes and only the three queue rows are left.
    device->signal(link::PROGRESS_SIGNAL, progress(9600, 9600, false));
    ASSERT_TRUE(pump_until([&] { return list->GetItemCount() == 3; }));
    EXPECT_EQ(shown_names(*window), (std::vector<std::string>{"origin", "physicalhome", "home"}));
}

} // namespace
} // namespace vantrel::gui::testing
