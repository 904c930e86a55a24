#pragma once
// The one skeleton of every tool window. A window is two objects: the ToolWindow is the Module
// the device holds (and opens, restores and closes by name), the ToolFrame is the toolkit frame
// that wx owns and destroys. The module keeps a weak reference to the frame, the frame a weak
// pointer to the module, so either may go first.
//
// A window derives from ToolWindow, checks its own arguments and builds its controls on
// frame() in its constructor, and overrides on_open (settings, fill, listeners.listen/watch)
// and on_close (anything beyond the listeners, which the base removes). Registration is one
// line in window_registration.cpp:
//
//     class SpoolerWindow final : public ToolWindow {
//     public:
//         SpoolerWindow(Device& device, const OpenArgs& args)
//             : ToolWindow(window_names::JobSpooler, args) { /* controls on frame() */ }
//     private:
//         void on_open(Channel&) override {
//             listeners().listen(owner(), "spooler;queue", [this](auto&) { refresh(); });
//         }
//     };
//
// The close rule: the first close of the frame (close box, Ctrl+W, a button, Close()) marks
// the module STATE_END and closes the instance on its device, whose finalize asks the frame to
// close again; that second request is vetoed and the first one destroys the frame. A close by
// the program (the console, a device shutdown on its scheduler thread) closes the instance
// first; finalize then closes the frame on the GUI thread. Either way finalize runs once.
//
// The main frame stands on the same skeleton: it is not a row of the window table (its row is
// main_window_spec()), builds its own frame class through the FrameMaker constructor, installs
// Ctrl+W on itself with its zoom keys, and its on_close ends its device.
#include "gui/windows/listeners.h"
#include "gui/windows/window_args.h"
#include "gui/windows/window_table.h"
#include "kernel/device.h"
#include "kernel/module.h"

#include <functional>
#include <memory>
#include <span>
#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/weakref.h>
#include <wx/wx.h>

namespace vantrel::gui {

// Something that shows a frame other windows can float on: the main frame and every window.
class FrameOwner {
public:
    virtual ~FrameOwner() = default;
    // GUI thread only; null once the frame is gone.
    virtual wxWindow* frame_window() const = 0;
};

// The parent at position 0 of the open arguments: a frame (from the GUI), a window instance
// that owns one (the console passes the device's main frame), or nothing.
wxWindow* window_parent(const OpenArgs& args);

// The command of the Ctrl+W accelerator.
inline constexpr int CLOSE_ACCELERATOR_ID = wxID_HIGHEST + 4000;
// Gives `window` the accelerator Ctrl+W, asking it to close (a frame already destroyed is left
// alone), and the window's own keys beside it (the main frame's zoom keys).
void accelerator_table(wxTopLevelWindow& window, std::span<const wxAcceleratorEntry> own_keys = {});
// The frame style of a window: see FrameStyle.
long window_style(const WindowSpec& spec, bool has_parent);

class ToolWindow;

// The frame of a window. A window whose frame holds more than controls on a panel (the main
// frame) derives its own frame class from it.
class ToolFrame : public wxFrame {
public:
    ToolFrame(wxWindow* parent, long style);
    ~ToolFrame() override;

    void set_module(std::weak_ptr<ToolWindow> module) { module_ = std::move(module); }
    void forget_module() { module_.reset(); }

private:
    void on_close(wxCloseEvent& event);

    std::weak_ptr<ToolWindow> module_;
};

class ToolWindow : public Module, public Restorable, public FrameOwner {
public:
    // Builds the hidden frame from the window's row of the window table and the parent at
    // position 0 of `args`: style, size, icon, translated title and, with a parent, Ctrl+W.
    ToolWindow(const char* name, const OpenArgs& args);
    // The same from a row of the caller's (which outlives the window).
    ToolWindow(const WindowSpec& spec, const OpenArgs& args);
    // The same with a frame of the window's own class, built by `make_frame` from the parent
    // and the style.
    using FrameMaker = std::function<ToolFrame*(wxWindow* parent, long style)>;
    ToolWindow(const WindowSpec& spec, const OpenArgs& args, const FrameMaker& make_frame);
    ~ToolWindow() override;

    // Runs on_open, lays the frame out and shows it.
    void initialize(Channel& channel) final;
    // Runs on_close, removes the listeners and closes the frame on the GUI thread.
    void finalize(Channel& channel) final;
    void shutdown(Channel& channel) override;
    // A second open: the base changes nothing (neither raises nor shows the frame).
    void restore(const OpenArgs& args) override {}

    const WindowSpec& spec() const { return *spec_; }
    // GUI thread only; null once the frame is gone.
    ToolFrame* frame() const { return frame_.get(); }
    wxWindow* frame_window() const override { return frame_.get(); }
    // The device the window is open on; valid between attach and detach.
    Device& owner() const { return *device(); }

    // The frame went away without a close event (its parent was destroyed).
    void frame_destroyed();
    // The first close of the frame: true to let it be destroyed.
    bool close_requested(bool can_veto);

protected:
    virtual void on_open(Channel& channel) {}
    virtual void on_close(Channel& channel) {}
    Listeners& listeners() { return listeners_; }
    wxWindow* parent() const { return parent_.get(); }

private:
    // Closes the frame on the GUI thread, storing the focused field's text first when asked;
    // a frame already gone is left alone.
    void close_frame_later(bool commit_edit);

    const WindowSpec* spec_;
    wxWeakRef<wxWindow> parent_;
    wxWeakRef<ToolFrame> frame_;
    Listeners listeners_;
};

// The factory of a window class, for the registration in window_registration.cpp.
template <class T> std::shared_ptr<Object> make_window(Device& device, const OpenArgs& args) {
    return std::make_shared<T>(device, args);
}

} // namespace vantrel::gui
