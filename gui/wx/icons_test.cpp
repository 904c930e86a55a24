/*
 * Checks the icon table and the dark-mode inversion. Every entry must decode to a square PNG of
 * its stated size, and the names must be distinct. Known names must resolve, and an unknown one
 * must give null. Only pure black may turn white, and GetBitmap may invert only when asked and
 * only while dark mode is on.
 */
#include "gui/wx/icons.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace vantrel::gui {
namespace {

TEST(Icons, EveryNamedPictureIsASquarePngOfItsSize) {
    std::set<std::string> names;
    for (const auto& data : icon_data) {
        names.insert(data.name);
        wxImage picture = InvertibleIcon(data).image();
        ASSERT_TRUE(picture.IsOk()) << data.name;
        EXPECT_EQ(picture.GetWidth(), data.size) << data.name;
        EXPECT_EQ(picture.GetHeight(), data.size) << data.name;
    }
    // A name used twice would shrink the set below the table's 91 entries.
    EXPECT_EQ(names.size(), 91u) << "no name twice";
    EXPECT_EQ(icon("icons8_save_50").data().size, 50);
    EXPECT_EQ(icon("icons8_file_20").data().size, 20);
    EXPECT_EQ(icon("icon_ferrowin_big").data().size, 600);
    EXPECT_EQ(icon("icons8up").data().size, 50);
    EXPECT_EQ(find_icon("icons8_nothing_50"), nullptr);
}

TEST(Icons, DarkModeTurnsOnlyPureBlackWhite) {
    // One pure black pixel and one dark grey pixel: only the first may change.
    wxImage picture(2, 1);
    picture.SetRGB(0, 0, 0, 0, 0);
    picture.SetRGB(1, 0, 60, 60, 60);
    invert_black(picture);
    EXPECT_EQ(picture.GetRed(0, 0), 255);
    EXPECT_EQ(picture.GetRed(1, 0), 60) << "grey stays grey";
}

TEST(Icons, GetBitmapInvertsInDarkModeOnlyWhenAsked) {
    const auto& save = icon("icons8_save_50");
    auto opaque_black = [](const wxImage& image) {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += image.GetAlpha(x, y) > 0 && image.GetRed(x, y) == 0 &&
                         image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
        return count;
    };
    // Dark mode is switched off again before the checks, so a failing check leaves no dark state
    // for later tests.
    set_dark_mode(true);
    wxImage inverted = save.GetBitmap().ConvertToImage();
    wxImage plain = save.GetBitmap(false).ConvertToImage();
    set_dark_mode(false);
    EXPECT_GT(opaque_black(plain), 0);
    // Inverting removed every opaque pure-black pixel, while the plain copy still has some.
    EXPECT_EQ(opaque_black(inverted), 0);
    // With dark mode off, the default call returns the icon unchanged.
    EXPECT_EQ(opaque_black(save.GetBitmap().ConvertToImage()), opaque_black(plain));
}

} // namespace
} // namespace vantrel::gui
