/*
 * Tests the ToolWindow skeleton through a probe window that the fixture registers itself, counting
 * through a shared Probe how often it is built, restored, finalized and hears its signal. Each way
 * a tool window or the main frame can end is driven in turn, and the test checks that finalize
 * runs once, listeners stop, a pending edit is stored and the instance leaves its device. Further
 * tests cover the parentless case, a parent destroyed first, the console's parent and argument
 * positions, and that every table row except two has a registered factory.
 */
#include "gui/window_names.h"
#include "gui/windows/window_table.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/setting_controls.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/state.h"

#include <set>
#include <thread>

namespace vantrel::gui::testing {
namespace {

using namespace std::chrono_literals;

// Counters the fixture owns and each ProbeWindow updates by reference; the looped test resets them
// before every way of ending.
struct Probe {
    int built = 0;
    int finalized = 0;
    int heard = 0;
    int restored = 0;
};

// The 320 by 240 size is what the parentless test expects of the frame, and FloatsOnParent gives
// wxFRAME_FLOAT_ON_PARENT only when a parent is passed.
const WindowSpec probe_spec{"Probe",
                            "Probe",
                            true,
                            "icons8_route_50",
                            320,
                            240,
                            true,
                            FrameStyle::FloatsOnParent,
                            OpenedOn::Device,
                            RestoreRule::Nothing};

// One number row, so that a close can find an edit still in its field.
class ProbeWindow final : public ToolWindow {
public:
    // Takes the fixture's Probe instead of a Device, so the registered factory below has to build
    // it, not make_window.
    ProbeWindow(const OpenArgs& args, Probe& probe)
        : ToolWindow(probe_spec, args)
        , probe_(probe) {
        ++probe_.built;
        auto* panel = new wxPanel(frame());
        controls_ = std::make_unique<SettingControls>(panel, form_);
        panel->SetSizer(controls_->sizer());
    }
    // Called on a second open of the same instance; the loop expects exactly one per pass.
    void restore(const OpenArgs&) override { ++probe_.restored; }
    // Row 0 is the form's only control; the cast yields null if that row is not a text field,
    // which the test asserts against.
    wxTextCtrl* speed_field() const { return dynamic_cast<wxTextCtrl*>(controls_->control(0)); }

private:
    void on_open(Channel&) override {
        // Bound in on_open and not in the constructor, because owner() is only valid once the
        // module is attached to its device.
        form_.bind(&owner());
        // The base removes this listener on finalize, which heard_after_signal then sees as false.
        listeners().listen(owner(), "probe", [this](const SignalArgs&) { ++probe_.heard; });
    }
    void on_close(Channel&) override { ++probe_.finalized; }
    Probe& probe_;
    // One real row for probe_speed, from 1 to 1000 with fallback 25; the typed 33 lies inside the
    // range, so storing it is not refused.
    SettingForm form_{{{.key = "probe_speed",
                        .fallback = Value(25.0),
                        .kind = ControlKind::Real,
                        .min = 1,
                        .max = 1000}}};
    std::unique_ptr<SettingControls> controls_;
};

class ToolWindowTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        ClassEntry entry;
        entry.class_name = "ProbeWindow";
        // Captures the fixture so that every instance shares the fixture's probe counters.
        entry.factory = [this](Device&, const OpenArgs& args) -> std::shared_ptr<Object> {
            return std::make_shared<ProbeWindow>(args, probe);
        };
        kernel->register_class("window", "Probe", std::move(entry));
    }
    std::shared_ptr<ProbeWindow> open(wxWindow* parent) {
        OpenArgs args;
        // A null parent still fills position 0, so the parentless test goes through the same path.
        args.positional.emplace_back(parent);
        return std::dynamic_pointer_cast<ProbeWindow>(device->open("window", "Probe", args));
    }
    // Gives the signal 150 ms of event pumping; false means no listener ran within that time.
    bool heard_after_signal() {
        int before = probe.heard;
        device->signal("probe");
        pump_for(150ms);
        return probe.heard > before;
    }
    Probe probe;
};

