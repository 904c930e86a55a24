/*
 * Tests the frame's jobs by their size and landmark commands, both dialog parsers over one shared
 * table of answers, and the edits. The edits run on a StoreTest store that starts with two
 * squares, a and b.
 */
#include "gui/frame_controls.h"
#include "kernel/elements/testing/store_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::ElementPtr;

TEST(FrameJobs, TheJogTransitionJobHasItsHeadBlocksAndTail) {
    auto job = jog_transition_job(COMMAND_JOG_SWITCH);
    // Twelve head commands plus 8 × 252 per direction give 2028.
    ASSERT_EQ(job.size(), 2028u);
    const int head[] = {COMMAND_SET_ABSOLUTE, COMMAND_MODE_RAPID,  COMMAND_HOME,
                        COMMAND_LASER_OFF,    COMMAND_WAIT_FINISH, COMMAND_MOVE,
                        COMMAND_WAIT_FINISH,  COMMAND_LASER_ON,    COMMAND_WAIT,
                        COMMAND_LASER_OFF,    COMMAND_WAIT_FINISH, COMMAND_SET_SPEED};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(job[i].code, head[i]) << i;
    // q = 3: (1, 2, 3, false); then the first triple's cut goes to 3000 + 200 + 200.
    const auto& direction = job[12 + 3 * 252];
    EXPECT_EQ(direction.code, COMMAND_SET_DIRECTION);
    EXPECT_EQ(direction.args[0].as_int(), 1);
    EXPECT_EQ(direction.args[2].as_int(), 3);
    EXPECT_FALSE(direction.args[3].as_bool());
    // For q = 0, q & 3 is zero, so the last argument is true.
    EXPECT_TRUE(job[12].args[3].as_bool());
    EXPECT_EQ(job[16].code, COMMAND_JOG_SWITCH);
    // After the direction command (12) and program mode (13) come the move to the centre (14) and
    // the move to j = 0's offset, (3200, 3200) (15). The jog (16) then cuts to 3200 + 200 = 3400.
    EXPECT_DOUBLE_EQ(job[16].args[0].as_real(), 3400.0);
    EXPECT_EQ(job.back().code, COMMAND_WAIT_FINISH);
    // 25 home-and-dot blocks of eleven, then a final home and wait.
    EXPECT_EQ(home_and_dot_job().size(), 277u);
}

struct AnswerCase {
    const char* name;
    const char* answer;
    std::optional<std::int64_t> fps;
    std::optional<std::int64_t> gear;
};

class DialogAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(DialogAnswers, AreReadIntoNumbersOrRefused) {
    const auto& c = GetParam();
    EXPECT_EQ(parse_fps(c.answer), c.fps);
    EXPECT_EQ(parse_gear(c.answer), c.gear);
}

INSTANTIATE_TEST_SUITE_P(Answers, DialogAnswers,
                         ::testing::Values(AnswerCase{"Zero", "0", 1, 0},
                                           AnswerCase{"Three", "3", 3, 3},
                                           AnswerCase{"Negative", "-5", 1, std::nullopt},
                                           AnswerCase{"Sixty", "60", 60, std::nullopt},
                                           AnswerCase{"Word", "fast", std::nullopt, std::nullopt},
                                           AnswerCase{"Empty", "", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

class FrameEdits : public elements::testing::StoreTest {
protected:
    FrameEdits() {
        a = square(0, 0, 100);
        b = square(500, 0, 100);
        store->add_elems({a, b});
    }
    ElementPtr a, b;
};

TEST_F(FrameEdits, TransformsMoveEveryElementAndRefuseWhatDoesNothing) {
    store->set_selected(std::vector<ElementPtr>{a});
    // The selection holds only a, yet transform_all moves both squares. 10 mm at 1000 units per
    // inch is 10000 / 25.4 ≈ 393.701.
    EXPECT_EQ(transform_all(*store, "translate(10mm, 0)", {}, 310, 210), EditResult::Applied);
    EXPECT_NEAR(a->matrix.e, 393.701, 1e-3);
    EXPECT_NEAR(b->matrix.e, 393.701, 1e-3);
    EXPECT_EQ(transform_all(*store, "scale(1)", {}, 310, 210), EditResult::NothingToDo);
    // The unbalanced parenthesis is a parse error: Invalid, and a keeps the matrix it had.
    EXPECT_EQ(transform_all(*store, "rotate(90", {}, 310, 210), EditResult::Invalid);
    EXPECT_NEAR(a->matrix.e, 393.701, 1e-3);

    auto c = square(0, 0, 1);
    store->add_elem(c);
    // A rotation about the head maps the head's point (1000, 2000) onto itself, checked on the new
    // square c.
    EXPECT_EQ(transform_all(*store, "rotate(90, $x, $y)", {1000, 2000}, 310, 210),
              EditResult::Applied);
    auto fixed = c->matrix.apply({1000, 2000});
    EXPECT_NEAR(fixed.x, 1000, 1e-9);
    EXPECT_NEAR(fixed.y, 2000, 1e-9);
}

TEST_F(FrameEdits, FlipMirrorsOnlyTheEmphasizedAboutHalfTheWidth) {
    // With nothing selected, no element counts as emphasized, so a stays as it was.
    flip_emphasized(*store, "100mm", 310);
    EXPECT_TRUE(a->matrix.is_identity());
    store->set_selected(std::vector<ElementPtr>{a});
    flip_emphasized(*store, "100mm", 310);
    // 100 mm is 3937.01 units. Mirroring about half of that takes x = 0 to 3937.01.
    EXPECT_NEAR(a->matrix.apply({0, 0}).x, 3937.01, 1e-2);
    EXPECT_TRUE(b->matrix.is_identity());
}

TEST_F(FrameEdits, APathIsAddedBlueAndClassifiedAndBadDataIsRefused) {
    // With the operations cleared, classifying the new path must leave exactly one operation.
    store->clear_operations();
    EXPECT_EQ(add_path(*store, "M0,0 L1000,1000"), EditResult::Applied);
    EXPECT_EQ(store->elems().size(), 3u);
    EXPECT_EQ(store->elems().back()->stroke, elements::testing::blue);
    ASSERT_EQ(store->ops().size(), 1u);
    // "Q" with no coordinates fails to parse, and the element count stays at three.
    EXPECT_EQ(add_path(*store, "M0,0 Q"), EditResult::Invalid);
    EXPECT_EQ(store->elems().size(), 3u);
}

TEST(ConsolePaths, ALineBreakInAFileNameIsRefused) {
    EXPECT_TRUE(console_safe_path("/home/me/job one.egv"));
    // The newline would end the console line and start "shutdown.egv" as a command of its own.
    EXPECT_FALSE(console_safe_path("/tmp/x\nshutdown.egv"));
    EXPECT_FALSE(console_safe_path("/tmp/x\r.egv"));
    EXPECT_FALSE(console_safe_path(""));
}

} // namespace
} // namespace vantrel::gui
