/*
 * Shows an advert panel at a fixed size. It starts with the program logo and has left and right
 * arrows to step through pictures fetched in the background. on_open derives picture addresses
 * from the web_url setting and starts a worker thread. The worker passes each fetched picture to
 * the GUI thread, where it is stored and counted in carousel_, and the picture from the first
 * address is shown. fetch_ is shared by the window and the worker through its own copy; closing or
 * destroying the window sets its cancel flag, which stops the fetch and any pending deliveries.
 * Clicking the picture opens the maker's web page.
 */
#include "gui/wx/windows/advert_window.h"

#include "gui/web_page.h"
#include "gui/window_names.h"
#include "gui/wx/app.h"
#include "gui/wx/browser.h"
#include "gui/wx/icons.h"
#include "gui/wx/windows/window_factories.h"
#include "gui/wx/wx_canvas.h"

#include <wx/sizer.h>

namespace vantrel::gui {

namespace {

// Goes through to_wx_image to convert the image for display.
wxBitmap bitmap_of(const image::Image& rgb) {
    return wxBitmap(to_wx_image(rgb));
}

} // namespace

AdvertWindow::AdvertWindow(Device& device, const OpenArgs& args, FetchLimits limits)
    : ToolWindow(window_names::Advert, args) {
    wxFrame* frame = this->frame();
    panel_ = new wxPanel(frame, wxID_ANY, wxDefaultPosition,
                         wxSize(ADVERT_PANEL_WIDTH, ADVERT_PANEL_HEIGHT));
    const wxBitmap logo = icon("icon_ferrowin_big").GetBitmap(false);
    // The logo's place in the panel is derived from its own width and height.
    const PanelRect place = advert_logo_place(logo.GetWidth(), logo.GetHeight());
    picture_ = new wxStaticBitmap(panel_, wxID_ANY, logo, wxPoint(place.x, place.y),
                                  wxSize(place.width, place.height));
    auto* left = new wxBitmapButton(panel_, wxID_ANY, icon("icons8_left").GetBitmap(),
                                    wxPoint(0, 275), wxSize(50, 50));
    auto* right = new wxBitmapButton(panel_, wxID_ANY, icon("icons8_right").GetBitmap(),
                                     wxPoint(750, 275), wxSize(50, 50));
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Stretch spacers on both sides centre the fixed-size panel vertically in the frame.
    column->AddStretchSpacer();
    column->Add(panel_, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    column->AddStretchSpacer();
    frame->SetSizer(column);

    left->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press_left(); });
    right->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press_right(); });
    kernel_ = &device.device_root();
    picture_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { click_picture(); });

    // Kept for on_open, which copies the limits into the worker's fetcher.
    limits_ = limits;
}

AdvertWindow::~AdvertWindow() {
    // Stops a worker that is still fetching after the window is destroyed.
    fetch_->cancel = true;
}

void AdvertWindow::on_open(Channel&) {
    if (frame())
        frame()->Centre();
    const std::vector<std::string> addresses =
        advert_picture_addresses(maker_setting(owner().device_root(), WEB_URL_SETTING));
    // With no addresses, no thread starts and the logo stays.
    if (addresses.empty())
        return;
    // The pictures load while the program opens its main window. Each one is handed to the GUI
    // thread, where the window, held alive for the call, takes it unless it has closed.
    std::weak_ptr<Module> self = weak_from_this();
    owner().threaded(
        [fetch = fetch_, self, addresses, limits = limits_] {
            // The fetcher is built on the worker thread from the copied limits.
            const HttpFetcher fetcher(limits);
            auto deliver = [&](std::size_t index, image::Image picture) {
                // Wrapping the picture in a shared pointer to const lets the GUI closure carry and
                // copy it without copying pixels.
                auto shared = std::make_shared<const image::Image>(std::move(picture));
                run_on_gui([self, shared, index] {
                    auto window = std::dynamic_pointer_cast<AdvertWindow>(self.lock());
                    // A delivery queued before the window closed can still run afterwards, so both
                    // the window's life and the cancel flag are checked.
                    if (window && !window->fetch_->cancel)
                        window->add_picture(*shared, index == 0);
                });
            };
            // The cancel flag is passed in so the fetch can stop between or during transfers.
            fetch_advert_pictures(fetcher, addresses, fetch->cancel, deliver);
        },
        "advert");
}

void AdvertWindow::on_close(Channel&) {
    // Ends a transfer that waits for its server within one short poll; the program's exit
    // then never waits for the time-out.
    fetch_->cancel = true;
}

void AdvertWindow::add_picture(const image::Image& picture, bool show) {
    // Pictures arriving after the frame is gone are dropped.
    if (!frame())
        return;
    bitmaps_.push_back(bitmap_of(picture));
    // bitmaps_ and carousel_ grow together, so carousel positions index bitmaps_.
    carousel_.add();
    // Only the first address's picture is shown at once; the others wait for the arrows.
    if (show)
        jump_image(0);
}

void AdvertWindow::jump_image(std::size_t position) {
    // Positions outside the stored pictures are ignored.
    if (position >= bitmaps_.size() || !frame())
        return;
    const wxBitmap& bitmap = bitmaps_[position];
    // The picture's place is recomputed from the size of the bitmap being shown.
    const PanelRect place = advert_picture_place(bitmap.GetWidth(), bitmap.GetHeight());
    picture_->SetBitmap(bitmap);
    picture_->SetSize(place.x, place.y, place.width, place.height);
    showing_logo_ = false;
}

void AdvertWindow::press_left() {
    // When the carousel gives no position, the shown picture stays.
    if (auto position = carousel_.left())
        jump_image(*position);
}

void AdvertWindow::press_right() {
    if (auto position = carousel_.right())
        jump_image(*position);
}

void AdvertWindow::click_picture() {
    open_maker_page_from(frame(), *kernel_, WEB_URL_SETTING);
}

wxRect AdvertWindow::shown_rect() const {
    // The picture control's current rectangle within the panel.
    return picture_->GetRect();
}

std::shared_ptr<Object> make_advert_window(Device& device, const OpenArgs& args) {
    return make_window<AdvertWindow>(device, args);
}

} // namespace vantrel::gui
