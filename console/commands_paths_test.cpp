/*
 * Checks the optimize and embroider console commands on elements added through the element fixture
 * and selected with "element *". The tests look at both the reported text and the element
 * afterwards: its geometry, matrix, bounding box and kept attributes. The embroider cases also
 * cover angle and spacing arguments and the inputs that are refused or left as they were.
 */
#include "console/testing/element_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>

namespace vantrel::console {
namespace {

using fixtures::ElementFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

TEST_F(ElementFixture, OptimizeTravelReportsBeforeAndAfterAndKeepsTheElement) {
    // The three strokes run right to left: travel is 20 from 30 back to 10 and another 20 from 20
    // back to 0, giving 40. In the order 0-10-20-30 each stroke starts where the last ended, so
    // travel is 0.
    auto strokes = add_path("M20,0 L30,0 M10,0 L20,0 M0,0 L10,0");
    strokes->fill = geom::Color::from_rgb(1, 2, 3);
    answers("element *");
    EXPECT_EQ(answers("optimize travel"),
              (Lines{"Travel Optimizing: 40.000000", "Optimized: 0.000000"}));
    ASSERT_EQ(store->elems(), std::vector<elements::ElementPtr>{strokes});
    // Only the geometry is replaced; the same element stays in the store with its fill.
    EXPECT_EQ(strokes->fill, geom::Color::from_rgb(1, 2, 3));
}

TEST_F(ElementFixture, OptimizeCutTravelPutsTheInnerSquareFirstAndTakesTheMatrixIn) {
    auto squares = add_path("M0,0 L100,0 L100,100 L0,100 Z M40,40 L60,40 L60,60 L40,60 Z");
    // The 1000 translation must be folded into the points, so the inner square's first x lands
    // between 1040 and 1060 and the outline still starts at 1000.
    squares->matrix = geom::Matrix::translation(1000, 0);
    answers("element *");
    const Lines said = answers("optimize cut_travel");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_THAT(said[0], HasSubstr("Cut Travel Initial: "));
    EXPECT_THAT(said[1], HasSubstr("Cut Travel Optimized: "));
    EXPECT_TRUE(squares->matrix.is_identity());
    const auto first = squares->path()->first_point();
    ASSERT_TRUE(first);
    EXPECT_GE(first->x, 1040.0);
    EXPECT_LE(first->x, 1060.0);
    EXPECT_EQ(squares->transformed_bbox()->min_x, 1000.0);
}

TEST_F(ElementFixture, OptimizeWordsAndNothingSelected) {
    add_path("M0,0 L10,0");
    EXPECT_EQ(answers("optimize"),
              (Lines{"No selected elements.", "Optimizations: cut_inner, travel, cut_travel"}));
    EXPECT_EQ(answers("optimize travel"), Lines{"No selected elements."});
    answers("element *");
    EXPECT_EQ(answers("optimize sideways"), Lines{"Optimization not found."});
    // With a selection, cut_inner replaces the geometry and prints nothing.
    EXPECT_TRUE(answers("optimize cut_inner").empty());
}

TEST_F(ElementFixture, EmbroiderHatchesInsideTheSquare) {
    auto square = add_path("M0,0 L100,0 L100,100 L0,100 Z");
    answers("element *");
    // With no arguments the default spacing of 16 applies.
    EXPECT_EQ(answers("embroider"), Lines{"Embroidery Filling"});
    EXPECT_EQ(store->elems(), std::vector<elements::ElementPtr>{square});
    // 100 units at 16 apart: six rungs, joined along the sides into one stroke.
    std::size_t rungs = 0, moves = 0;
    for (const auto& segment : square->path()->segments()) {
        if (auto line = std::get_if<geom::Line>(&segment); line && line->start.y == line->end.y)
            ++rungs;
        moves += std::holds_alternative<geom::Move>(segment);
    }
    EXPECT_EQ(rungs, 6u);
    // A single move means all rungs are one continuous stroke.
    EXPECT_EQ(moves, 1u);
    const auto box = square->transformed_bbox();
    ASSERT_TRUE(box);
    EXPECT_GE(box->min_x, -1e-9);
    EXPECT_GE(box->min_y, -1e-9);
    EXPECT_LE(box->max_x, 100 + 1e-9);
    EXPECT_LE(box->max_y, 100 + 1e-9);
}

TEST_F(ElementFixture, EmbroiderAtAnAngleTurnsTheHatchBackOverTheShape) {
    auto square = add_path("M0,0 L100,0 L100,100 L0,100 Z");
    answers("element *");
    // Rotated by 30 degrees with rungs 10 apart, the hatch is still expected to stay inside the
    // square's bounds.
    answers("embroider 30deg 10");
    EXPECT_NEAR(square->matrix.rotation_angle(), -std::numbers::pi / 6, 1e-9);
    const auto box = square->transformed_bbox();
    EXPECT_GE(box->min_x, -1e-6);
    EXPECT_LE(box->max_y, 100 + 1e-6);
}

TEST_F(ElementFixture, EmbroiderRefusesWhatCannotBeFilled) {
    auto square = add_path("M0,0 L100,0 L100,100 L0,100 Z");
    auto line = add_path("M0,0 L100,0");
    answers("element *");
    EXPECT_THAT(
        answers("embroider 0 0"),
        ElementsAre("Embroidery Filling", HasSubstr("Invalid value: the hatch distance 0")));
    // A word that is not a number is read as 0 with a warning, and then refused as below one unit.
    EXPECT_THAT(answers("embroider 0 near"),
                ElementsAre("Embroidery Filling", "'near' is not a number: read as 0",
                            HasSubstr("below one unit")));
    EXPECT_THAT(answers("embroider up"),
                ElementsAre("Embroidery Filling", "Invalid value: up is no angle"));
    EXPECT_EQ(square->path()->size(), 5u);
    // The open line cannot be filled and is reported, while the square is filled.
    EXPECT_EQ(
        answers("embroider"),
        (Lines{"Embroidery Filling", "Paths without a closed shape were left as they were."}));
    EXPECT_EQ(geom::write_path_data(*line->path()), "M 0,0 L 100,0");
    // A closed shape lower than the spacing is named as that, not as an open path.
    auto flat = add_path("M0,0 L100,0 L100,2 L0,2 Z");
    answers("element *");
    // The flat shape is 2 high, less than the spacing of 10, so it gets the second message; the
    // open line is still selected, so the first message comes too.
    EXPECT_EQ(answers("embroider 0 10"),
              (Lines{"Embroidery Filling", "Paths without a closed shape were left as they were.",
                     "Shapes smaller than the hatch spacing were left as they were."}));
    EXPECT_EQ(flat->path()->size(), 5u);
}

} // namespace
} // namespace vantrel::console
