/*
 * Tests the element, operation, style and raster-step commands by feeding command lines to the
 * fixture's answers and checking both the lines the console returns and the store's elements and
 * operations afterwards. Shapes go through one parameterised table of lines with an expected box
 * or refusal. The remaining tests are single scenarios that seed the store with add_path and
 * add_image first. One test hooks a console watcher to probe the model mutex from another thread
 * while a long listing streams.
 */
#include "console/element_support.h"
#include "console/parsers.h"
#include "console/testing/element_fixture.h"
#include "kernel/elements/model_lock.h"

#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::console {
namespace {

using fixtures::ElementFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

// Converts the millimetre figures in expected values to scene units, e.g. 10 * MM for a 10mm grid
// step.
constexpr double MM = geom::SCENE_UNITS_PER_MM;

// --- shapes ---

struct ShapeRow {
    // Becomes the test-name suffix, so each row needs a distinct name made only of letters, digits
    // and underscores.
    std::string name;
    std::string line;
    // The new element's box, or none when the line must add nothing.
    std::optional<geom::BBox> box;
    // For a refusal, a substring the last answered line must contain. It is left empty for shapes
    // that get made.
    std::string answer = {};
};

class ShapeCommands : public ElementFixture, public ::testing::WithParamInterface<ShapeRow> {};

// Each row either adds exactly one black, selected and emphasized shape whose box matches to 1e-6,
// or adds nothing and ends with the refusal. With the 310 × 210 mm bed, "circle 50%" is half the
// smaller side: radius 105mm about the origin. "rect 0 0 10% 10%" spans 31 × 21 mm. "circle 1in
// 1in 0.5in" spanning 500 to 1500 puts one inch at 1000 scene units.
TEST_P(ShapeCommands, AddsOneBlackSelectedShapeOrRefusesWithoutChange) {
    const auto& row = GetParam();
    const Lines said = answers(row.line);
    if (!row.box) {
        EXPECT_EQ(store->count_elems(), 0u);
        ASSERT_FALSE(said.empty());
        EXPECT_THAT(said.back(), HasSubstr(row.answer));
        // Before the refusal only what a word was read as.
        for (std::size_t i = 0; i + 1 < said.size(); ++i)
            EXPECT_THAT(said[i], HasSubstr("is not a number: read as")) << said[i];
        return;
    }
    ASSERT_EQ(store->count_elems(), 1u) << ::testing::PrintToString(said);
    // The streamed said[0] is evaluated only when the expectation fails, which is exactly when
    // said is non-empty.
    EXPECT_TRUE(said.empty()) << said[0];
    const auto e = element(0);
    EXPECT_TRUE(e->deco.selected && e->deco.emphasized);
    EXPECT_EQ(e->stroke, geom::Color::from_rgb(0, 0, 0));
    const auto box = e->transformed_bbox();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->min_x, row.box->min_x, 1e-6);
    EXPECT_NEAR(box->min_y, row.box->min_y, 1e-6);
    EXPECT_NEAR(box->max_x, row.box->max_x, 1e-6);
    EXPECT_NEAR(box->max_y, row.box->max_y, 1e-6);
}

