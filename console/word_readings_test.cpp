// Words the console reads its own way are answered with what they were read as, in every
// command that takes lengths or factors; lengths no number can hold, and "nan" and "inf", stop
// the line.
#include "console/testing/element_fixture.h"
#include "kernel/interpreter.h"
#include "kernel/spool_job.h"
#include "kernel/spooler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::console {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

class WordReadings : public fixtures::ElementFixture {
protected:
    void SetUp() override {
        ElementFixture::SetUp();
        device->add("module", INTERPRETER_INSTANCE, std::make_shared<Interpreter>());
        square = add_path("M0,0 L100,0 L100,100 L0,100 Z");
        store->set_selected(std::vector<elements::ElementPtr>{square});
    }
    elements::ElementPtr square;
};

TEST_F(WordReadings, EachWordThatIsNotPlainIsAnsweredOnce) {
    struct Row {
        std::string line;
        Lines answers;
    };
    const std::vector<Row> rows = {
        // Plain words, units and the position fields' "mil" answer nothing.
        {"rect 10 5mm 1in 5%", {}},
        {"translate 0.5cm -2mil", {}},
        {"scale 50%", {}},
        // Letter O for a zero: the digits before it count, as the console's rule has it.
        {"rect 1O 10mm 10mm 10mm", {"'1O' is not a number: read as 1"}},
        {"translate 5MM 0", {"'5MM' is not a number: read as 5"}},
        {"translate x5mm", {"'x5mm' is not a number: read as 5mm"}},
        {"translate 7%mm 0", {"'7%mm' is not a number: read as 7%"}},
        {"rotate_to 90 abc 0", {"'abc' is not a number: read as 0"}},
        {"resize 0 0 10mmm 10mm", {"'10mmm' is not a number: read as 10"}},
        {"scale 1x", {"'1x' is not a number: read as 1"}},
        {"circle 5em", {"'5em' is not a number: read as 5"}},
        {"home 1O", {"'1O' is not a number: read as 1"}},
        {"move 1 two", {"'two' is not a number: read as 0"}},
        {"right one", {"'one' is not a number: read as 0"}},
        {"power 1O", {"'1O' is not a whole number: the power stays at 1000"}},
        // Lengths no whole number of scene units holds stop the line before it acts.
        {"move 1e400 0", {"Error: the number 1e400 is out of range"}},
        {"move 1e308in 0", {"Error: the length 1e308in is out of range"}},
        {"home 1e19", {"Error: the length 1e19 is out of range"}},
        {"rect 0 0 1e300% 1", {"Error: the length 1e300% is out of range"}},
        // Words naming no finite number are never a coordinate: the line stops at the first.
        {"line nan nan 10mm 10mm", {"Error: 'nan' is not a number"}},
        {"line 0 -INF 10mm 10mm", {"Error: '-INF' is not a number"}},
        {"rect +Infinity 0 1 1", {"Error: '+Infinity' is not a number"}},
        {"move NaNmm 0", {"Error: 'NaNmm' is not a number"}},
        {"translate 0 inf%", {"Error: 'inf%' is not a number"}},
        {"scale -nan", {"Error: '-nan' is not a number"}},
        {"home inf", {"Error: 'inf' is not a number"}},
        {"right INF", {"Error: 'INF' is not a number"}},
        // A word that only begins like one is read by the rule.
        {"move information 0", {"'information' is not a number: read as 0"}},
    };
    auto spooler = device->find_as<Spooler>("module", SPOOLER_INSTANCE);
    for (const auto& row : rows) {
        store->set_selected(std::vector<elements::ElementPtr>{square});
        spooler->clear_queue();
        EXPECT_EQ(answers(row.line), row.answers) << row.line;
    }
}

TEST_F(WordReadings, AWordReadItsOwnWayKeepsTheValueTheRuleGives) {
    answers("rect 1O 10mm 10mm 10mm");
    const auto box = store->elems().back()->transformed_bbox();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->min_x, 1.0, 1e-9);
}

TEST_F(WordReadings, OutOfRangeOrNonFiniteLengthsChangeNothing) {
    auto spooler = device->find_as<Spooler>("module", SPOOLER_INSTANCE);
    const std::size_t elements_before = store->elems().size();
    for (const char* line :
         {"move 1e308in 0", "home 1e19", "rect 0 0 1e300% 1", "right 1e19", "translate 1e19 0",
          "line nan nan 10mm 10mm", "rect 0 0 10mm -inf", "move inf 0", "right nan",
          "translate NaN 0", "scale inf", "resize 0 0 infinity 10mm"})
        answers(line);
    EXPECT_TRUE(spooler->snapshot().empty());
    EXPECT_EQ(store->elems().size(), elements_before);
    EXPECT_EQ(square->matrix, geom::Matrix::identity());
    EXPECT_EQ(console->jog_offset().dx, 0.0);
    // Steps that each fit but add up past what a whole number holds leave the offset alone.
    answers("right 9e18");
    EXPECT_THAT(answers("right 9e18"), ElementsAre("'9e18' takes the jog out of range: not moved"));
    EXPECT_EQ(console->jog_offset().dx, 9e18);
}

TEST_F(WordReadings, AMatrixWithoutInverseIsRefusedLikeAScaleByZero) {
    EXPECT_THAT(answers("matrix 0 0 0 0 0 0"), ElementsAre("Scaling by Zero Error"));
    EXPECT_THAT(answers("matrix 1 2 2 4 0 0"), ElementsAre("Scaling by Zero Error"));
    EXPECT_EQ(square->matrix, geom::Matrix::identity());
    EXPECT_THAT(answers("matrix 0 1 -1 0 0 0"), ElementsAre());
    EXPECT_EQ(square->matrix, geom::Matrix(0, 1, -1, 0, 0, 0));
}

} // namespace
} // namespace vantrel::console
