/*
 * Stands between the rules, which decide what the wizard shows and asks for, the runner, whose
 * worker makes the pictures on a device thread, and the zoomable preview. A change goes through
 * picture_wanted() to rules_.changed(). When a pass ends, the runner's picture_ready callback
 * leads to show_picture(), which takes the runner's output once per serial. paint() then draws the
 * full picture's own pixels when zoomed in far enough, or else the thumbnail, and overlays status
 * and error text. Each signal handler times itself into longest_busy_.
 */
#include "gui/wx/raster/raster_wizard_panel.h"

#include "gui/scene/scene_settings.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace vantrel::gui {

namespace {

// The thumbnail's bytes copied into a toolkit picture; the GUI thread does nothing more with
// the pixels than this copy.
wxImage to_wx(const image::Image& rgb) {
    const int w = rgb.width(), h = rgb.height();
    // The rows are copied one at a time because an OpenCV matrix row may be followed by padding,
    // so the pixels cannot be taken as one block.
    auto* data = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(w) * h * 3));
    const cv::Mat& pixels = rgb.pixels();
    for (int y = 0; y < h; ++y)
        std::memcpy(data + static_cast<std::size_t>(y) * w * 3, pixels.ptr(y),
                    static_cast<std::size_t>(w) * 3);
    return wxImage(w, h, data); // the picture frees the bytes
}

} // namespace

// The runner is shared. Its worker loop is started through the device's threaded() under the name
// "RasterWizard", and it is given picture_ready to call when a pass ends.
RasterWizardPanel::RasterWizardPanel(wxWindow* parent, Device& device,
                                     std::function<void()> ask_picture,
                                     std::function<void()> picture_ready)
    : wxPanel(parent, wxID_ANY)
    , device_(device)
    , ask_picture_(std::move(ask_picture))
    , runner_(std::make_shared<WizardRunner>(
          WizardRunner::script_pipeline(),
          [&device](std::function<void()> loop) {
              device.threaded(std::move(loop), "RasterWizard");
          },
          std::move(picture_ready)))
    , rules_(runner_) {
    preview_ = new ZoomPanView(this);
    preview_->SetToolTip(tr("Processed image preview"));
    preview_->set_painter([this](wxDC& dc, const ViewMatrix& view) { paint(dc, view); });
    // A zoom or pan only repaints from the pictures already held; it does not start a pass.
    preview_->on_view_changed = [this] { preview_->redraw(); };
    preview_->on_right_click = [this](wxPoint at) { popup_scripts(at); };

    steps_ = new wxListBox(this, wxID_ANY);
    steps_->SetToolTip(tr("Image operations applied in order to generate a raster image."));
    steps_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { select_step(e.GetSelection()); });
    process_ = new wxBitmapButton(this, wxID_ANY, icon("icons8_fantasy_50").GetBitmap());
    process_->SetBackgroundColour(wxColour(0, 255, 0));
    process_->SetToolTip(tr("Process Image and Export"));
    panel_area_ = new wxPanel(this, wxID_ANY);
    panel_area_->SetSizer(new wxBoxSizer(wxVERTICAL));

    auto* left = new wxBoxSizer(wxVERTICAL);
    // The list and button together take 301 pixels, but the list is never shorter than 40.
    // Example: a button 56 high leaves the list 245.
    const int list_height = std::max(40, 301 - process_->GetBestSize().y);
    steps_->SetMinSize(wxSize(-1, list_height));
    left->Add(steps_, 0, wxEXPAND);
    left->Add(process_, 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(left, 1, wxEXPAND);
    bottom->Add(panel_area_, 2, wxEXPAND);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(preview_, 2, wxEXPAND);
    main->Add(bottom, 1, wxEXPAND);
    SetSizer(main);
    // The zoom direction is read from the scene setting once, when the panel is built.
    preview_->set_zoom_invert(scene_settings::mouse_zoom_invert.get(device.device_root()));
}

RasterWizardPanel::~RasterWizardPanel() {
    detach();
}

void RasterWizardPanel::detach() {
    runner_->detach();
}