// The bed of the fixture is 310 x 210 mm.
INSTANTIATE_TEST_SUITE_P(
    Table, ShapeCommands,
    ::testing::Values(
        ShapeRow{"circle_about_the_origin_of_half_the_smaller_side", "circle 50%",
                 geom::BBox(-105 * MM, -105 * MM, 105 * MM, 105 * MM)},
        ShapeRow{"circle_in_inches", "circle 1in 1in 0.5in", geom::BBox(500, 500, 1500, 1500)},
        ShapeRow{"ellipse", "ellipse 10mm 20mm 5mm 2mm",
                 geom::BBox(5 * MM, 18 * MM, 15 * MM, 22 * MM)},
        ShapeRow{"rect_against_the_bed", "rect 0 0 10% 10%", geom::BBox(0, 0, 31 * MM, 21 * MM)},
        ShapeRow{"line", "line 0 0 1000 500", geom::BBox(0, 0, 1000, 500)},
        ShapeRow{"polyline_closed", "polyline 0 0 100 0 100 100", geom::BBox(0, 0, 100, 100)},
        ShapeRow{"path_data_joined", "path M0,0 L 100,50", geom::BBox(0, 0, 100, 50)},
        ShapeRow{"circle_zero", "circle 0", std::nullopt, "Invalid size: 0"},
        ShapeRow{"circle_without_number", "circle 1 1 big", std::nullopt, "Invalid size: big"},
        ShapeRow{"rect_of_zeros_typed_as_o", "rect 0 0 O O", std::nullopt, "Invalid size: O"},
        ShapeRow{"circle_two_words", "circle 1 1", std::nullopt, "Circle <x> <y> <r>"},
        ShapeRow{"rect_negative_width", "rect 0 0 -5 10", std::nullopt, "Invalid size: -5"},
        ShapeRow{"ellipse_too_few", "ellipse 1 2 3", std::nullopt, "Too few arguments"},
        ShapeRow{"polygon_odd", "polygon 0 0 100", std::nullopt, "Syntax Error: polygon"},
        ShapeRow{"polygon_words", "polygon 0 0 a b", std::nullopt, "Syntax Error: polygon"},
        ShapeRow{"path_bad_data", "path M0,0 L x", std::nullopt, "Syntax Error: path data"},
        ShapeRow{"path_nothing", "path", std::nullopt, "Syntax Error: path data"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ElementFixture, PolylineIsClosedAndTextKeepsItsWords) {
    answers("polyline 0 0 100 0 100 100");
    // The polyline ends in a Close segment, so three points make a closed triangle.
    EXPECT_TRUE(std::holds_alternative<geom::Close>(element(0)->path()->segments().back()));
    answers("text hello  world");
    ASSERT_TRUE(element(1)->is_text());
    // The text keeps the double space as typed. Adding it leaves the earlier polyline unselected.
    EXPECT_EQ(element(1)->text()->text, "hello  world");
    EXPECT_FALSE(element(0)->deco.selected);
}

// --- element selection ---

TEST_F(ElementFixture, ElementWordsSelectInOrderAndAnswer) {
    add_path("M0,0 L10,0");
    add_path("M0,0 L20,0");
    const std::string first = "Path(stroke='#000000', d='M 0,0 L 10,0')";
    // Each word is handled in turn with its own answer. The first 0 selects item 0 and the second
    // toggles it off. 5 is past the two items and x is not a number; neither stops the remaining
    // words.
    EXPECT_EQ(answers("element 0 0 5 x"),
              (Lines{"Selecting item 0 called " + first, "Deselecting item 0 called " + first,
                     "index 5 out of range", "Value Error: x is not an integer"}));
    EXPECT_EQ(answers("element ~"), Lines{"Invert selection."});
    EXPECT_EQ(store->count_elems({.emphasized = true}), 2u);
    answers("element ! 1");
    // After "~" both paths are emphasized. After "! 1" the listing marks only item 1 with "*".
    EXPECT_EQ(answers("element"),
              (Lines{"----------", "Graphical Elements:", "0: " + first,
                     "1: * Path(stroke='#000000', d='M 0,0 L 20,0')", "----------"}));
}

TEST_F(ElementFixture, NamesAreCutToFiftyCharactersWithoutSplittingOne) {
    // Exactly fifty characters stay whole with no ellipsis. One more is cut to fifty with "..."
    // appended.
    EXPECT_EQ(cut_name(std::string(50, 'a')), std::string(50, 'a'));
    EXPECT_EQ(cut_name(std::string(51, 'a')), std::string(50, 'a') + "...");
    // 49 letters and a two-byte letter fill the fifty; the one after is cut.
    EXPECT_EQ(cut_name(std::string(49, 'a') + "\xc3\xa9" + "b"),
              std::string(49, 'a') + "\xc3\xa9...");
}

TEST_F(ElementFixture, DeletingCopiesLeavesTheirEqualOriginalsInTheirOperations) {
    auto original = add_path("M0,0 L10,0");
    // Classifying before copying puts only the original into the operation, and the copy is equal
    // to it. "element 0" then toggles the original off, so the delete must remove the copy by
    // identity.
    answers("element * classify copy");
    ASSERT_EQ(store->count_elems(), 2u);
    EXPECT_EQ(store->count_elems({.emphasized = true}), 2u);
    const auto copy = element(1);
    answers("element 0");
    EXPECT_EQ(answers("element delete"), Lines{"deleting."});
    ASSERT_EQ(store->elems(), std::vector<elements::ElementPtr>{original});
    ASSERT_EQ(store->count_op(), 1u);
    EXPECT_EQ(store->ops()[0]->children, std::vector<elements::ElementPtr>{original});
    // With nothing selected, "element remove" still answers "deleting." but removes nothing.
    EXPECT_EQ(answers("element remove"), Lines{"deleting."});
    EXPECT_EQ(store->count_elems(), 1u) << "nothing is selected, nothing is removed";
    (void)copy;
}

TEST_F(ElementFixture, MergeJoinsOnlyThePathsAndKeepsThePicture) {
    auto a = add_path("M0,0 L10,0");
    a->matrix.post_translate(5, 0);
    auto picture = add_image();
    auto b = add_path("M0,10 L10,10");
    b->fill = geom::Color::from_rgb(0, 0, 255);
    // The two paths join into one element appended after the picture. a's translation is written
    // into the path data, b's fill is kept, and the merged path stays emphasized.
    answers("element * merge");
    const auto left = store->elems();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], picture);
    ASSERT_TRUE(left[1]->is_path());
    EXPECT_EQ(geom::write_path_data(*left[1]->path()), "M 5,0 L 15,0 M 0,10 L 10,10");
    EXPECT_EQ(left[1]->stroke, geom::Color::from_rgb(0, 0, 0));
    EXPECT_EQ(left[1]->fill, geom::Color::from_rgb(0, 0, 255));
    EXPECT_TRUE(left[1]->deco.emphasized);

    // With only the picture selected there is no path to merge, so both elements remain.
    answers("element ! 0 merge");
    EXPECT_EQ(store->count_elems(), 2u) << "a picture alone merges into nothing";
}

