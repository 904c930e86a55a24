#include "gui/windows/advert_pictures.h"

#include "platform/image/codec.h"
#include "platform/image/convert.h"
#include "platform/image/geometry.h"

#include <algorithm>
#include <span>

namespace vantrel::gui {

std::vector<std::string> advert_picture_addresses(std::string_view web_address) {
    while (!web_address.empty() && web_address.back() == '/')
        web_address.remove_suffix(1);
    if (web_address.empty())
        return {};
    std::vector<std::string> addresses;
    for (const char* name : {"/ad/ad1.jpg", "/ad/ad2.jpg", "/ad/ad3.jpg"})
        addresses.push_back(std::string(web_address) + name);
    return addresses;
}

PanelRect advert_picture_size(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    const double r = std::min(static_cast<double>(ADVERT_FIT_WIDTH) / width,
                              static_cast<double>(ADVERT_FIT_HEIGHT) / height);
    return {0, 0, static_cast<int>(r * width), static_cast<int>(r * height)};
}

PanelRect advert_picture_place(int width, int height) {
    return {(ADVERT_PANEL_WIDTH - width) / 2, (ADVERT_PANEL_HEIGHT - height) / 2, width, height};
}

PanelRect advert_logo_place(int width, int height) {
    return {static_cast<int>(400 - width / 2.0), static_cast<int>(300 - height / 2.0), width,
            height};
}

std::optional<image::Image> advert_picture(std::string_view body) {
    try {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
        const image::Image decoded =
            image::decode_image(std::span(bytes, body.size()), "advertisement", ADVERT_MAX_PIXELS);
        const PanelRect size = advert_picture_size(decoded.width(), decoded.height());
        if (size.width <= 0 || size.height <= 0)
            return std::nullopt;
        const image::Image rgb = image::to_rgb(decoded);
        // Reduced by area (no aliasing of fine patterns), enlarged by a smooth filter.
        const bool shrinking = size.width < decoded.width();
        return image::resample(rgb, size.width, size.height,
                               shrinking ? image::Resampling::box : image::Resampling::lanczos);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void fetch_advert_pictures(const HttpFetcher& fetcher, const std::vector<std::string>& addresses,
                           const std::atomic<bool>& cancel,
                           const std::function<void(std::size_t, image::Image)>& deliver) {
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (cancel.load(std::memory_order_acquire))
            return;
        if (auto body = fetcher.get(addresses[i], &cancel))
            if (auto picture = advert_picture(*body))
                deliver(i, std::move(*picture));
    }
}

std::optional<std::size_t> AdvertCarousel::left() {
    if (size_ == 0)
        return std::nullopt;
    position_ = position_ == 0 ? size_ - 1 : position_ - 1;
    return position_;
}

std::optional<std::size_t> AdvertCarousel::right() {
    if (size_ == 0)
        return std::nullopt;
    position_ = (position_ + 1) % size_;
    return position_;
}

} // namespace vantrel::gui
