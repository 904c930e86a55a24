// The CS6 plug-in, loaded as a shared module, through its whole life in the host's order:
// start-up, the panel and its flyout, the send button, the control bar, unload and reload,
// the application's shut-down and the plug-in's.
#include "plugins/cs6/quintor.h"
#include "plugins/host/testing/plugin_life.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace vantrel::host {
namespace {

using testing::FakeHost;
using testing::FakeWindow;
using namespace quintor;

// Each test opens the module afresh. The helpers reach the newest panel and control bar and
// dereference them without checks, so call them only after start() has built them.
class QuintorLife : public testing::PluginLife {
protected:
    void SetUp() override { open(QUINTOR_MODULE); }
    // Shut-down is sent only while the module is loaded and has a globals block, so a test that
    // already shut the plug-in down (globals back to null) is not shut down twice. Afterwards
    // every suite the plug-in acquired must have been released.
    void TearDown() override {
        if (host.loaded() && host.globals()) {
            EXPECT_EQ(host.send(caller::interface, selector::shutdown), no_error);
        }
        EXPECT_TRUE(host.held.empty());
    }
    testing::FakePanel& panel() { return *host.panels.back(); }
    testing::FakeControlBar& bar() { return *host.control_bars.back(); }
    FakeWindow* bar_child(std::int32_t id) { return host.child(bar().window, id); }
    // Sends a command message to the bar window with the button id as its parameter and answers
    // the window procedure's result, which the tests compare with error codes.
    std::intptr_t click_bar(std::int32_t id) {
        return host.send_window(bar().window, window_message::command, static_cast<unsigned>(id));
    }
    std::intptr_t click_send() {
        return host.send_window(panel().window, window_message::command, send_button);
    }
    // Collects entry ids in the flyout's own order, not sorted, so an entry inserted out of id
    // order shows.
    std::vector<std::int32_t> flyout_order() {
        std::vector<std::int32_t> ids;
        for (auto& e : panel().flyout->entries)
            ids.push_back(e.id);
        return ids;
    }
    // The id must name an existing entry, since find's result is dereferenced.
    std::int32_t mark(std::int32_t id) { return panel().flyout->find(id)->mark; }
};

// Start-up registers two notifiers and two menu items, and builds the panel, its flyout, the send
// button and the control bar. Entry 5 sits between 2 and 3 in the flyout, and entry 4 is disabled.
TEST_F(QuintorLife, StartupBuildsPanelFlyoutAndControlBar) {
    ASSERT_EQ(start(), no_error);
    ASSERT_EQ(host.notifiers.size(), 2u);
    EXPECT_EQ(host.notifiers[0].first, "Quintor App Started Notifier");
    EXPECT_EQ(host.notifiers[1].second, "AI Application Shutdown Notifier");
    ASSERT_NE(item("Vantrel"), nullptr);
    EXPECT_EQ(entry("Vantrel")->group, "Tool Palettes");
    EXPECT_NE(item("Vantrel..."), nullptr);

    EXPECT_EQ(panel().title, u"Vantrel");
    EXPECT_EQ(panel().states, 3);
    EXPECT_TRUE(panel().shown);
    ASSERT_EQ(panel().sizes.size(), 4u);
    EXPECT_EQ(panel().sizes[0].h, 50);
    EXPECT_EQ(panel().sizes[3].h, 240);
    EXPECT_EQ(flyout_order(), (std::vector<std::int32_t>{1, 2, 5, 3, 4}));
    EXPECT_EQ(mark(1), 2);
    EXPECT_EQ(mark(2), 1);
    EXPECT_EQ(mark(3), 3);
    EXPECT_FALSE(panel().flyout->find(4)->enabled);

    FakeWindow* button = host.child(panel().window, send_button);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->cls, "BUTTON");
    EXPECT_EQ(button->text, u"Send To Vantrel");
    EXPECT_EQ(panel().window->props.count(panel_property), 1u);

    EXPECT_EQ(bar().width, 800);
    EXPECT_EQ(bar().min_width, 50);
    EXPECT_EQ(bar().max_width, 1200);
    // Counts every window whose parent is the bar: 15 children, 5 of them edit fields. The three
    // width fields show the bar's starting widths and the X field starts empty.
    int fields = 0, created = 0;
    for (auto& w : host.windows)
        if (w->parent == bar().window) {
            ++created;
            fields += w->cls == "CustomEdit";
        }
    EXPECT_EQ(created, 15);
    EXPECT_EQ(fields, 5);
    EXPECT_EQ(bar_child(min_width_field)->text, u"50");
    EXPECT_EQ(bar_child(max_width_field)->text, u"1200");
    EXPECT_EQ(bar_child(width_field)->text, u"800");
    EXPECT_EQ(bar_child(x_field)->text, u"");
}