TEST_F(ElementFixture, SubpathSplitsPathsAndSkipsPictures) {
    auto two = add_path("M0,0 L10,0 M20,0 L30,0");
    two->matrix.post_translate(0, 5);
    add_image();
    // The two-part path yields two new paths appended at the end, each with the 5-unit move baked
    // into its data. The original path and the picture stay, giving four elements.
    answers("element * subpath");
    const auto all = store->elems();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(geom::write_path_data(*all[2]->path()), "M 0,5 L 10,5");
    EXPECT_EQ(geom::write_path_data(*all[3]->path()), "M 20,5 L 30,5");
}

TEST_F(ElementFixture, LongListingsLetOthersAtTheModelWhileTheyStream) {
    // Three thousand paths make a long listing. The 3003 lines are the items plus the separator,
    // title and closing separator.
    for (int i = 0; i < 3000; ++i)
        add_path("M0,0 L10,0");
    std::vector<bool> others_got_in;
    device->add_watcher("console",
                        Watcher{{this, "probe"},
                                [&](std::string_view line) {
                                    // At the first and last item lines, a task on another thread
                                    // tries the model mutex. Getting it shows the listing is not
                                    // holding the lock while those lines are written. get() waits
                                    // for the answer before the listing continues.
                                    if (line.starts_with("0: ") || line.starts_with("2999: ")) {
                                        auto other = std::async(std::launch::async, [] {
                                            return elements::model_mutex().try_lock()
                                                       ? (elements::model_mutex().unlock(), true)
                                                       : false;
                                        });
                                        others_got_in.push_back(other.get());
                                    }
                                },
                                std::nullopt});
    const Lines said = answers("element");
    EXPECT_EQ(said.size(), 3003u);
    EXPECT_THAT(others_got_in, ElementsAre(true, true));
}

