#pragma once
// The scene panel: it owns the scene with its widgets and an off-screen buffer. The redraw job
// (scheduled on the device at the frame rate) paints the scene into the buffer on the GUI
// thread, and paint events only copy the buffer. Pointer events become the scene's named
// events; the panel holds the mouse while a button is down.
#include "gui/redraw_job.h"
#include "gui/scene/widgets/scene_widgets.h"
#include "kernel/device.h"
#include "kernel/job.h"

#include <atomic>
#include <functional>
#include <memory>
#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/wx.h>

namespace vantrel::gui {

// Hands the scene's requests to the project tree once the frame has given one; until then
// they do nothing.
class TreeHooksForwarder final : public TreeHooks {
public:
    TreeHooks* target = nullptr;
    void select_in_tree_by_selected() override {
        if (target)
            target->select_in_tree_by_selected();
    }
    void activate_selected_node() override {
        if (target)
            target->activate_selected_node();
    }
    void create_menu(const elements::ElementPtr& element) override {
        if (target)
            target->create_menu(element);
    }
};

class ScenePanel final : public wxPanel, public SceneHost {
public:
    // Shows the store of the device's root (an empty one when it has none).
    ScenePanel(wxWindow* parent, Device& device);
    ~ScenePanel() override;

    // The device is going away: no more redraws or events.
    void detach();
    // The tree that answers the scene's clicks; null for none. It must outlive the panel or
    // be taken back.
    void set_tree(TreeHooks* tree) { tree_.target = tree; }

    void request_refresh() override;
    void request_refresh_at_once() override;
    void set_cursor(Cursor cursor) override;
    geom::Point window_size() const override;

    Scene& scene() { return *scene_; }
    SceneWidgets& widgets() { return *widgets_; }
    LaserPath& laser_path() { return laser_path_; }
    RedrawJob& redraw_job() { return *job_; }
    const wxBitmap& buffer() const { return buffer_; }

    // Draws the scene into the buffer now (GUI thread).
    void draw_buffer();
    // Mode 0 (rapid moves) shows a grey background, any other a red one.
    void set_interpreter_mode(std::int64_t mode);
    void set_fps(double fps);

    // The View menu's zooms about the panel's centre, and the fit to the selection or bed.
    void zoom(double factor);
    void zoom_to_size();

private:
    // False once the panel is detached; else the job is told whether the draw mode holds
    // refreshes back, as every request is.
    bool refresh_allowed();
    void on_paint(wxPaintEvent& event);
    void on_size(wxSizeEvent& event);
    void on_mouse(wxMouseEvent& event);
    void send(const wxPoint& at, const std::string& name);

    // Let go by detach, which a device shutting down calls from its own thread.
    std::atomic<Device*> device_;
    std::shared_ptr<elements::Elemental> store_;
    TreeHooksForwarder tree_;
    // The device's "Scene" module, opened by the panel and closed when it lets go, which takes
    // the toolkit's render caches off the elements while the toolkit is still there.
    std::shared_ptr<Scene> scene_;
    SceneContext context_;
    LaserRender renderer_;
    LaserPath laser_path_;
    std::unique_ptr<SceneWidgets> widgets_;
    std::shared_ptr<RedrawJob> job_;
    std::shared_ptr<Job> scheduled_;
    wxBitmap buffer_;
    wxColour background_;
    bool fitted_ = false;
    // The frame that follows a long one, run on a timer: the toolkit hears the pointer and the
    // display between the frames of a chain, as it would not between pending calls.
    wxTimer next_frame_timer_;
    std::function<void()> next_frame_;
};

} // namespace vantrel::gui
