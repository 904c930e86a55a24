#pragma once
// The advertisement window ("Advert"): three pictures fetched from the maker's web server on a
// thread of the window's own, shown one at a time with two arrows; a click on the picture
// opens the maker's web page. The thread hands each picture over as an image buffer through
// the GUI thread's hop, which finds nothing to do once the window has closed; the bitmap is
// made on the GUI thread. Closing ends the instance (it can open again) and cancels the fetch,
// so neither a close nor the program's exit waits for a server that does not answer.
#include "gui/windows/advert_pictures.h"
#include "gui/wx/windows/tool_window.h"

#include <atomic>
#include <memory>
#include <vector>
#include <wx/bmpbuttn.h>
#include <wx/statbmp.h>

namespace vantrel::gui {

class AdvertWindow final : public ToolWindow {
public:
    AdvertWindow(Device& device, const OpenArgs& args, FetchLimits limits = {});
    ~AdvertWindow() override;

    // For tests: what is shown, and the arrows as the user presses them.
    std::size_t pictures() const { return bitmaps_.size(); }
    wxRect shown_rect() const;
    bool showing_logo() const { return showing_logo_; }
    void press_left();
    void press_right();
    void click_picture();

private:
    void on_open(Channel& channel) override;
    void on_close(Channel& channel) override;
    void add_picture(const image::Image& picture, bool show);
    void jump_image(std::size_t position);

    struct Fetch {
        std::atomic<bool> cancel{false};
    };
    // Shared with the fetching thread; its cancel is set at close.
    std::shared_ptr<Fetch> fetch_ = std::make_shared<Fetch>();
    FetchLimits limits_;
    Device* kernel_;
    wxPanel* panel_ = nullptr;
    wxStaticBitmap* picture_ = nullptr;
    std::vector<wxBitmap> bitmaps_;
    AdvertCarousel carousel_;
    bool showing_logo_ = true;
};

} // namespace vantrel::gui
