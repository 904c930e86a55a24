/*
 * Tests ZoomPanView inside a real 300 x 200 frame that it fills. SetUp installs a painter that
 * counts its calls and draws a 10 x 10 black picture with one red corner pixel, then pumps events
 * until the layout has sized the view. mouse() builds mouse events and hands them straight to the
 * view's handler, so no real pointer is needed. The first test checks the fitted scale and which
 * colours land where, the wheel's 1.1 and 0.9 steps (with and without inversion), a drag's exact
 * pan, and how many changes and paints these cause. The second test checks that on_mouse_first can
 * take the wheel and that a right press reaches on_right_click.
 */
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/raster/zoom_pan_view.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace vantrel::gui {
namespace {

// A 10 x 10 picture: black with one red pixel at (0, 0).
wxImage red_corner() {
    wxImage image(10, 10);
    image.SetRGB(wxRect(0, 0, 10, 10), 0, 0, 0);
    image.SetRGB(0, 0, 255, 0, 0);
    return image;
}

wxColour colour_at(const wxBitmap& bitmap, int x, int y) {
    const wxImage image = bitmap.ConvertToImage();
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

class ZoomPanViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "zoom pan", wxDefaultPosition, wxSize(300, 200));
        view = new ZoomPanView(frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        view->set_painter([this](wxDC& dc, const ViewMatrix& m) {
            ++paints;
            draw_under_view(dc, bitmap, m);
        });
        frame->Show();
        frame->Layout();
        // Waits until the sizer has given the view its real width; before that a fit would only
        // see the 1 x 1 floor.
        testing::pump_until([this] { return view->GetClientSize().x > 100; });
    }
    void TearDown() override { frame->Destroy(); }

    void mouse(wxEventType type, wxPoint at, int rotation = 0) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_wheelRotation = rotation;
        // A rotation equal to the delta is one wheel notch.
        event.m_wheelDelta = 120;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    ZoomPanView* view = nullptr;
    wxImage bitmap = red_corner();
    int paints = 0;
};

TEST_F(ZoomPanViewTest, ThePictureFollowsTheFitTheWheelAndTheDrag) {
    view->fit({0, 0, 10, 10});
    view->redraw();
    const wxSize size = view->picture().GetSize();
    EXPECT_EQ(size, view->GetClientSize());
    // Fitted: the picture fills the height, centred, its pixels kept square and crisp.
    const double scale = view->view().GetScaleX();
    // The client is wider than it is tall, so its height bounds the fit of the 10 x 10 box.
    EXPECT_DOUBLE_EQ(scale, size.y / 10.0);
    // Pixel centres are sampled, so rounding at block edges cannot pick the neighbouring colour.
    const geom::Point red = view->view().TransformPoint({0.5, 0.5});
    EXPECT_EQ(colour_at(view->picture(), static_cast<int>(red.x), static_cast<int>(red.y)),
              wxColour(255, 0, 0));
    const geom::Point black = view->view().TransformPoint({1.5, 0.5});
    EXPECT_EQ(colour_at(view->picture(), static_cast<int>(black.x), static_cast<int>(black.y)),
              wxColour(0, 0, 0));
    // Window point (1, 1) lies in the side margin left by centring the height-fitted square in the
    // wider window.
    EXPECT_EQ(colour_at(view->picture(), 1, 1), wxColour(255, 255, 255)) << "outside is white";

    int changes = 0;
    view->on_view_changed = [&] { ++changes; };
    const int before = paints;
    // One notch zooms in by 1.1 about the pointer.
    mouse(wxEVT_MOUSEWHEEL, {150, 100}, 120);
    EXPECT_NEAR(view->view().GetScaleX(), scale * 1.1, 1e-9);
    view->set_zoom_invert(true);
    // With inversion on, the same notch zooms out by 0.9.
    mouse(wxEVT_MOUSEWHEEL, {150, 100}, 120);
    EXPECT_NEAR(view->view().GetScaleX(), scale * 1.1 * 0.9, 1e-9);

    // Zoomed in far enough that the picture passes the window's edges: still in place.
    for (int i = 0; i < 12; ++i)
        mouse(wxEVT_MOUSEWHEEL, {20, 20}, 120);
    // After twelve more notches about (20, 20), the picture reaches past the window edges. The
    // points 0.75 and 1.25 sit on either side of the pixel edge at 1, so they test the cropped
    // block drawing.
    const geom::Point corner = view->view().TransformPoint({0.75, 0.75});
    EXPECT_EQ(colour_at(view->picture(), static_cast<int>(corner.x), static_cast<int>(corner.y)),
              wxColour(255, 0, 0));
    const geom::Point beside = view->view().TransformPoint({1.25, 1.25});
    EXPECT_EQ(colour_at(view->picture(), static_cast<int>(beside.x), static_cast<int>(beside.y)),
              wxColour(0, 0, 0));
    const geom::Matrix zoomed = view->view().matrix();
    // A drag by (+20, -5) must pan by exactly that. The motion after release must change nothing.
    mouse(wxEVT_LEFT_DOWN, {50, 50});
    mouse(wxEVT_MOTION, {70, 45});
    mouse(wxEVT_LEFT_UP, {70, 45});
    mouse(wxEVT_MOTION, {200, 200});
    EXPECT_NEAR(view->view().GetTranslateX(), zoomed.e + 20, 1e-9);
    EXPECT_NEAR(view->view().GetTranslateY(), zoomed.f - 5, 1e-9);
    // 15 = 2 wheel notches + 12 wheel notches + 1 drag motion. Presses, releases and the motion
    // after release neither report a change nor paint.
    EXPECT_EQ(changes, 15);
    EXPECT_EQ(paints, before + 15);
}

TEST_F(ZoomPanViewTest, AnOwnerCanTakeTheMouseFirstAndTheRightClick) {
    std::optional<wxPoint> right;
    view->on_right_click = [&](wxPoint at) { right = at; };
    // The hook takes only wheel events; everything else still reaches the view's own handling.
    view->on_mouse_first = [](wxMouseEvent& e) { return e.GetEventType() == wxEVT_MOUSEWHEEL; };
    const geom::Matrix before = view->view().matrix();
    mouse(wxEVT_MOUSEWHEEL, {150, 100}, 120);
    EXPECT_EQ(view->view().matrix(), before);
    // The right press is not taken by the hook, so it reaches on_right_click with its window point
    // unchanged.
    mouse(wxEVT_RIGHT_DOWN, {12, 34});
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, wxPoint(12, 34));
}

} // namespace
} // namespace vantrel::gui
