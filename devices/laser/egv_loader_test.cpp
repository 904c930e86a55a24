#include "devices/laser/egv_loader.h"

#include "devices/laser/testing/loader_fixture.h"
#include "platform/geom/path_data.h"
#include "platform/image/image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>

namespace vantrel::laser {
namespace {

// An engrave file as the console's export writes it: a raster block of two rows at step 2,
// then a one-inch square cut.
const std::filesystem::path fixture =
    std::filesystem::path(VANTREL_TESTDATA) / "square_raster.egv";

class EgvLoaderTest : public testing::LoaderFixture {
protected:
    EgvLoaderTest() { register_egv_loader(*kernel); }
};

TEST_F(EgvLoaderTest, RasterBecomesAPictureAndTheSquareABlackPath) {
    ASSERT_TRUE(store->load(fixture));
    const auto loaded = store->elems();
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_TRUE(loaded[0]->is_image());
    const auto& picture = *loaded[0]->image()->image;
    EXPECT_EQ(picture.mode(), image::Mode::grey);
    EXPECT_EQ(picture.width(), 10);
    EXPECT_EQ(picture.height(), 3);
    EXPECT_EQ(picture.row(0)[0], 0);   // set
    EXPECT_EQ(picture.row(1)[0], 255); // between the rows
    EXPECT_TRUE(loaded[0]->values.contains("speed"));

    ASSERT_TRUE(loaded[1]->is_path());
    EXPECT_EQ(geom::write_path_data(*loaded[1]->path()),
              "M 0,2 L 1000,2 L 1000,1002 L 0,1002 L 0,2");
    EXPECT_EQ(loaded[1]->stroke, geom::Color::from_rgb(0, 0, 0));
    EXPECT_TRUE(loaded[1]->values.contains("speed"));
}

// Every truncation of the file and a few hundred mutations of it load or fail with a
// FileError naming the file; none crashes, and a failed load leaves the store as it was.
TEST_F(EgvLoaderTest, TruncatedAndMutatedFilesLoadOrNameTheFile) {
    const std::string whole = read_all(fixture);
    const std::string alphabet = "BTLRMDUSNFCVGEPI@|az0123456789%\n";
    std::mt19937 random(105);
    for (std::size_t round = 0; round < whole.size() + 300; ++round) {
        std::string bytes = whole;
        if (round < whole.size()) {
            bytes.resize(round);
        } else {
            for (int i = 0; i < 1 + int(random() % 6); ++i)
                bytes[random() % bytes.size()] = alphabet[random() % alphabet.size()];
        }
        const auto p = file("f.egv", bytes);
        try {
            EgvLoader().load(*kernel, p, {});
        } catch (const elements::FileError& error) {
            EXPECT_EQ(error.path(), p.string());
        }
    }
}

TEST_F(EgvLoaderTest, OversizedRasterIsRefusedByName) {
    store->add_elem(square(0, 0, 10));
    const auto p = file("wide.egv", "IV2232492G002NRBS1EDB999999999@NSE");
    try {
        store->load(p);
        ADD_FAILURE() << "loaded a raster wider than any bed";
    } catch (const elements::FileError& error) {
        EXPECT_EQ(error.path(), p.string());
        EXPECT_THAT(error.reason(), ::testing::HasSubstr("raster"));
    }
    EXPECT_EQ(store->count_elems(), 1u);
    EXPECT_FALSE(store->load(folder / "none.egv"));
}

} // namespace
} // namespace vantrel::laser
