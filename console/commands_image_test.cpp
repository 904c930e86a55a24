/*
 * Tests the console's image commands and the free functions behind them. Many tests build a small
 * grey picture whose pixel values encode their own position, add it to the fixture's store as an
 * image element, select it with "element *", run one command line through answers(), then compare
 * the answer lines and the resulting pixels. PictureEdits is a table of exact pixel layouts after
 * geometric and tone edits. PictureFilters is a table of qualitative effects on a picture split
 * into a dark and a light half. The remaining tests cover listing, error answers, added elements,
 * locking and saving to files.
 */
#include "console/image_edits.h"
#include "console/testing/element_fixture.h"
#include "planning/raster_scripts.h"
#include "platform/image/codec.h"
#include "platform/image/convert.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace vantrel::console {
namespace {

using fixtures::ElementFixture;
using image::Image;
using image::Mode;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

// A grey picture whose pixel (x, y) is 10 x + 100 y, so every edit shows where pixels went.
Image numbered_grey(int width = 4, int height = 3) {
    // Rows come first in cv::Mat, so the matrix is height by width. One 8-bit channel matches
    // Mode::grey.
    cv::Mat px(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(10 * x + 100 * y);
    // With the default 4 x 3 the values run 0..30 on row 0, 100..130 on row 1 and 200..230 on row
    // 2. All of them fit in a byte.
    return Image::from_pixels(px, Mode::grey);
}

// The pixels in row-major order (left to right, then top to bottom), read through the red channel.
// For a grey picture this is the grey value itself, so the tables can list plain numbers.
std::vector<int> grey_values(const Image& picture) {
    std::vector<int> out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out.push_back(picture.color_at(x, y).r);
    return out;
}

class ImageCommands : public ElementFixture {
protected:
    // The picture is moved into a shared const payload, so the element and any test that keeps the
    // pointer see the same object. The element is added to the store before it is returned, so
    // later commands can find it.
    elements::ElementPtr add_picture(Image picture) {
        elements::ImagePayload payload;
        payload.image = std::make_shared<const Image>(std::move(picture));
        auto e = elements::Element::make(std::move(payload));
        store->add_elem(e);
        return e;
    }
    // Reads through the element's current payload each time. After an edit this gives the new
    // picture, not the one passed to add_picture.
    const Image& picture(const elements::ElementPtr& e) { return *e->image()->image; }
};

// One row of the PictureEdits table. It holds the test name, the command line, the expected size
// and row-major grey values, and the answer lines. The answers default to none.
struct EditRow {
    std::string name;
    std::string line;
    int width, height;
    std::vector<int> values;
    Lines answers = {};
};

class PictureEdits : public ImageCommands, public ::testing::WithParamInterface<EditRow> {};

TEST_P(PictureEdits, GiveExactPixelsAndAnswerPerPicture) {
    const auto& row = GetParam();
    auto e = add_picture(numbered_grey());
    // Keeps the shared pointer to the picture from before the edit, so the last check can prove
    // the edit built a new image and did not change this one.
    const auto before = e->image()->image;
    // Selects every element. The image commands act only on selected images, and this call's own
    // answer is ignored.
    answers("element *");
    EXPECT_EQ(answers(row.line), row.answers);
    // ASSERT here, because comparing values after a size mismatch would only give noise.
    ASSERT_EQ(picture(e).width(), row.width);
    ASSERT_EQ(picture(e).height(), row.height);
    EXPECT_EQ(grey_values(picture(e)), row.values);
    EXPECT_EQ(grey_values(*before), grey_values(numbered_grey()))
        << "the old picture is kept whole";
}

// Each row starts from the 4 x 3 numbered picture. Rows that refuse a command expect the original
// values, 0..30, 100..130 and 200..230, unchanged. The lambda names each case after its row.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureEdits,
    ::testing::Values(EditRow{"flip",
                              "image flip",
                              4,
                              3,
                              {200, 210, 220, 230, 100, 110, 120, 130, 0, 10, 20, 30},
                              {"Image Flipped."}},
                      EditRow{"mirror",
                              "image mirror",
                              4,
                              3,
                              {30, 20, 10, 0, 130, 120, 110, 100, 230, 220, 210, 200},
                              {"Image Mirrored."}},
                      EditRow{"cw_swaps_the_sides",
                              "image cw",
                              3,
                              4,
                              {200, 100, 0, 210, 110, 10, 220, 120, 20, 230, 130, 30},
                              {"Rotated image clockwise."}},
                      EditRow{"ccw",
                              "image ccw",
                              3,
                              4,
                              {30, 130, 230, 20, 120, 220, 10, 110, 210, 0, 100, 200},
                              {"Rotated image counterclockwise."}},
                      EditRow{"crop_in_pixels", "image crop 1 1 3 3", 2, 2, {110, 120, 210, 220}},
                      EditRow{"crop_outside_is_refused",
                              "image crop 1 1 5 3",
                              4,
                              3,
                              {0, 10, 20, 30, 100, 110, 120, 130, 200, 210, 220, 230},
                              {"image crop <left> <upper> <right> <lower>"}},
                      EditRow{"crop_missing_word",
                              "image crop 1 1 3",
                              4,
                              3,
                              {0, 10, 20, 30, 100, 110, 120, 130, 200, 210, 220, 230},
                              {"image crop <left> <upper> <right> <lower>"}},
                      EditRow{"flatrotary_even_strips_keep_the_picture",
                              "image flatrotary 0 0.5 1",
                              4,
                              3,
                              {0, 10, 20, 30, 100, 110, 120, 130, 200, 210, 220, 230}},
                      EditRow{"flatrotary_stretches_the_left_quarter",
                              "image flatrotary 0 0.25 1",
                              4,
                              3,
                              {0, 3, 13, 28, 100, 103, 113, 128, 200, 203, 213, 228}},
                      EditRow{"flatrotary_needs_two",
                              "image flatrotary 0.5",
                              4,
                              3,
                              {0, 10, 20, 30, 100, 110, 120, 130, 200, 210, 220, 230},
                              {"image flatrotary <x1> <x2> ... (fractions of the width, 0 to 1)"}},
                      EditRow{"solarize",
                              "image solarize 120",
                              4,
                              3,
                              {0, 10, 20, 30, 100, 110, 120 + 15, 125, 55, 45, 35, 25},
                              {"Image Solarized at 120 gray."}},
                      EditRow{"invert",
                              "image invert",
                              4,
                              3,
                              {255, 245, 235, 225, 155, 145, 135, 125, 55, 45, 35, 25},
                              {"Image Inverted."}}),
    [](const auto& info) { return info.param.name; });

// Two checks. A band of 0..255 returns the picture unchanged. With the band 100..200, the lower
// bound 100 gives 0, 150 gives 20, and 201, just past the upper bound, gives 255.
TEST(ThresholdGrey, BandsAndIdentity) {
    const Image grey = numbered_grey();
    EXPECT_EQ(grey_values(threshold_grey(grey, 0, 255)), grey_values(grey));
    cv::Mat one(1, 3, CV_8UC1);
    one.at<std::uint8_t>(0, 0) = 100;
    one.at<std::uint8_t>(0, 1) = 150;
    one.at<std::uint8_t>(0, 2) = 201;
    EXPECT_EQ(grey_values(threshold_grey(Image::from_pixels(one, Mode::grey), 100, 200)),
              (std::vector<int>{0, 20, 255}));
}

TEST(RemoveColour, WithinTheDistanceOnly) {
    // Two pixels, both white at first. The second is then set to the near-white used for the
    // distance check.
    cv::Mat px(1, 2, CV_8UC3, cv::Scalar(255, 255, 255));
    px.at<cv::Vec3b>(0, 1) = cv::Vec3b(230, 240, 250); // about 29 from white
    const Image rgb = Image::from_pixels(px, Mode::rgb);
    // A distance of 50 takes in both the exact white and the near white about 29 away, so both
    // become fully transparent.
    const Image near = remove_colour(rgb, geom::Color::from_rgb(255, 255, 255), 50);
    EXPECT_EQ(near.color_at(0, 0).a, 0);
    EXPECT_EQ(near.color_at(1, 0).a, 0);
    // A distance of 0 removes only an exact match, so the near-white pixel keeps full alpha 255.
    const Image exact = remove_colour(rgb, geom::Color::from_rgb(255, 255, 255), 0);
    EXPECT_EQ(exact.color_at(0, 0).a, 0);
    EXPECT_EQ(exact.color_at(1, 0).a, 255);
    // add_colour fills the transparent pixel with the given colour at full opacity.
    EXPECT_EQ(add_colour(exact, geom::Color::from_rgb(1, 2, 3)).color_at(0, 0),
              (image::PaletteEntry{1, 2, 3, 255}));
}

TEST_F(ImageCommands, ListingWordsAndAnswersWithoutASelection) {
    // A 300 x 200 picture and one path. The listing below shows only the image, with index 0, its
    // size and mode L.
    auto e = add_picture(numbered_grey(300, 200));
    add_path("M0,0 L1,1");
    EXPECT_EQ(answers("image"),
              (Lines{"----------", "Images:",
                     "0: (300, 200) L, Image(width=300, height=200, mode='L')", "----------"}));
    // Nothing is selected yet, so the command is refused before its word is looked at.
    EXPECT_EQ(answers("image wizard"), Lines{"No selected images."});
    // From here on the picture is selected. Each bad argument gets its own answer, and the picture
    // stays as it was until the brightness and quantize lines.
    answers("element 0");
    EXPECT_EQ(answers("image sideways"), Lines{"Image command unrecognized."});
    EXPECT_EQ(answers("image quantize 0"), Lines{"image quantize <colors>"});
    EXPECT_EQ(answers("image contrast much"), Lines{"image contrast <factor>"});
    // A threshold needs two values; one value is refused.
    EXPECT_EQ(answers("image threshold 1"), Lines{"Threshold values improper."});
    EXPECT_EQ(answers("image remove"), Lines{"Must specify a color, and optionally a distance."});
    EXPECT_EQ(answers("image remove nocolour"), Lines{"Color Invalid."});
    // A negative colour distance is refused after the colour has parsed.
    EXPECT_EQ(answers("image remove white -1"), Lines{"Color distance is invalid."});
    EXPECT_EQ(answers("image brightness 1.5"), Lines{"Image Brightness Factor: 1.500000"});
    EXPECT_EQ(answers("image quantize 4"), Lines{"Image Quantized to 4 colors."});
    // Quantizing turns the picture into a palette image with no more than the asked number of
    // colours.
    EXPECT_EQ(picture(e).mode(), Mode::palette);
    EXPECT_LE(picture(e).palette().size(), 4u);
}

// A 12 x 6 grey picture, dark (60) on the left half and light (180) on the right: the edge
// between columns 5 and 6 shows what a filter does to an edge, columns 1 and 10 what it does
// where nothing changes.
Image two_halves() {
    // 6 rows by 12 columns, all set to 60. The rectangle starting at x = 6, 6 wide and 6 tall, is
    // then set to 180.
    cv::Mat px(6, 12, CV_8UC1, cv::Scalar(60));
    px(cv::Rect(6, 0, 6, 6)).setTo(180);
    return Image::from_pixels(px, Mode::grey);
}

// Four grey values from one row: inside the dark half, next to the edge on each side, and inside
// the light half.
struct FilterPixels {
    int dark_flat, dark_edge, light_edge, light_flat;
};

FilterPixels filter_pixels(const Image& picture) {
    // Filters may give back a colour mode, so the picture is made grey first and one byte per
    // pixel is compared.
    const Image grey = image::to_grey(picture);
    // Row 3 keeps away from the top and bottom borders, where a filter's border handling could
    // change the values.
    const std::uint8_t* row = grey.row(3);
    return {row[1], row[5], row[6], row[10]};
}

struct FilterRow {
    std::string name;
    std::string line;
    std::string answer;
    // What the filter does to the two halves; says what is wrong, or nothing.
    std::function<std::string(const FilterPixels&)> effect;
    // Lets gtest print a row by its name instead of dumping the bytes of the std::function.
    friend void PrintTo(const FilterRow& row, std::ostream* out) { *out << row.name; }
};

class PictureFilters : public ImageCommands, public ::testing::WithParamInterface<FilterRow> {};

TEST_P(PictureFilters, ChangeThePictureAsTheirNameSays) {
    const auto& row = GetParam();
    auto e = add_picture(two_halves());
    answers("element *");
    // Every filter row answers exactly one line, since only one picture is selected.
    EXPECT_EQ(answers(row.line), Lines{row.answer});
    ASSERT_EQ(picture(e).width(), 12);
    ASSERT_EQ(picture(e).height(), 6);
    const FilterPixels px = filter_pixels(picture(e));
    // On failure the four sampled values are printed with the reason, so the message shows how the
    // filter missed.
    EXPECT_EQ(row.effect(px), "") << "dark " << px.dark_flat << ", " << px.dark_edge << " | light "
                                  << px.light_edge << ", " << px.light_flat;
}

// Softening keeps the flat areas (60 and 180) exactly and pulls the two edge pixels toward each
// other: dark above 60, light below 180.
std::string softens(const FilterPixels& p) {
    if (p.dark_flat != 60 || p.light_flat != 180)
        return "the flat halves changed";
    if (p.dark_edge <= 60 || p.light_edge >= 180)
        return "the edge is as hard as before";
    return "";
}
// Hardening also keeps the flat areas, but pushes the edge pixels apart: dark below 60, light
// above 180.
std::string hardens(const FilterPixels& p) {
    if (p.dark_flat != 60 || p.light_flat != 180)
        return "the flat halves changed";
    if (p.dark_edge >= 60 || p.light_edge <= 180)
        return "the edge's sides did not move apart";
    return "";
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureFilters,
    ::testing::Values(
        FilterRow{"blur", "image blur", "Image Blurred.", softens},
        FilterRow{"smooth", "image smooth", "Image Smoothed.", softens},
        FilterRow{"sharpen", "image sharpen", "Image Sharpened.", hardens},
        FilterRow{"detail", "image detail", "Image Detailed.", hardens},
        FilterRow{"edge_enhance", "image edge_enhance", "Image Edges Enhanced.", hardens},
        FilterRow{"find_edges", "image find_edges", "Image Edges Found.",
                  [](const FilterPixels& p) -> std::string {
                      // Edge finding blacks out areas with no change and leaves a bright value on
                      // the light side of the edge.
                      if (p.dark_flat != 0 || p.light_flat != 0)
                          return "a flat half is not black";
                      return p.light_edge > 0 ? "" : "the edge is not found";
                  }},
        FilterRow{"emboss", "image emboss", "Image Embossed.",
                  [](const FilterPixels& p) -> std::string {
                      // Embossing maps flat areas to the middle grey 128. At least one edge pixel
                      // must move away from it.
                      if (p.dark_flat != 128 || p.light_flat != 128)
                          return "a flat half is not the middle grey";
                      return p.dark_edge != 128 || p.light_edge != 128 ? ""
                                                                       : "the edge is not raised";
                  }},
        FilterRow{"contour", "image contour", "Image Contoured.",
                  [](const FilterPixels& p) -> std::string {
                      // The contour filter whitens flat areas and draws the edge darker than white
                      // on at least one side.
                      if (p.dark_flat != 255 || p.light_flat != 255)
                          return "a flat half is not white";
                      return p.dark_edge < 255 || p.light_edge < 255 ? "" : "the edge is not drawn";
                  }},
        FilterRow{"equalize", "image equalize", "Image Equalized.",
                  [](const FilterPixels& p) -> std::string {
                      // Equalizing maps each grey to one new grey, so each half must stay uniform.
                      // The two halves must also move further apart than their original gap of
                      // 120.
                      if (p.dark_flat != p.dark_edge || p.light_flat != p.light_edge)
                          return "a half is no longer one grey";
                      return p.light_flat - p.dark_flat > 120 ? "" : "the greys did not spread";
                  }},
        FilterRow{"autocontrast", "image autocontrast 2", "Image Auto-Contrasted.",
                  [](const FilterPixels& p) -> std::string {
                      // Autocontrast with a cutoff of 2 must stretch the two greys all the way to
                      // 0 and 255.
                      return p.dark_flat == 0 && p.light_flat == 255
                                 ? ""
                                 : "not stretched to black and white";
                  }}),
    [](const auto& info) { return info.param.name; });

TEST_F(ImageCommands, GrayscaleLeavesOneBandOfTheSameGreys) {
    // to_rgb gives a three-channel copy, so the command has a real mode change to make.
    auto first = add_picture(image::to_rgb(two_halves()));
    answers("element *");
    EXPECT_EQ(answers("image grayscale"), Lines{"Image Grayscale."});
    EXPECT_EQ(picture(first).mode(), Mode::grey);
    // The greys after conversion must equal those of the grey original, which is one band holding
    // the same values.
    EXPECT_EQ(grey_values(picture(first)), grey_values(two_halves()));
    // The other spelling does the same, once for each chosen picture.
    auto second = add_picture(image::to_rgb(two_halves()));
    // Both pictures are now selected, so the "greyscale" spelling answers once for each picture.
    answers("element *");
    EXPECT_EQ(answers("image greyscale"), (Lines{"Image Grayscale.", "Image Grayscale."}));
    EXPECT_EQ(picture(second).mode(), Mode::grey);
    EXPECT_EQ(grey_values(picture(second)), grey_values(two_halves()));
}

TEST_F(ImageCommands, TurningAPictureMovesItsBounds) {
    // With no matrix set, the store's bounds follow the picture's pixel size. A 300 x 200 picture
    // turned clockwise becomes 200 x 300.
    auto e = add_picture(numbered_grey(300, 200));
    answers("element *");
    answers("image cw");
    const auto bounds = store->bounds();
    ASSERT_TRUE(bounds);
    // Indexes 2 and 3 are the right and lower edges of the bounds, which now show the swapped
    // sides.
    EXPECT_EQ((*bounds)[2], 200.0);
    EXPECT_EQ((*bounds)[3], 300.0);
    // The listing reports the new size as well, so the listing and the bounds agree after the
    // turn.
    EXPECT_EQ(answers("image")[2], "0: (200, 300) L, Image(width=200, height=300, mode='L')");
}

TEST_F(ImageCommands, ThresholdAddsAnUnselectedGreyCopy) {
    auto e = add_picture(numbered_grey());
    answers("element *");
    // Threshold answers nothing and adds a new element instead of changing the selected one.
    EXPECT_TRUE(answers("image threshold 100 200").empty());
    ASSERT_EQ(store->count_elems(), 2u);
    // The copy comes after the original, at index 1, and is not selected, so a later command does
    // not touch it.
    const auto copy = element(1);
    EXPECT_FALSE(copy->deco.selected);
    EXPECT_EQ(picture(copy).mode(), Mode::grey);
    // Index 5 is pixel (1, 1), grey 110. With the band 100..200 it becomes 4.
    EXPECT_EQ(grey_values(picture(copy))[5], 4) << "110 in the band 100..200";
    // The source picture keeps its grey mode; only the copy holds the threshold result.
    EXPECT_EQ(picture(e).mode(), Mode::grey);
}

TEST_F(ImageCommands, PathOutlinesEveryChosenElement) {
    auto e = add_picture(numbered_grey());
    // The translation must appear in the outline's coordinates, so the path follows the picture's
    // matrix and not only its pixel size.
    e->matrix = geom::Matrix::translation(10, 20);
    answers("element *");
    answers("image path");
    ASSERT_EQ(store->count_elems(), 2u);
    // A 4 x 3 picture moved by (10, 20): the closed outline runs from the top-left (10, 20) down
    // to y = 23, across to x = 14, and back up.
    EXPECT_EQ(geom::write_path_data(*element(1)->path()), "M 10,20 L 10,23 L 14,23 L 14,20 Z");
}

TEST_F(ImageCommands, WizardRunsARegisteredScriptAndLocks) {
    // Registers the raster scripts on the fixture's kernel. Without this, "image wizard" has no
    // scripts to list.
    planning::register_raster_scripts(*kernel);
    auto e = add_picture(numbered_grey(40, 30));
    answers("element *");
    const Lines scripts = answers("image wizard");
    // With no name, the wizard lists the registered scripts, Gold among them.
    EXPECT_THAT(scripts, ::testing::Contains("Raster Script: Gold"));
    EXPECT_EQ(answers("image wizard Nothing"), Lines{"Raster Script Nothing is not registered."});
    // Running a known script answers nothing. Its result is a one-bit picture.
    EXPECT_TRUE(answers("image wizard Gold").empty());
    EXPECT_EQ(picture(e).mode(), Mode::one_bit);
    // The script leaves the element locked. The first unlock reports the unlock and the second
    // reports that there was no lock, which is how the lock is proven.
    EXPECT_EQ(answers("image unlock"), (Lines{"Unlocking Elements...", "Unlocked: " + e->repr()}));
    EXPECT_EQ(answers("image unlock")[1], "Element was not locked: " + e->repr());
}

TEST_F(ImageCommands, SaveWritesByTheExtension) {
    // The process id in the folder name keeps test runs that happen at the same time from sharing
    // files.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vantrel-image-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Relative file names in "image save" are resolved against this directory.
    console->set_current_directory(folder);
    add_picture(numbered_grey());
    answers("element *");
    EXPECT_EQ(answers("image save"), Lines{"No file given."});
    // The extension is matched whatever its case, and PNG is lossless, so the exact grey values
    // come back.
    EXPECT_EQ(answers("image save a.PNG"), Lines{"Saved: a.PNG"});
    EXPECT_EQ(grey_values(image::load_image(folder / "a.PNG")), grey_values(numbered_grey()));
    EXPECT_EQ(answers("image save a.jpeg"), Lines{"Saved: a.jpeg"});
    // JPEG is lossy, so only the size is checked and not the values.
    EXPECT_EQ(image::load_image(folder / "a.jpeg").width(), 4);
    // BMP is read, so it is written too: the same grey values come back.
    EXPECT_EQ(answers("image save a.bmp"), Lines{"Saved: a.bmp"});
    EXPECT_EQ(grey_values(image::to_grey(image::load_image(folder / "a.bmp"))),
              grey_values(numbered_grey()));
    // An extension with no known writer is refused, and nothing is written.
    EXPECT_EQ(answers("image save a.tiff"), Lines{"Could not determine expected format."});
    // A folder that does not exist makes the write fail, and the answer says so.
    EXPECT_EQ(answers("image save no/such/folder/a.png"),
              Lines{"File could not be written / created."});
    // Removes everything the test wrote under the per-process folder.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vantrel::console