// Byte i of the resource is (i * 7) mod 256; for example, byte 40 is 280 - 256 = 24. A piece read
// twice or skipped therefore changes the icon, and no suite of the checked name and version may
// still be held afterwards.
TEST_F(QuintorLife, TheIconIsReadInPiecesFromTheResource) {
    std::vector<std::uint8_t> png(2500);
    for (std::size_t i = 0; i < png.size(); ++i)
        png[i] = static_cast<std::uint8_t>(i * 7);
    host.resources["PNGI/PL_Artboards_N"] = png;
    ASSERT_EQ(start(), no_error);
    EXPECT_EQ(panel().icon, png);
    EXPECT_EQ(host.held.count("AI Data Filter Suite/7"), 0u);
}

TEST_F(QuintorLife, NoPanelWindowMeansNoControlBar) {
    // With no panel window the panel still exists, but it gets no icon and no control bar is
    // built.
    host.panels_have_windows = false;
    ASSERT_EQ(start(), no_error);
    EXPECT_TRUE(panel().icon.empty());
    EXPECT_TRUE(host.control_bars.empty());
}

// The flyout toggles marks between a value and 0 (entry 1: 2, then 0, then 2). State 2 sizes the
// panel 500 by 500 while state 7 leaves it alone, visibility checks the menu item, and the
// remaining callbacks raise alerts.
TEST_F(QuintorLife, FlyoutMarksPanelStatesAndTheMenuItem) {
    ASSERT_EQ(start(), no_error);
    auto& p = panel();
    // The callbacks are called directly as the host would call them, with the fake panel's address
    // as the handle.
    Panel h = reinterpret_cast<Panel>(&p);
    p.on_flyout(h, 1);
    EXPECT_EQ(mark(1), 0);
    p.on_flyout(h, 1);
    EXPECT_EQ(mark(1), 2);
    p.on_flyout(h, 3);
    EXPECT_EQ(mark(3), 0);
    p.on_flyout(h, 4);
    EXPECT_EQ(mark(4), 0);

    p.on_state(h, 2);
    EXPECT_EQ(p.size.h, 500);
    EXPECT_EQ(p.size.v, 500);
    p.on_state(h, 7);
    EXPECT_EQ(p.size.h, 500);

    p.on_visibility(h, 1);
    EXPECT_TRUE(entry("Vantrel")->checked);
    // Each go on the menu item flips whether the panel is shown.
    EXPECT_EQ(host.send_menu(selector::go, item("Vantrel")), no_error);
    EXPECT_FALSE(p.shown);
    EXPECT_EQ(host.send_menu(selector::go, item("Vantrel")), no_error);
    EXPECT_TRUE(p.shown);

    p.on_closed(h);
    p.on_pre_visibility(h);
    EXPECT_EQ(host.alerts, (std::vector<std::string>{"Panel Closed", "pre visiblity"}));
    EXPECT_EQ(host.send_menu(selector::go, item("Vantrel...")), no_error);
    // rfind from position 0 answering 0 means the alert starts with the about text.
    EXPECT_EQ(host.alerts.back().rfind("About Vantrel", 0), 0u);
}

// Describes one commit on the control bar: the field filled, its text, the button clicked, the
// result expected, the three widths after it, and the error box's caption.
struct BarCase {
    const char* name;
    std::int32_t field;
    std::u16string text;
    std::int32_t button;
    std::intptr_t result;
    double min_width, width, max_width;
    const char* caption; // of the error box, or "" for none
};

class QuintorControlBar : public QuintorLife, public ::testing::WithParamInterface<BarCase> {};

