#pragma once
// The advertisement window's rules without the toolkit: where its three pictures are fetched
// from, how a fetched body becomes a picture to show (decoded by the image layer, scaled to fit
// 800 x 650, red-green-blue), where a picture and the logo are placed in the 800 x 680 panel,
// and the arrows that step through the pictures with wrap-around.
#include "gui/windows/http_fetcher.h"
#include "platform/image/image.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::gui {

inline constexpr int ADVERT_PANEL_WIDTH = 800;
inline constexpr int ADVERT_PANEL_HEIGHT = 680;
// The box a picture is scaled into; the arrows sit beside its middle.
inline constexpr int ADVERT_FIT_WIDTH = 800;
inline constexpr int ADVERT_FIT_HEIGHT = 650;
// A fetched picture may declare at most this many pixels (10000 x 10000) before it is decoded.
inline constexpr std::uint64_t ADVERT_MAX_PIXELS = 10000ull * 10000ull;

// A rectangle of the panel in pixels, x to the right, y down.
struct PanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

// The addresses of "/ad/ad1.jpg", "/ad/ad2.jpg" and "/ad/ad3.jpg" below the maker's web
// address; none when it is empty.
std::vector<std::string> advert_picture_addresses(std::string_view web_address);

// A picture of w x h enlarged or reduced by r = min(800 / w, 650 / h), each side cut to whole
// pixels.
PanelRect advert_picture_size(int width, int height);
// A picture of that size shown at ((800 - w) / 2, (680 - h) / 2), cut to whole pixels.
PanelRect advert_picture_place(int width, int height);
// The logo shown at (400 - w / 2, 300 - h / 2), cut to whole pixels.
PanelRect advert_logo_place(int width, int height);

// A fetched body as the picture to show, or nothing when it is not a picture (or declares more
// than ADVERT_MAX_PIXELS).
std::optional<image::Image> advert_picture(std::string_view body);

// The fetching thread's body: each address in turn, each picture that came back handed to
// `deliver` (on the calling thread) with the index of its address. Ends early once `cancel` is
// set.
void fetch_advert_pictures(const HttpFetcher& fetcher, const std::vector<std::string>& addresses,
                           const std::atomic<bool>& cancel,
                           const std::function<void(std::size_t, image::Image)>& deliver);

// The list of shown pictures and the present one. The arrows wrap around; with no picture
// they do nothing.
class AdvertCarousel {
public:
    std::size_t size() const { return size_; }
    std::size_t position() const { return position_; }
    // One more picture, at the end; the position stays.
    void add() { ++size_; }
    // The position after the left or right arrow; nothing when there is no picture.
    std::optional<std::size_t> left();
    std::optional<std::size_t> right();

private:
    std::size_t size_ = 0;
    std::size_t position_ = 0;
};

} // namespace vantrel::gui
