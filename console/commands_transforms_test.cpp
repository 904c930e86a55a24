/*
 * Checks the console's transform commands by the matrix they leave on the selected elements. A
 * parameterised table gives each case a starting matrix, one command line, the expected matrix and
 * the exact answers. The shared test draws a 100 by 50 box, selects everything, runs the line and
 * compares all six components within 1e-6. Further tests cover listings with nothing selected,
 * locked images and reify. A last test resizes an SVG design, saves it, clears the store, loads it
 * again and checks the bounds.
 */
#include "console/parsers.h"
#include "console/testing/element_fixture.h"
#include "io/svg_format.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <unistd.h>

namespace vantrel::console {
namespace {

using fixtures::ElementFixture;
using geom::Matrix;
using Lines = std::vector<std::string>;

// One table case; name becomes the test's suffix through the lambda closing
// INSTANTIATE_TEST_SUITE_P, so each name must be unique and usable as a gtest name.
struct TransformRow {
    std::string name;
    // The element's matrix before the line; its path is the box (0, 0)-(100, 50).
    Matrix before;
    std::string line;
    Matrix after;
    // The exact answers expected from the line; left empty when the command must answer nothing.
    Lines answers = {};
};

class TransformCommands : public ElementFixture,
                          public ::testing::WithParamInterface<TransformRow> {};

TEST_P(TransformCommands, ChangeTheSelectedMatrixAfterItsOwn) {
    const auto& row = GetParam();
    auto box = add_path("M0,0 L100,0 L100,50 L0,50 Z");
    box->matrix = row.before;
    // Selects every element so the command acts on the box.
    answers("element *");
    EXPECT_EQ(answers(row.line), row.answers);
    const Matrix& m = box->matrix;
    const Matrix& want = row.after;
    // Each component is compared with a tolerance because the results are floating point; a
    // failure prints all six values the element ended with.
    for (auto [got, expected] : {std::pair{m.a, want.a},
                                 {m.b, want.b},
                                 {m.c, want.c},
                                 {m.d, want.d},
                                 {m.e, want.e},
                                 {m.f, want.f}})
        EXPECT_NEAR(got, expected, 1e-6)
            << ::testing::PrintToString(std::vector{m.a, m.b, m.c, m.d, m.e, m.f});
}

// The translate row expects 10% of the bed height to be 21 mm, so the table assumes the fixture's
// bed is 210 mm tall.
const double tenth_of_bed_height = 21 * geom::SCENE_UNITS_PER_MM;
// Sends (x, y) to (-y, x): a quarter turn with no offset, for rows that need a matrix that is not
// a plain scale.
const Matrix quarter_turn(0, 1, -1, 0, 0, 0);

// Worked numbers for the centred rows: the box's centre is (50, 25), and (0, 1, -1, 0) sends (x,
// y) to (-y + e, x + f), so keeping the centre fixed needs e = 75 and f = -25. Scale 50% likewise
// gives e = 50 - 25 = 25 and f = 25 - 12.5 = 12.5. Resize maps the 100 by 50 box onto 200 by 200
// at (10, 10), hence scales 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Table, TransformCommands,
    ::testing::Values(
        // Bounds (100, 0, 300, 50): x = 100 goes to 300, y stays.
        TransformRow{"flip_y_mirrors_x_about_the_centre", Matrix(2, 0, 0, 1, 100, 0), "flip y",
                     Matrix(-2, 0, 0, 1, 300, 0)},
        TransformRow{"flip_other_word_mirrors_y", Matrix(), "flip x", Matrix(1, 0, 0, -1, 0, 50)},
        TransformRow{"flip_without_a_word", Matrix(), "flip", Matrix(), {"flip <x|y>"}},
        TransformRow{"rotate_degrees_about_the_centre", Matrix(), "rotate 90",
                     Matrix(0, 1, -1, 0, 75, -25)},
        TransformRow{"rotate_turns_the_same", Matrix(), "rotate 0.25turn",
                     Matrix(0, 1, -1, 0, 75, -25)},
        TransformRow{"rotate_about_a_given_point", Matrix::translation(100, 0), "rotate 90 0 0",
                     Matrix(0, 1, -1, 0, 0, 100)},
        TransformRow{"rotate_unreadable", Matrix(), "rotate sideways", Matrix(), {"Invalid value"}},
        TransformRow{"scale_percent_about_the_centre", Matrix(), "scale 50%",
                     Matrix(0.5, 0, 0, 0.5, 25, 12.5)},
        TransformRow{"scale_mirrors_left_to_right", Matrix(), "scale -1 1",
                     Matrix(-1, 0, 0, 1, 100, 0)},
        TransformRow{"scale_by_zero", Matrix(), "scale 0", Matrix(), {"Scaling by Zero Error"}},
        // After the element's own scale: the move is not scaled with it.
        TransformRow{"translate_acts_after_the_own_matrix", Matrix::scaling(2, 2), "translate 10",
                     Matrix(2, 0, 0, 2, 10, 0)},
        TransformRow{"translate_a_tenth_of_the_bed_down", Matrix(), "translate 0 10%",
                     Matrix(1, 0, 0, 1, 0, tenth_of_bed_height)},
        TransformRow{"translate_to_the_origin", Matrix::translation(500, 200), "translate_to 0 0",
                     Matrix()},
        TransformRow{"scale_to_from_the_current_scale", Matrix::scaling(2, 4), "scale_to 1 1 0 0",
                     Matrix()},
        TransformRow{"scale_to_a_quarter_turn_is_refused",
                     quarter_turn,
                     "scale_to 2",
                     quarter_turn,
                     {"Invalid value"}},
        TransformRow{"rotate_to_from_the_current_rotation", quarter_turn, "rotate_to 0 0 0",
                     Matrix()},
        TransformRow{"rotate_to_unreadable", Matrix(), "rotate_to x", Matrix(), {"Invalid Value."}},
        TransformRow{"resize_fits_the_bounds", Matrix(), "resize 10 10 200 200",
                     Matrix(2, 0, 0, 4, 10, 10)},
        TransformRow{"resize_too_few",
                     Matrix(),
                     "resize 10 10 200",
                     Matrix(),
                     {"Too few arguments (needs x, y, width, height)"}},
        TransformRow{
            "resize_to_nothing", Matrix(), "resize 10 10 0 200", Matrix(), {"Invalid value"}},
        TransformRow{"matrix_sets_every_component", Matrix(), "matrix 1 2 3 4 5mm 6",
                     Matrix(1, 2, 3, 4, 5 * geom::SCENE_UNITS_PER_MM, 6)},
        TransformRow{"matrix_count",
                     Matrix(),
                     "matrix 1 2 3 4 5",
                     Matrix(),
                     {"Requires six matrix parameters"}},
        TransformRow{
            "matrix_unreadable", Matrix(), "matrix 1 x 3 4 5 6", Matrix(), {"Invalid value"}},
        TransformRow{"reset",
                     Matrix(3, 0, 0, 3, 5, 5),
                     "reset",
                     Matrix(),
                     {"reset - Path(stroke='#000000', d='M 0,0 L 100,0 L 100,50 L..."}}),
    [](const auto& info) { return info.param.name; });

// Nothing is selected here: bare command words list each element's values, rotate with arguments
// refuses, and flip answers nothing.
TEST_F(ElementFixture, ListingsShowEachElementsMatrix) {
    auto e = add_path("M0,0 L10,0");
    e->matrix = Matrix(0.5, 0, 0, 0.5, 3, 4);
    e->matrix.post_rotate(std::numbers::pi / 2);
    const std::string name = " - Path(stroke='#000000', d='M 0,0 L 10,0', transform...";
    EXPECT_EQ(
        answers("rotate"),
        (Lines{"----------", "Rotate Values:", "0: rotate(0.250000turn)" + name, "----------"}));
    EXPECT_EQ(answers("scale")[2], "0: scale(0.000000, 0.000000)" + name);
    // translate_to lists the matrix's last two components, the (-4, 3) shown in the matrix
    // listing.
    EXPECT_EQ(answers("translate_to")[2], "0: translate(-4.000000, 3.000000)" + name);
    EXPECT_EQ(answers("matrix")[2], "0: [0, -0.5, 0.5, 0, -4, 3]" + name);
    EXPECT_EQ(answers("rotate 90"), Lines{"No selected elements."});
    EXPECT_TRUE(answers("flip y").empty());
}

// Rotate, scale and reset leave a locked image's matrix untouched, while translate still moves it.
TEST_F(ElementFixture, LockedElementsMoveButNeverTurn) {
    auto picture = add_image();
    picture->values["lock"] = "True";
    answers("element *");
    answers("rotate 90");
    answers("scale 2");
    answers("reset");
    EXPECT_TRUE(picture->matrix.is_identity());
    answers("translate 10 20");
    EXPECT_EQ(picture->matrix, Matrix::translation(10, 20));
}

// Reify folds the matrix into the geometry for the path and the evenly scaled text; the image and
// the 30° text keep theirs, and each gets an answer saying why.
TEST_F(ElementFixture, ReifyMovesTheMatrixIntoPathsAndEvenlyScaledTexts) {
    auto path = add_path("M0,0 L10,0");
    path->matrix = Matrix(2, 0, 0, 2, 5, 0);
    elements::TextPayload words;
    words.text = "hi";
    auto text = elements::Element::make(words);
    text->matrix = Matrix(3, 0, 0, 3, 1, 1);
    store->add_elem(text);
    auto picture = add_image();
    picture->matrix = Matrix::translation(7, 7);
    auto turned = elements::Element::make(words);
    turned->matrix = Matrix::rotation(30);
    store->add_elem(turned);
    answers("element *");
    const auto lines = answers("reify");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].starts_with("reified - ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("reified - ")) << lines[1];
    // What keeps its matrix says so, and why.
    EXPECT_NE(lines[2].find("left as it was"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("picture keeps its matrix"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("text keeps its matrix"), std::string::npos) << lines[3];
    // The path's points are transformed: 2·0 + 5 = 5 and 2·10 + 5 = 25.
    EXPECT_EQ(geom::write_path_data(*path->path()), "M 5,0 L 25,0");
    EXPECT_TRUE(path->matrix.is_identity());
    EXPECT_TRUE(text->matrix.is_identity());
    // The text's uniform factor of 3 goes into its font size, expected to come out at 48.
    EXPECT_DOUBLE_EQ(text->text()->font_size, 48.0);
    EXPECT_EQ(picture->matrix, Matrix::translation(7, 7));
}

} // namespace
} // namespace vantrel::console

namespace vantrel::console {
namespace {

// The store opened on the kernel with the program's own SVG loader and saver, so a design
// goes through a real file both ways.
class LoadedDesign : public fixtures::ConsoleFixture {
protected:
    // The store and the SVG loader and writer are registered before ConsoleFixture::SetUp runs, so
    // they are on the kernel when the console fixture starts.
    void SetUp() override {
        elements::register_elemental(*kernel);
        kernel->open("module", "Elemental");
        io::register_svg_loader(*kernel);
        io::register_svg_writer(*kernel);
        ConsoleFixture::SetUp();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        ConsoleFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    std::shared_ptr<elements::Elemental> store() { return elements::elements_of(*kernel); }

    // Named by process id so concurrent test processes get separate folders; TearDown removes it
    // with its contents.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantrel-resize-" + std::to_string(::getpid()));
};

TEST_F(LoadedDesign, ResizedDesignSavesIntoTheAskedBox) {
    const auto design = folder / "design.svg";
    // The viewBox matches the 100 mm size, so one user unit is one millimetre.
    std::ofstream(design) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" )"
                             R"(height="100mm" viewBox="0 0 100 100">)"
                             R"(<path d="M5,5 L40,5 L60,30 L5,45 Z" fill="#2e7d32"/>)"
                             R"(<circle cx="70" cy="70" r="10" fill="#c62828"/></svg>)";
    ASSERT_TRUE(store()->load(design));
    // Resize fits the bounds of both shapes into the box at (10 mm, 10 mm), 50 mm wide and 20 mm
    // tall, so the reloaded bounds should be (10, 10)-(60, 30) mm.
    run("element *\nresize 10mm 10mm 50mm 20mm\n");
    const auto saved = folder / "saved.svg";
    ASSERT_TRUE(store()->save(saved));
    // Clearing before the reload means the bounds come only from what was written to the file.
    store()->clear_all();
    ASSERT_TRUE(store()->load(saved));
    const auto box = store()->get_bounds();
    ASSERT_TRUE(box);
    // Allows a hundredth of a millimetre either way.
    const double tolerance = 0.01 * geom::SCENE_UNITS_PER_MM;
    EXPECT_NEAR(box->min_x, 10 * geom::SCENE_UNITS_PER_MM, tolerance);
    EXPECT_NEAR(box->min_y, 10 * geom::SCENE_UNITS_PER_MM, tolerance);
    EXPECT_NEAR(box->max_x, 60 * geom::SCENE_UNITS_PER_MM, tolerance);
    EXPECT_NEAR(box->max_y, 30 * geom::SCENE_UNITS_PER_MM, tolerance);
}

} // namespace
} // namespace vantrel::console