// Every way a window ends runs finalize once, stops its listeners, stores the text the focused
// field still holds (typed, neither Enter nor a focus change yet) and lets the next open build
// a new window.
TEST_F(ToolWindowTest, EveryWayAWindowEndsFinalizesOnce) {
    auto& main = open_frame();
    using End = std::function<void(ToolWindow&)>;
    // Two ways close the frame first (close box, Ctrl+W) and two close the instance first, one of
    // them from another thread, which joins before anything is pumped.
    const std::pair<const char*, End> ends[] = {
        {"close box", [](ToolWindow& w) { w.frame()->Close(); }},
        {"Ctrl+W",
         [](ToolWindow& w) {
             wxCommandEvent key(wxEVT_MENU, CLOSE_ACCELERATOR_ID);
             w.frame()->GetEventHandler()->ProcessEvent(key);
         }},
        {"console window close", [this](ToolWindow&) { device->close("window", "Probe"); }},
        {"device shutdown thread",
         [this](ToolWindow&) {
             std::thread scheduler([this] { device->close("window", "Probe"); });
             scheduler.join();
         }},
    };
    // Holding the previous window keeps its address taken, so EXPECT_NE can only pass for a new
    // instance.
    std::shared_ptr<ProbeWindow> last;
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        probe = Probe{};
        auto window = open(main.frame());
        ASSERT_TRUE(window);
        EXPECT_NE(window, last);
        EXPECT_TRUE(heard_after_signal());
        // A weak reference, so the frame's later destruction can be observed without a dangling
        // pointer.
        wxWeakRef<ToolFrame> frame = window->frame();
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(utf8(frame->GetTitle()), "Probe");
        EXPECT_TRUE(frame->GetAcceleratorTable()->IsOk());
        EXPECT_TRUE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
        EXPECT_EQ(open(main.frame()), window);
        EXPECT_EQ(probe.restored, 1);
        // Resets the attribute to 25, so a 33 afterwards can only have come from the field.
        device->set_attr("probe_speed", Value(25.0));
        wxTextCtrl* speed = window->speed_field();
        ASSERT_TRUE(speed);
        speed->SetFocus();
        ASSERT_TRUE(pump_until([&] { return wxWindow::FindFocus() == speed; }));
        // ChangeValue emits no text event, so 33 reaches the device only if the close itself
        // stores the focused field's text.
        speed->ChangeValue("33");
        end(*window);
        // The frame is destroyed later by the event loop; pumping until the weak reference clears
        // waits for that.
        EXPECT_TRUE(pump_until([&] { return !frame; }));
        EXPECT_EQ(probe.finalized, 1);
        EXPECT_EQ(device->get_attr("probe_speed"), Value(33.0));
        EXPECT_FALSE(device->find("window", "Probe"));
        EXPECT_EQ(window->state, STATE_END);
        EXPECT_FALSE(heard_after_signal());
        last = std::move(window);
        // Still 1 after the reopen at the top of the pass, so restore reused the instance rather
        // than building another.
        EXPECT_EQ(probe.built, 1);
    }
}

TEST_F(ToolWindowTest, WithoutAParentThereIsNoCtrlWAndNoFloating) {
    auto window = open(nullptr);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->frame()->GetAcceleratorTable()->IsOk());
    EXPECT_FALSE(window->frame()->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    // Without a parent the frame still takes the spec's 320 by 240.
    EXPECT_EQ(window->frame()->GetSize(), wxSize(320, 240));
    wxWeakRef<ToolFrame> frame = window->frame();
    window->frame()->Close();
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_EQ(probe.finalized, 1);
}

TEST_F(ToolWindowTest, ParentDestroyedFirstStillClosesTheInstance) {
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    auto window = open(parent);
    wxWeakRef<ToolFrame> frame = window->frame();
    // The child frame dies with its parent without a close event, so frame_destroyed must close
    // the instance.
    parent->Destroy();
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_EQ(probe.finalized, 1);
    EXPECT_FALSE(device->find("window", "Probe"));
}

TEST_F(ToolWindowTest, TheConsoleParentIsTheMainWindowAndWordsAreNotObjects) {
    auto& main = open_frame();
    OpenArgs args;
    // Passes the main window's module, not its frame; window_parent has to reach through it to the
    // frame.
    args.positional.emplace_back(device->find("window", window_names::Vantrel));
    EXPECT_EQ(window_parent(args), main.frame());
    args.positional.emplace_back(std::string("foo"));
    // A string cannot be read as a list of ints, so this throws rather than returning empty.
    EXPECT_THROW(window_arg<std::vector<int>>(args, 0, "JobInfo", "a list of operations"),
                 WindowArgumentError);
    // window_arg positions count after the parent, so 0 is "foo" and 1 holds nothing.
    EXPECT_EQ(window_arg<std::string>(args, 0, "RasterWizard", "a script name"), "foo");
    EXPECT_FALSE(window_arg<std::string>(args, 1, "RasterWizard", "a script name"));
}