void RasterWizardPanel::busy_for(std::chrono::steady_clock::time_point start) {
    // Only the maximum is kept. A handler that took 30 ms after one that took 120 ms leaves 120
    // ms.
    longest_busy_ =
        std::max<std::chrono::nanoseconds>(longest_busy_, std::chrono::steady_clock::now() - start);
}

void RasterWizardPanel::note_preview_size() {
    // Before the first layout the panel has no size of its own yet: the window's designed one.
    const wxSize size = preview_->GetClientSize();
    // Example: an unlaid 0 x 0 preview reports 605 x 424, and an 800 x 300 one reports 800 x 424.
    rules_.set_preview_size(std::max(size.x, 605), std::max(size.y, 424));
}

void RasterWizardPanel::load_script(const std::string& name) {
    note_preview_size();
    // When the rules do not load the script, the list, the step panel and the preview stay as they
    // were.
    if (!rules_.load_script(device_, name))
        return;
    fill_steps();
    show_panel();
    preview_->redraw();
}

void RasterWizardPanel::fill_steps() {
    wxArrayString names;
    for (const auto& step : rules_.steps())
        names.Add(tr_utf8(step.name).empty() ? wx_text(step.name) : tr(step.name.c_str()));
    steps_->Set(names);
}

void RasterWizardPanel::select_step(int row) {
    // A negative row, which the toolkit sends for no selection, clears the rules' selection.
    rules_.select(row >= 0 ? std::optional<std::size_t>(row) : std::nullopt);
    // When called from code rather than by a click, this moves the list's highlight to the row. It
    // is left alone when already there.
    if (row >= 0 && steps_->GetSelection() != row)
        steps_->SetSelection(row);
    show_panel();
}

void RasterWizardPanel::show_panel() {
    wxSizer* sizer = panel_area_->GetSizer();
    // Clear(true) destroys the previous step panel, so panel_ is reset before anything can reach
    // the destroyed window.
    sizer->Clear(true);
    panel_ = nullptr;
    const std::optional<std::size_t> shown = rules_.shown_step();
    if (shown) {
        planning::ScriptStep& step = rules_.steps()[*shown];
        panel_ = make_step_panel(panel_area_, step.name);
        sizer->Add(panel_, 1, wxEXPAND);
        // The step panel gets ask_picture_, so a change the user makes there asks for a new pass.
        panel_->set_operation(step, ask_picture_, rules_.image());
    }
    // Both layouts run so that the new panel gets its room.
    Layout();
    panel_area_->Layout();
}

void RasterWizardPanel::picture_wanted() {
    const auto start = std::chrono::steady_clock::now();
    note_preview_size();
    rules_.changed();
    preview_->redraw();
    busy_for(start);
}

void RasterWizardPanel::show_picture() {
    const auto start = std::chrono::steady_clock::now();
    const WizardOutput out = runner_->output();
    // A signal that brings no new pass, such as one sent after the view moved, only repaints.
    if (out.serial != shown_serial_) {
        shown_serial_ = out.serial;
        shown_error_ = out.error;
        // The thumbnails are compared as pointers, so the costly conversion runs only for a new
        // thumbnail object.
        if (out.thumbnail != shown_thumbnail_) {
            shown_thumbnail_ = out.thumbnail;
            shown_ = out.thumbnail ? to_wx(*out.thumbnail) : wxImage();
            // The size the thumbnail stands for is handed to draw_under_view with it in paint().
            shown_stands_for_ = wxSize(out.shown_width, out.shown_height);
        }
        full_ = out.picture;
        // The crop cache is dropped so the next paint crops the new picture, even if the visible
        // part is the same.
        full_part_ = wxImage();
        if (rules_.take_centering(out)) {
            const geom::BBox whole(0, 0, out.shown_width, out.shown_height);
            // The view is fitted to the content box when the output gives one, or else to the
            // whole shown area from its origin.
            preview_->fit(out.content_box.value_or(whole));
        }
    }
    preview_->redraw();
    busy_for(start);
}

