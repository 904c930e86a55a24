/*
 * Tests the advertisement rules: the fit-and-centre arithmetic, the three addresses, decoding a
 * body into an 800 x 650 RGB picture, the fetch loop against a loopback server, a silent port and
 * a closed port, and the carousel's wrap-around. OpenCV makes the pictures, so each test sets
 * their size and colour.
 */
#include "gui/windows/advert_pictures.h"
#include "gui/windows/testing/loopback_http_server.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace vantrel::gui {
namespace {

using testing::CannedAnswer;
using testing::LoopbackHttpServer;

// Encodes a solid picture as JPEG. OpenCV's scalar is blue, green, red, so the red channel is 200,
// which the RGB check below relies on.
std::string jpeg(int width, int height) {
    cv::Mat bgr(height, width, CV_8UC3, cv::Scalar(30, 90, 200));
    std::vector<uchar> bytes;
    cv::imencode(".jpg", bgr, bytes);
    return std::string(bytes.begin(), bytes.end());
}

// The JPEG with its frame header rewritten to claim another size.
std::string claiming(std::string jpeg, int width, int height) {
    // Height then width, high byte first, sit at offsets 5 to 8 from the frame marker. Only the
    // declared size changes; the pixel data stays 16 x 16.
    const auto frame = jpeg.find("\xFF\xC0");
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

TEST(AdvertPictures, ScaledToFitAndCentred) {
    struct Case {
        int width, height;
        PanelRect shown;
    };
    // Traced: 1600 x 1300 gives r = 0.5, so 800 x 650 at (0, 15). 400 x 300 gives r = 2, so 800 x
    // 600 at (0, 40). 100 x 650 gives r = 1 and is centred at x 350. 3 x 1 gives r = 800 / 3 and
    // height 266 after the cut, so y = (680 - 266) / 2 = 207.
    for (const Case& c : {Case{1600, 1300, {0, 15, 800, 650}}, Case{400, 300, {0, 40, 800, 600}},
                          Case{100, 650, {350, 15, 100, 650}}, Case{3, 1, {0, 207, 800, 266}}}) {
        const PanelRect size = advert_picture_size(c.width, c.height);
        EXPECT_EQ(advert_picture_place(size.width, size.height), c.shown)
            << c.width << "x" << c.height;
    }
    // 400 - 100.5 = 299.5 is cut to 299, and 300 - 100 = 200.
    EXPECT_EQ(advert_logo_place(201, 200), (PanelRect{299, 200, 201, 200}));
}

TEST(AdvertPictures, AddressesLieBelowTheMakersAddress) {
    EXPECT_EQ(advert_picture_addresses("https://maker.example/"),
              (std::vector<std::string>{"https://maker.example/ad/ad1.jpg",
                                        "https://maker.example/ad/ad2.jpg",
                                        "https://maker.example/ad/ad3.jpg"}));
    EXPECT_TRUE(advert_picture_addresses("").empty());
}

TEST(AdvertPictures, BodyBecomesAScaledRgbPictureOrNothing) {
    auto picture = advert_picture(jpeg(1600, 1300));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 800);
    EXPECT_EQ(picture->height(), 650);
    EXPECT_EQ(picture->mode(), image::Mode::rgb);
    // The tolerance of 4 allows for JPEG loss.
    EXPECT_NEAR(picture->color_at(400, 300).r, 200, 4);
    EXPECT_FALSE(advert_picture("not an image"));
    EXPECT_FALSE(advert_picture(""));
    // 10001 x 10001 exceeds ADVERT_MAX_PIXELS, so the body is refused on its declared size even
    // though its real data is small.
    EXPECT_FALSE(advert_picture(claiming(jpeg(16, 16), 10001, 10001)))
        << "declares more than the cap";
}

// ad1 a picture, ad2 missing, ad3 no picture: one picture comes back. A server that never
// answers, and one that is not there, give none.
TEST(AdvertPictures, OnlyPicturesThatCameBackAreDelivered) {
    LoopbackHttpServer server({{"/ad/ad1.jpg", {200, jpeg(1600, 1300)}},
                               {"/ad/ad3.jpg", {200, "not an image", "text/plain"}}});
    const HttpFetcher fetcher(
        FetchLimits{std::chrono::milliseconds(500), std::chrono::milliseconds(800), 16u << 20});
    std::atomic<bool> cancel{false};
    std::vector<image::Image> delivered;
    std::vector<std::size_t> from;
    auto deliver = [&](std::size_t index, image::Image picture) {
        from.push_back(index);
        delivered.push_back(std::move(picture));
    };
    fetch_advert_pictures(fetcher, advert_picture_addresses(server.address()), cancel, deliver);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(from, std::vector<std::size_t>{0});
    EXPECT_EQ(delivered[0].width(), 800);
    // All three addresses are asked, because a missing or non-picture answer does not stop the
    // loop.
    EXPECT_EQ(server.requests(), 3);

    testing::SilentPort silent;
    fetch_advert_pictures(fetcher, advert_picture_addresses(silent.address()), cancel, deliver);
    fetch_advert_pictures(fetcher, advert_picture_addresses(testing::closed_port_address()), cancel,
                          deliver);
    // Neither the silent port nor the closed port adds a picture, and both calls return.
    EXPECT_EQ(delivered.size(), 1u);

    // With cancel set before the call, no request reaches the server.
    cancel = true;
    fetch_advert_pictures(fetcher, advert_picture_addresses(server.address()), cancel, deliver);
    EXPECT_EQ(server.requests(), 3) << "a cancelled fetch asks nothing";
}

TEST(AdvertCarousel, ArrowsWrapAroundAndDoNothingWhenEmpty) {
    AdvertCarousel carousel;
    EXPECT_FALSE(carousel.right());
    EXPECT_FALSE(carousel.left());
    for (int i = 0; i < 3; ++i)
        carousel.add();
    EXPECT_EQ(carousel.right(), 1u);
    EXPECT_EQ(carousel.right(), 2u);
    EXPECT_EQ(carousel.right(), 0u) << "three times right returns to the first";
    EXPECT_EQ(carousel.left(), 2u) << "left from the first goes to the last";
}

} // namespace
} // namespace vantrel::gui