// The main frame stands on the same skeleton; whichever way it ends, its close also ends its
// device. Each way gets a fresh device, since the last one has stopped.
struct MainFrameEnd {
    const char* how;
    std::function<void(Device&, MainFrame&)> end;
};

void send_menu(MainFrame& frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.GetEventHandler()->ProcessEvent(command);
}

const MainFrameEnd main_frame_ends[] = {
    {"close_box", [](Device&, MainFrame& frame) { frame.Close(); }},
    {"ctrl_w", [](Device&, MainFrame& frame) { send_menu(frame, CLOSE_ACCELERATOR_ID); }},
    {"exit", [](Device&, MainFrame& frame) { send_menu(frame, wxID_EXIT); }},
    {"console_window_close",
     [](Device& device, MainFrame&) { device.close("window", window_names::Vantrel); }},
    {"device_shutdown_thread",
     [](Device& device, MainFrame&) {
         // Captures the device by reference; safe only because the thread is joined before the
         // lambda returns.
         std::thread scheduler([&device] { device.close("window", window_names::Vantrel); });
         scheduler.join();
     }},
    // The toolkit tears the frame down without a close event.
    {"frame_destroyed", [](Device&, MainFrame& frame) { frame.Destroy(); }},
};

class MainFrameEndTest : public GuiFixture, public ::testing::WithParamInterface<MainFrameEnd> {
protected:
    // The signal hub goes with the kernel once the last device has ended.
    std::vector<std::string> tree_listeners() {
        // The hub is null once the kernel has gone, which counts as no listeners; names are keyed
        // by the device uid plus ";rebuild_tree".
        auto hub = kernel->signaler();
        return hub ? hub->listener_names(std::to_string(device->uid()) + ";rebuild_tree")
                   : std::vector<std::string>{};
    }
};

TEST_P(MainFrameEndTest, FinalizesStopsItsListenersAndEndsItsDevice) {
    auto& main = open_frame();
    wxWeakRef<MainFrame> frame = main.frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->GetAcceleratorTable()->IsOk());
    EXPECT_FALSE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    // A second open of the main window returns the module that already holds the frame.
    EXPECT_EQ(device->open("window", window_names::Vantrel), frame_module);
    // Waits for the tree listener to appear, so its absence at the end proves it was removed.
    EXPECT_TRUE(pump_until([&] { return !tree_listeners().empty(); }));
    GetParam().end(*device, *frame);
    EXPECT_TRUE(pump_until([&] { return !frame; }));
    EXPECT_FALSE(device->find("window", window_names::Vantrel));
    EXPECT_EQ(main.state, STATE_END);
    EXPECT_TRUE(device->get_attr("gui")->is_none());
    // The main frame's on_close ends its device, whichever way the frame went.
    EXPECT_EQ(device->state.load(), STATE_TERMINATE);
    EXPECT_TRUE(pump_until([&] { return tree_listeners().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, MainFrameEndTest, ::testing::ValuesIn(main_frame_ends),
                         [](const auto& info) { return std::string(info.param.how); });

// Every name of the table is registered once the GUI module has registered its windows, but
// the raster wizard's and the camera's, which their own rooms register beside these.
TEST_F(ToolWindowTest, EveryWindowOfTheTableIsRegistered) {
    // These two names are expected to have no factory here, since their own registrations run
    // apart from register_windows.
    const std::set<std::string> registered_by_their_rooms = {"RasterWizard", "CameraInterface"};
    EXPECT_TRUE(kernel->registry().find("window", window_names::Vantrel));
    for (const auto& spec : window_table())
        EXPECT_EQ(kernel->registry().find("window", spec.name).has_value(),
                  !registered_by_their_rooms.contains(spec.name))
            << spec.name;
}

} // namespace
} // namespace vantrel::gui::testing