// --- operations ---

TEST_F(ElementFixture, OperationWordsAndNewOperations) {
    add_path("M0,0 L10,0");
    EXPECT_EQ(answers("classify"), Lines{"No selected elements."});
    EXPECT_EQ(answers("cut"), Lines{"No selected elements."});
    answers("element * classify");
    EXPECT_EQ(answers("operation"),
              (Lines{"----------", "Operations:", "0: Cut 600mm/s 1000ppi", "----------"}));
    // Copying operation 0 makes a second operation whose children are new elements rather than the
    // originals.
    EXPECT_EQ(answers("operation 0 copy"),
              Lines{"Selecting operation 0 called Cut 600mm/s 1000ppi"});
    ASSERT_EQ(store->count_op(), 2u);
    EXPECT_NE(store->ops()[1]->children[0], element(0)) << "a copied operation copies its elements";
    // The delete removes both operations, so the count falls to zero.
    EXPECT_EQ(answers("operation delete"), Lines{"Deleting."});
    EXPECT_EQ(store->count_op(), 0u);

    answers("element *");
    // An Engrave operation only earns a note. It sits in operation_slots, yet count_op does not
    // see it. A Cut made afterwards is counted and holds the very pointers the store lists.
    EXPECT_THAT(answers("engrave"),
                ElementsAre(HasSubstr("Engrave operation added; it is not listed")));
    EXPECT_EQ(store->count_op(), 0u);
    EXPECT_EQ(store->operation_slots().size(), 1u) << "kept, though not live";
    EXPECT_TRUE(answers("cut").empty());
    ASSERT_EQ(store->count_op(), 1u);
    EXPECT_EQ(store->ops()[0]->children, store->elems());
    // declassify removes the selected elements from the Cut, leaving its children empty.
    answers("declassify");
    EXPECT_TRUE(store->ops()[0]->children.empty());
}

TEST_F(ElementFixture, GridCopiesBesideTheSelectionUnselected) {
    add_path("M0,0 L100,0 L100,100 Z");
    answers("element *");
    // Three words are refused. Four give five copies for the 3 × 2 grid, since the original fills
    // the first cell and keeps its identity matrix.
    EXPECT_EQ(answers("grid 3 2 10mm"),
              Lines{"Syntax Error: grid <columns> <rows> <x_distance> <y_distance>"});
    EXPECT_TRUE(answers("grid 3 2 10mm 10mm").empty());
    const auto all = store->elems();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_TRUE(all[0]->matrix.is_identity());
    const double step = 10 * MM;
    // Expected offsets in row order: two steps across the first row, then the whole second row one
    // step down.
    const std::vector<std::pair<double, double>> cells = {
        {step, 0}, {2 * step, 0}, {0, step}, {step, step}, {2 * step, step}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_NEAR(all[i + 1]->matrix.e, cells[i].first, 1e-9) << i;
        EXPECT_NEAR(all[i + 1]->matrix.f, cells[i].second, 1e-9) << i;
        EXPECT_FALSE(all[i + 1]->deco.selected);
    }
    answers("element !");
    // With the selection cleared, even a 1 × 1 grid is refused.
    EXPECT_EQ(answers("grid 1 1 1 1"), Lines{"No item selected."});
}