// Every case checks all three widths, so a rejected value must leave each of them as start-up set
// them, and at most one box, with error flags, may appear.
TEST_P(QuintorControlBar, CommitsWhatTheFieldSays) {
    const BarCase& c = GetParam();
    ASSERT_EQ(start(), no_error);
    bar_child(c.field)->text = c.text;
    EXPECT_EQ(click_bar(c.button), c.result);
    EXPECT_EQ(bar().min_width, c.min_width);
    EXPECT_EQ(bar().width, c.width);
    EXPECT_EQ(bar().max_width, c.max_width);
    if (*c.caption) {
        ASSERT_EQ(host.message_boxes.size(), 1u);
        EXPECT_EQ(host.message_boxes[0].caption, c.caption);
        EXPECT_EQ(host.message_boxes[0].flags, message_box::error);
    } else {
        EXPECT_TRUE(host.message_boxes.empty());
    }
}

// Rejected values: 900 as the minimum exceeds the width 800, 700 as the maximum falls below it,
// and a width of 5000 exceeds the maximum 1200. "6o0", "-5" and empty text answer cant_error with
// no box, and the unknown id 42 answers 0 and changes nothing. Each case's name becomes its test
// name.
INSTANTIATE_TEST_SUITE_P(
    Widths, QuintorControlBar,
    ::testing::Values(
        BarCase{"MinWidth30", min_width_field, u"30", min_width_commit, 0, 30, 800, 1200, ""},
        BarCase{"MinAboveWidth", min_width_field, u"900", min_width_commit, 0, 50, 800, 1200,
                "Invalid Minimum Width Value"},
        BarCase{"MaxBelowWidth", max_width_field, u"700", max_width_commit, 0, 50, 800, 1200,
                "Invalid Maximum Width Value"},
        BarCase{"Width600", width_field, u"600", width_commit, 0, 50, 600, 1200, ""},
        BarCase{"Width5000", width_field, u"5000", width_commit, 0, 50, 800, 1200,
                "Invalid Width Value"},
        BarCase{"NotANumber", width_field, u"6o0", width_commit, cant_error, 50, 800, 1200, ""},
        BarCase{"Negative", width_field, u"-5", width_commit, cant_error, 50, 800, 1200, ""},
        BarCase{"Empty", min_width_field, u"", min_width_commit, cant_error, 50, 800, 1200, ""},
        BarCase{"OtherIdSwallowed", width_field, u"600", 42, 0, 50, 800, 1200, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Move reads X and Y and places the bar there, get shows the three widths in an information box,
// and a message the bar does not handle reaches the system procedure.
TEST_F(QuintorLife, MoveGetAndOtherMessages) {
    ASSERT_EQ(start(), no_error);
    EXPECT_EQ(click_bar(move_button), cant_error) << "the X and Y fields start empty";
    bar_child(x_field)->text = u"120";
    bar_child(y_field)->text = u"45";
    EXPECT_EQ(click_bar(move_button), 0);
    EXPECT_EQ(bar().at.h, 120);
    EXPECT_EQ(bar().at.v, 45);

    EXPECT_EQ(click_bar(get_button), 0);
    ASSERT_EQ(host.message_boxes.size(), 1u);
    EXPECT_EQ(host.message_boxes[0].caption, "Control Bar Information");
    EXPECT_EQ(host.message_boxes[0].text,
              "Minimum Width = 50\nMaximum Width = 1200\nCurrent Width = 800");
    EXPECT_EQ(host.message_boxes[0].flags, message_box::information);

    host.log.clear();
    // The log shows this message passed on to the system procedure for the bar.
    host.send_window(bar().window, 0x0005 /* a size message */, 0);
    EXPECT_EQ(host.log, (std::vector<std::string>{"system proc control bar 5"}));
}

// Tab moves focus from X to Y and, with shift held, back again; any other key is passed on to the
// edit field's system procedure.
TEST_F(QuintorLife, TabMovesBetweenTheFields) {
    ASSERT_EQ(start(), no_error);
    FakeWindow* x = bar_child(x_field);
    EXPECT_EQ(host.send_window(x, window_message::key_down, tab_key), 0);
    EXPECT_EQ(host.focus, bar_child(y_field));
    // Shift stays held for the rest of the test.
    host.shift = true;
    host.send_window(host.focus, window_message::key_down, tab_key);
    EXPECT_EQ(host.focus, x);
    host.log.clear();
    host.send_window(x, window_message::key_down, 'A');
    EXPECT_EQ(host.log, (std::vector<std::string>{"system proc CustomEdit 256"}));
}

// The globals block is the user data of both the panel and the bar. After an unload, a real module
// unload and load, and a reload, the host hands back the same block, and the flyout, the width
// commit and tab still work through the reloaded code.
TEST_F(QuintorLife, TheWholeLifeWithUnloadReloadAndTheSendButton) {
    ASSERT_EQ(start(), no_error);
    void* globals = host.globals();
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(panel().user, globals);
    EXPECT_EQ(bar().user, globals);

    // Unload and reload for real: what the windows and the panel call is this module's code
    // again, not the unloaded one.
    EXPECT_EQ(host.send(caller::access, selector::unload), no_error);
    EXPECT_TRUE(host.held.empty()) << "an unloaded plug-in holds no suites";
    ASSERT_TRUE(host.unload());
    ASSERT_TRUE(host.load(QUINTOR_MODULE));
    EXPECT_EQ(host.send(caller::access, selector::reload), no_error);
    EXPECT_EQ(host.globals(), globals);

    // Entry 2 starts at mark 1 and toggles to 0.
    panel().on_flyout(reinterpret_cast<Panel>(&panel()), 2);
    EXPECT_EQ(mark(2), 0);
    bar_child(min_width_field)->text = u"30";
    EXPECT_EQ(click_bar(min_width_commit), 0);
    EXPECT_EQ(bar().min_width, 30);
    host.send_window(bar_child(x_field), window_message::key_down, tab_key);
    EXPECT_EQ(host.focus, bar_child(y_field));

    // The send button: one write of the exchange file and one start of the program.
    host.send_window(panel().window, window_message::command, 6);
    EXPECT_TRUE(host.written.empty());
    // The file written is the exchange folder plus the exchange file name, and the program starts
    // in that folder with the bare file name as its parameter.
    EXPECT_EQ(click_send(), 0);
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written[0].path, "C:\\X\\Tmp.SVG");
    ASSERT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(host.starts[0].file, u"C:\\P\\Vantrel.exe");
    EXPECT_EQ(host.starts[0].params, u"Tmp.SVG");
    EXPECT_EQ(host.starts[0].folder, u"C:\\X\\");
    EXPECT_TRUE(host.current_folders.empty()) << "the wide form leaves the current folder";

    // A refused write is the button's result.
    host.document.reset();
    EXPECT_NE(click_send(), 0);
    EXPECT_EQ(host.starts.size(), 1u);

    // The application's shut-down takes the windows down, the plug-in's frees the rest.
    FakeWindow* panel_window = panel().window;
    FakeWindow* bar_window = bar().window;
    EXPECT_EQ(host.send_notify(nullptr, "AI Application Shutdown Notifier"), no_error);
    EXPECT_TRUE(panel().destroyed);
    EXPECT_TRUE(bar().destroyed);
    EXPECT_TRUE(host.flyouts.back()->destroyed);
    EXPECT_TRUE(panel_window->destroyed && panel_window->props.empty());
    EXPECT_TRUE(bar_window->destroyed && bar_window->props.empty());
    EXPECT_EQ(panel_window->proc, &testing::system_window_proc);
    EXPECT_EQ(bar_window->proc, &testing::system_window_proc);
    EXPECT_EQ(host.send(caller::interface, selector::shutdown), no_error);
    EXPECT_TRUE(host.blocks.empty());
    EXPECT_EQ(host.globals(), nullptr);
}

TEST_F(QuintorLife, ShutdownWithoutTheNotifierStillUnhooksTheWindows) {
    // The plug-in's shut-down alone destroys the panel and bar and restores the bar's system
    // procedure, as the notifier would have done.
    ASSERT_EQ(start(), no_error);
    FakeWindow* bar_window = bar().window;
    EXPECT_EQ(host.send(caller::interface, selector::shutdown), no_error);
    EXPECT_TRUE(panel().destroyed);
    EXPECT_TRUE(bar().destroyed);
    EXPECT_EQ(bar_window->proc, &testing::system_window_proc);
    EXPECT_TRUE(host.blocks.empty());
}

TEST_F(QuintorLife, ARefusedSuiteIsToldAndAnswered) {
    // A suite the host refuses fails start-up with a non-zero code. The single alert names that
    // code together with the suite's name and version, the two parts of the refused key.
    host.refused.insert("AI Panel Suite/1");
    const Err answered = start();
    EXPECT_NE(answered, no_error);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0],
              "Error: " + std::to_string(answered) + ", suite: AI Panel Suite, version: 1!");
}

} // namespace
} // namespace vantrel::host