void RasterWizardPanel::emphasis_changed(const elements::Elemental& store) {
    note_preview_size();
    // When the rules keep their image, nothing is cleared.
    if (!rules_.choose_image(store))
        return;
    // Every picture of the old image is dropped so that none of it is drawn over the new one.
    shown_ = wxImage();
    shown_thumbnail_.reset();
    full_.reset();
    full_part_ = wxImage();
    show_panel();
    preview_->redraw();
}

ApplyAnswer RasterWizardPanel::apply(elements::Elemental& store) {
    return rules_.apply(store);
}

void RasterWizardPanel::paint(wxDC& dc, const ViewMatrix& view) {
    const std::optional<std::string> status = rules_.status_text();
    // Without an image nothing is drawn under the text. With one, the full pixels are drawn when
    // possible, or else the thumbnail.
    if (rules_.image() && !paint_full_pixels(dc, view) && shown_.IsOk())
        draw_under_view(dc, shown_, view, shown_stands_for_);
    if (status)
        draw_status_text(dc, tr(status->c_str()));
    if (!shown_error_.empty())
        draw_status_text(dc, (status ? "\n" : "") + wx_text(shown_error_));
}

bool RasterWizardPanel::paint_full_pixels(wxDC& dc, const ViewMatrix& view) {
    // Window pixels per full-size pixel: below 1 the shown picture is as fine as the window.
    const geom::Matrix m = view.matrix();
    // Only a view without rotation or skew, scaled at least 1 on both axes, qualifies. Example: a
    // = d = 2 draws each full-size pixel over 2 x 2 window pixels.
    if (!full_ || m.b != 0 || m.c != 0 || m.a < 1 || m.d < 1)
        return false;
    const wxSize window = dc.GetSize();
    const auto inverse = m.inverse();
    if (!inverse)
        return false;
    const geom::Point a = inverse->apply({0, 0}),
                      b = inverse->apply({double(window.x), double(window.y)});
    // Example: a.x = 100.5 and b.x = 400.5 give left 100 and right 402. The +1 covers the pixel
    // cut at the far edge.
    const int left = std::clamp(static_cast<int>(std::floor(a.x)), 0, full_->width());
    const int top = std::clamp(static_cast<int>(std::floor(a.y)), 0, full_->height());
    const int right = std::clamp(static_cast<int>(std::ceil(b.x)) + 1, 0, full_->width());
    const int bottom = std::clamp(static_cast<int>(std::ceil(b.y)) + 1, 0, full_->height());
    // When the view lies wholly outside the picture, true is returned, so the thumbnail is not
    // drawn either.
    if (right <= left || bottom <= top)
        return true;
    // Only the part in the window is turned into the toolkit's picture, once per view.
    const wxRect part(left, top, right - left, bottom - top);
    // The crop is reused while the visible part is unchanged; show_picture() clears it when new
    // output arrives.
    if (!full_part_.IsOk() || part != full_part_at_) {
        full_part_ = to_wx(image::to_rgb(
            image::transparent_to_white(image::crop(*full_, left, top, right, bottom))));
        full_part_at_ = part;
    }
    // The translation makes the crop's pixel (0, 0) land where the picture's (left, top) is.
    draw_under_view(dc, full_part_, ViewMatrix(m * geom::Matrix::translation(left, top)));
    return true;
}

std::vector<std::string> RasterWizardPanel::script_menu() const {
    return RasterWizardRules::script_names(device_);
}

void RasterWizardPanel::popup_scripts(wxPoint at) {
    const std::vector<std::string> names = script_menu();
    if (names.empty())
        return;
    wxMenu menu;
    auto* scripts = new wxMenu;
    for (std::size_t i = 0; i < names.size(); ++i)
        scripts->Append(static_cast<int>(wxID_HIGHEST + 1 + i), wx_text(names[i]));
    menu.AppendSubMenu(scripts, tr("Raster Script"));
    const int chosen = preview_->GetPopupMenuSelectionFromUser(menu, at);
    const int index = chosen - wxID_HIGHEST - 1;
    // A dismissed menu returns wxID_NONE, which gives a negative index and loads nothing.
    if (index >= 0 && index < static_cast<int>(names.size()))
        load_script(names[static_cast<std::size_t>(index)]);
}

} // namespace vantrel::gui
