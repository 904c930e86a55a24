// Reading engrave files back: tokens, the header, blocks with their speeds, and the bitmap.
#include "devices/laser/egv_reader.h"
#include "devices/laser/laser_speed.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <random>

namespace vantrel::laser {
namespace {

// Tests the reader from the bottom up: tokens from short streams, where the header ends, state
// carried across fed pieces, blocks with their speeds and refusals, the sparse bitmap, and random
// truncations and mutations that must parse or throw EgvError. The shared header has three
// newlines followed by five '%'. In every stream the block before the first S1 is blocks[0].
const std::string header = "Document type : LHYMICRO-GL file\nFile version: 1.0.01\n"
                           "Copyright: Unknown\nCreator-Software: Vantrel\n\n%0%0%0%0%\n";

struct TokenCase {
    const char* name;
    std::string stream;
    std::vector<EgvToken> tokens;
};

class EgvTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(EgvTokens, Read) { EXPECT_EQ(egv_tokens(GetParam().stream), GetParam().tokens); }

// Each case lists every token its stream yields; the trailing E in most streams is there only to
// finish the command before it.
INSTANTIATE_TEST_SUITE_P(
    Streams, EgvTokens,
    ::testing::Values(
        TokenCase{"Number", "B100E", {{'B', 0, 100, "100"}}},
        TokenCase{"Letters", "BzbE", {{'B', 257, 0, ""}}},
        // "|" and a letter count 26 on from "a", as the interpreter writes 26 to 51.
        TokenCase{"BarLetters", "B|aT|zE", {{'B', 26, 0, ""}, {'T', 51, 0, ""}}},
        TokenCase{"TrailingCommandLost", "B5T7", {{'B', 0, 5, "5"}}},
        TokenCase{"OtherBytesIgnored", "B1\n2 #3E", {{'B', 0, 123, "123"}}},
        TokenCase{"LeadingZerosKept", "G002E", {{'G', 0, 2, "002"}}},
        TokenCase{"LongNumberSaturates", "B" + std::string(40, '9') + "E",
                  {{'B', 0, EgvTokenizer::limit, std::string(32, '9')}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EgvHeader, SkippedOrReadFromTheStart) {
    // The stream begins just after the fifth '%', one byte before the header's final newline,
    // which the tokenizer then skips.
    EXPECT_EQ(egv_header_end(header + "B"), header.size() - 1);
    // With no newline at all, the whole data is the stream.
    EXPECT_EQ(egv_header_end("B100"), 0u);
    // Three lines but no "%": the stream starts after the third newline.
    EXPECT_EQ(egv_header_end("a\nb\nc\nB100"), 6u);
}

TEST(EgvTokenizer, StateCarriesAcrossPieces) {
    std::vector<EgvToken> tokens;
    EgvTokenizer tokenizer([&](const EgvToken& t) { tokens.push_back(t); });
    for (std::string_view piece : {"B1", "2z", "|", "aE"})
        tokenizer.feed(piece);
    // "12" spans two pieces, and z then "|a" give 255 + 26, so the token equals one fed whole.
    EXPECT_EQ(tokens, (std::vector<EgvToken>{{'B', 255 + 26, 12, "12"}}));
}

TEST(EgvBlocks, InchSquareIsOnePathOfFourLines) {
    const std::string code = LaserSpeed::get_code_from_speed(20.0);
    auto blocks = parse_egv(header + "I" + code + "NRBS1EDB1000R1000T1000L1000U@NSE");
    ASSERT_GE(blocks.size(), 2u);
    // The S1 opens blocks[1] with the code's speed; the @ closes it and opens a third, empty
    // block.
    const auto& square = blocks[1];
    ASSERT_TRUE(square.speed);
    EXPECT_NEAR(*square.speed, 20.0, 0.05);
    EXPECT_EQ(std::count_if(square.path.begin(), square.path.end(),
                            [](const EgvPathStep& s) { return s.line; }),
              4);
    // D adds a move to (0,0) before the four lines, so path[2] is the second corner and the last
    // line comes back to the start.
    EXPECT_EQ(square.path.back().to, (EgvPoint{0, 0}));
    EXPECT_EQ(square.path[2].to, (EgvPoint{1000, 1000}));
    EXPECT_FALSE(square.raster);
}

TEST(EgvBlocks, SpeedsFromCodesAndTheDefault) {
    // With no speed code, S1 gives the default 30 and step 0.
    auto blocks = parse_egv("S1E");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].speed, 30.0);
    EXPECT_EQ(blocks[1].step, 0);

    blocks = parse_egv("V2232492G002NRBS1E");
    ASSERT_EQ(blocks.size(), 2u);
    // This code reads with a raster step of 2, so the block carries a raster.
    EXPECT_EQ(blocks[1].step, 2);
    ASSERT_TRUE(blocks[1].speed);
    EXPECT_NEAR(*blocks[1].speed, 99.98, 0.005);
    EXPECT_TRUE(blocks[1].raster);
}

// A code that does not read would once leave its block at the default speed, or at a wrapped
// one: the file is refused, naming the code and where it starts.
TEST(EgvBlocks, ASpeedCodeThatDoesNotReadIsRefusedWithItsPlace) {
    const std::string good = LaserSpeed::get_code_from_speed(20.0);
    struct Row {
        std::string stream;
        std::string refusal;
    };
    // Offsets count from the code's first letter: 0 at the start of the stream, 4 after "IB10",
    // and 1 after "I". The 500-letter code is checked only by its offset, because the refusal
    // shows it capped.
    const std::vector<Row> rows = {
        // Extra digits on the diagonal: its high part would overflow times 256.
        {"CV1552121012" + std::string(18, '9') + "000NRBS1E",
         "the speed code \"CV1552121012" + std::string(18, '9') + "000\" at byte 0"},
        {"IB10CV15NRBS1E", "the speed code \"CV15\" at byte 4"},
        {"I" + std::string(500, 'V') + "NRBS1E", "at byte 1"},
    };
    for (const auto& row : rows) {
        try {
            parse_egv(row.stream);
            ADD_FAILURE() << row.stream.substr(0, 40);
        } catch (const EgvError& error) {
            EXPECT_NE(std::string(error.what()).find(row.refusal), std::string::npos)
                << error.what();
        }
    }
    // Counted in the whole data, header included.
    try {
        // The code starts one byte after the header, just behind the I.
        parse_egv(header + "ICV15NRBS1E");
        ADD_FAILURE();
    } catch (const EgvError& error) {
        EXPECT_NE(std::string(error.what()).find(fmt::format("at byte {}", header.size() + 1)),
                  std::string::npos)
            << error.what();
    }
    // The same stream with a code that reads parses without a throw.
    EXPECT_NO_THROW(parse_egv("I" + good + "NRBS1E"));
}

TEST(EgvRaster, ImageSpansTheSetPixels) {
    EgvRaster raster;
    // Ten columns by three rows are all set, so every pixel is black.
    for (std::int64_t y = 5; y <= 7; ++y)
        for (std::int64_t x = 10; x <= 19; ++x)
            raster.set(x, y, 1);
    const auto* image = raster.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(image->height, 3);
    EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(),
                            [](std::uint8_t p) { return p == 0; }));
    // An empty raster gives no image.
    EXPECT_EQ(EgvRaster().image(), nullptr);
}

TEST(EgvRaster, RowsFarApartKeepTheirOwnPixels) {
    EgvRaster raster;
    raster.set(0, 0, 1);
    raster.set(1, 4096, 1);
    raster.set(2, 4999, 1);
    const auto* image = raster.image();
    ASSERT_TRUE(image);
    // The height is 4999 - 0 + 1; column 0 of row 4096 stays white even though column 0 of row 0
    // is set.
    EXPECT_EQ(image->height, 5000);
    auto at = [&](std::int64_t x, std::int64_t y) { return image->pixels[y * image->width + x]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(1, 0), 255);
    EXPECT_EQ(at(0, 4096), 255);
    EXPECT_EQ(at(1, 4096), 0);
}

TEST(EgvRaster, RasterRowsFromAStream) {
    // A raster block of step 2: two rows swept right then left, the laser on over columns 10
    // to 19.
    auto blocks = parse_egv("V2232492G002NRBS1EB10DB10UB5T5DT10UT10@NSE");
    // Trace: B10 moves to x 10; D and B10 set columns 10 to 19 on row 0; B5 moves on to 25; T5
    // back to 20 turns left and steps down by 2; then T10 with the laser on sets columns 10 to 19
    // on row 2.
    ASSERT_GE(blocks.size(), 2u);
    ASSERT_TRUE(blocks[1].raster);
    const auto* image = blocks[1].raster->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(image->height, 3);
}

TEST(EgvRaster, OversizedRastersAreRefused) {
    // DB99999999 is one run far wider than max_extent, refused before any pixel is set; a set
    // max_extent rows below the first is refused by its extent.
    EXPECT_THROW(parse_egv("V2232492G002NRBS1EDB99999999E"), EgvError);
    EgvRaster raster;
    raster.set(0, 0, 1);
    EXPECT_THROW(raster.set(0, EgvRaster::max_extent, 1), EgvError);
}

// Truncated and mutated streams read or are refused, never crash (run under ASan too).
TEST(EgvFuzz, MutatedStreamsNeverCrash) {
    // The seed holds one raster block and one vector block. Each round keeps a random prefix,
    // changes up to seven bytes to letters from the alphabet, and builds every raster's image so
    // the bitmap code runs too.
    const std::string seed =
        header + "IV2232492G002NRBS1EB10DB10UB5T5DT10UT10@NSEICV1552121NRBS1EDB1000R|zT1000L1000U@NSE";
    std::mt19937 random(7);
    const std::string alphabet = "BTLRMDUSNFCVGEPI@|az0123456789%\n";
    for (int round = 0; round < 2000; ++round) {
        std::string data = seed.substr(0, random() % (seed.size() + 1));
        for (int m = random() % 8; m > 0 && !data.empty(); --m)
            data[random() % data.size()] = alphabet[random() % alphabet.size()];
        try {
            for (const auto& block : parse_egv(data))
                if (block.raster)
                    block.raster->image();
        } catch (const EgvError&) {
        }
    }
}

} // namespace
} // namespace vantrel::laser