TEST_F(ElementFixture, OutlineGrowsTheSelectionBoundsInMillimetres) {
    add_path("M0,0 L1000,0 L1000,1000 L0,1000 Z");
    // The size is read before the bounds, so a valid size with no selection answers "Nothing
    // Selected", while a missing size is a syntax error.
    EXPECT_EQ(answers("outline 2"), Lines{"Nothing Selected"});
    answers("element *");
    EXPECT_EQ(answers("outline"), Lines{"Syntax Error: outline <mm>"});
    // The trailing word is ignored. 2mm moves each side of the 0..1000 square out to -78.7402 and
    // 1078.7402.
    EXPECT_TRUE(answers("outline 2mm from-the-tree").empty());
    ASSERT_EQ(store->count_elems(), 2u);
    const auto outline = element(1);
    EXPECT_EQ(outline->stroke, geom::Color::from_rgb(255, 0, 0));
    // The outline becomes the selection, the square it surrounds is deselected, and the only
    // operation holds just the outline.
    EXPECT_TRUE(outline->deco.selected);
    EXPECT_FALSE(element(0)->deco.selected);
    const auto box = outline->transformed_bbox();
    EXPECT_NEAR(box->min_x, -78.7402, 1e-9);
    EXPECT_NEAR(box->max_y, 1078.7402, 1e-9);
    ASSERT_EQ(store->count_op(), 1u);
    EXPECT_EQ(store->ops()[0]->children, std::vector<elements::ElementPtr>{outline});
}

// --- styles ---

TEST_F(ElementFixture, StrokeAndFillListAndSetTheSelection) {
    // A red fill at alpha 128 lists as #80ff0000, with the alpha first.
    add_path("M0,0 L10,0")->fill = geom::Color::from_rgb(255, 0, 0, 128);
    EXPECT_EQ(answers("stroke red"), Lines{"No selected elements."});
    answers("element *");
    // An unknown colour is refused and the stroke stays black.
    EXPECT_EQ(answers("stroke reddish"), Lines{"Not a colour: reddish"});
    EXPECT_EQ(element(0)->stroke, geom::Color::from_rgb(0, 0, 0));
    EXPECT_TRUE(answers("stroke red").empty());
    // Listed names are cut short with "...".
    EXPECT_EQ(answers("stroke"),
              (Lines{"----------", "Stroke Values:",
                     "0: stroke = #ff0000 - Path(stroke='#ff0000', fill='#80ff0000', d='M 0,0 ...",
                     "----------"}));
    EXPECT_EQ(answers("fill")[2],
              "0: fill = #80ff0000 - Path(stroke='#ff0000', fill='#80ff0000', d='M 0,0 ...");
    answers("stroke none");
    // After "stroke none", both the value and the name show none.
    EXPECT_EQ(answers("stroke-width")[2],
              "0: stroke = none - Path(stroke='none', fill='#80ff0000', d='M 0,0 L 1...");
}

// --- raster step ---

TEST_F(ElementFixture, StepScalesPicturesAndKeepsTheirTranslation) {
    auto picture = add_image();
    picture->matrix = geom::Matrix::rotation(0.3);
    picture->matrix.post_translate(500, 200);
    // Before selection there is nothing to list. Afterwards an untouched picture reports step 1.
    EXPECT_EQ(answers("step"), Lines{"No raster operations selected."});
    answers("element *");
    EXPECT_EQ(answers("step"),
              Lines{"Image step for Image(width=4, height=3, mode='RGBA', transform='m... is "
                    "currently: 1"});
    // A word that is not a number and a step of 0 get the same refusal.
    EXPECT_EQ(answers("step x"), Lines{"Not integer value for raster step."});
    EXPECT_EQ(answers("step 0"), Lines{"Not integer value for raster step."});
    EXPECT_TRUE(answers("step 3").empty());
    // Step 3 replaces the 0.3 rotation with a scale of 3 but keeps the (500, 200) translation.
    EXPECT_EQ(picture->matrix, geom::Matrix(3, 0, 0, 3, 500, 200));
    EXPECT_EQ(picture->values.at("raster_step"), "3");
}

} // namespace
} // namespace vantrel::console
