// The LHYMICRO-GL letter stream: distances, direction letters, mode transitions, moves, jogs,
// home, pulse modulation and raster row changes, written into a recording pipe.
#include "devices/laser/lhymicro_interpreter.h"

#include "devices/laser/laser_speed.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/lhymicro_fixture.h"
#include "devices/laser/unit_steps.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "planning/plot_objects.h"
#include "planning/raster_plotter.h"

#include <gtest/gtest.h>

#include <any>

namespace vantrel::laser {
namespace {

using testing::LhymicroTest;

// Tests that the interpreter's letter stream matches exact expected text. A parameterised table
// checks lhymicro_distance, and a plain test checks the unit_steps line walker. Each fixture test
// sets the interpreter's state directly, calls one command, then compares what the recording pipe
// collected (take() returns the text written since the last take) and, where it matters, the head
// position and mode. Realtime bytes are read separately through realtime_written.
struct DistanceCase {
    std::int64_t v;
    const char* letters;
};

class LhymicroDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(LhymicroDistance, Letters) {
    EXPECT_EQ(lhymicro_distance(GetParam().v), GetParam().letters);
}

// Worked rows: 300 is "z" for 255, then 45 left, which falls in 26..51 and is "|" plus the 20th
// letter, "t". 509 is "z" plus the three digits "254". 510 is two full "z" with nothing after,
// since 0 writes no letters.
INSTANTIATE_TEST_SUITE_P(Table, LhymicroDistance,
                         ::testing::Values(DistanceCase{0, ""}, DistanceCase{1, "a"},
                                           DistanceCase{25, "y"}, DistanceCase{26, "|a"},
                                           DistanceCase{51, "|z"}, DistanceCase{52, "052"},
                                           DistanceCase{254, "254"}, DistanceCase{255, "z"},
                                           DistanceCase{300, "z|t"}, DistanceCase{306, "z|z"},
                                           DistanceCase{509, "z254"}, DistanceCase{510, "zz"}),
                         [](const auto& info) { return "v" + std::to_string(info.param.v); });

// A unit-step line takes max(|dx|, |dy|) steps, for example 7 for (7, 3) and 4 for (0, -4). Each
// step moves at most one unit on each axis from the previous point, and the last point is the
// target itself.
TEST(UnitSteps, EveryStepIsOneUnitAndTheLineEndsWhereAsked) {
    for (auto [x1, y1] : std::vector<std::pair<int, int>>{{7, 3}, {-5, 9}, {0, -4}, {6, 6}}) {
        std::int64_t x = 0, y = 0, count = 0;
        auto steps = unit_steps(0, 0, x1, y1);
        while (auto p = steps.next()) {
            EXPECT_LE(std::abs(p->x - static_cast<double>(x)), 1.0);
            EXPECT_LE(std::abs(p->y - static_cast<double>(y)), 1.0);
            x = static_cast<std::int64_t>(p->x);
            y = static_cast<std::int64_t>(p->y);
            ++count;
        }
        EXPECT_EQ(x, x1);
        EXPECT_EQ(y, y1);
        EXPECT_EQ(count, std::max(std::abs(x1), std::abs(y1)));
    }
}

TEST_F(LhymicroTest, RapidMoveWritesTheLettersAndUnlocks) {
    interp->goto_relative(100, -30, false);
    // The 100 steps right are "B" then three digits, since 100 ≥ 52. The 30 steps up are "L" then
    // "|e", as 30 − 25 = 5. The tail "S1P\nIS2P\n" is the same text the finished-to-rapid case
    // below expects.
    EXPECT_EQ(pipe->take(), "IB100L|eS1P\nIS2P\n");
    EXPECT_EQ(interp->x(), 100);
    EXPECT_EQ(interp->y(), -30);
}

TEST_F(LhymicroTest, ProgramModeFromRapid) {
    interp->speed = 25.4;
    interp->ensure_program_mode();
    // The speed code is compared as written, not derived. The second call finds the mode already
    // set to program and leaves the stream untouched.
    EXPECT_EQ(pipe->take(), "ICV1881681026000121NBRS1E");
    EXPECT_EQ(interp->mode.load(), INTERPRETER_STATE_PROGRAM);
    interp->ensure_program_mode();
    EXPECT_EQ(pipe->take(), "") << "asking again writes nothing";
}

TEST_F(LhymicroTest, ModeTransitions) {
    struct Case {
        const char* name;
        int from;
        int to;
        const char* bytes;
    };
    const Case cases[] = {
        {"finished to rapid", INTERPRETER_STATE_FINISH, INTERPRETER_STATE_RAPID, "S1P\nIS2P\n"},
        {"program to rapid", INTERPRETER_STATE_PROGRAM, INTERPRETER_STATE_RAPID, "FNSE-\n"},
        {"program to finished", INTERPRETER_STATE_PROGRAM, INTERPRETER_STATE_FINISH, "@NSE"},
        {"rapid to finished", INTERPRETER_STATE_RAPID, INTERPRETER_STATE_FINISH, "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        interp->mode = c.from;
        // The direction bits are set to 7 before every case, so the cases that leave program mode
        // can show that they clear them to 0.
        interp->properties = 7;
        if (c.to == INTERPRETER_STATE_RAPID)
            interp->ensure_rapid_mode();
        else
            interp->ensure_finished_mode();
        EXPECT_EQ(pipe->take(), c.bytes);
        if (c.from == INTERPRETER_STATE_PROGRAM) {
            EXPECT_EQ(interp->properties.load(), 0);
        }
    }
}

TEST_F(LhymicroTest, DirectionLettersFollowSwapAndFlip) {
    struct Case {
        bool swap, flip_x, flip_y;
        const char *right, *left, *top, *bottom;
    };
    const Case cases[] = {
        {false, false, false, "B", "T", "L", "R"},
        {true, false, false, "R", "L", "T", "B"},
        {true, true, false, "L", "R", "T", "B"},
        {false, true, true, "T", "B", "R", "L"},
    };
    for (const auto& c : cases) {
        // All three flags are set in every case, so no case inherits a flag from the one before.
        device->set_attr("swap_xy", Value(c.swap));
        device->set_attr("flip_x", Value(c.flip_x));
        device->set_attr("flip_y", Value(c.flip_y));
        interp->update_codes();
        EXPECT_EQ(interp->CODE_RIGHT, c.right);
        EXPECT_EQ(interp->CODE_LEFT, c.left);
        EXPECT_EQ(interp->CODE_TOP, c.top);
        EXPECT_EQ(interp->CODE_BOTTOM, c.bottom);
    }
}

TEST_F(LhymicroTest, ShortJogOnlyTurnsTheLaserOff) {
    interp->laser = true;
    // The jog distance is below min_jog 127 on both axes. The head stays at the origin, and the
    // stream holds the laser-off letter "U" with no direction letter or distance.
    interp->jog_relative(50, -20, 0, 127);
    EXPECT_EQ(pipe->take(), "IUS1P\nIS2P\n");
    EXPECT_EQ(interp->x(), 0);
    EXPECT_EQ(interp->y(), 0);
}

TEST_F(LhymicroTest, HomeOnTheRightOfA310Bed) {
    device->set_attr("home_right", Value(true));
    interp->goto_relative(500, 500, false);
    pipe->take();
    interp->home({});
    EXPECT_EQ(pipe->take(), "IPP\n");
    // The expected x matches a 310 mm bed width in 1/1000 inch: 310 / 25.4 × 1000 = 12204.7, with
    // the fraction dropped.
    EXPECT_EQ(interp->x(), 12204);
    EXPECT_EQ(interp->y(), 0);
}

TEST_F(LhymicroTest, HalfPowerPulsesEverySecondStep) {
    interp->power = 500;
    // Power 500 of 1000 fires on every second step. Starting the pulse total at 0 makes the first
    // step an off step, so the stream opens with "Ba" rather than "BDa".
    interp->pulse_total = 0;
    interp->ensure_program_mode();
    pipe->take();
    interp->goto_relative(8, 0, true);
    // Off, on, off, on ...: each step alone, one unit each.
    EXPECT_EQ(pipe->take(), "BaDaUaDaUaDaUaDa");
}

TEST_F(LhymicroTest, PowerIsReadAtEveryStep) {
    geom::Path path;
    path.move_to({0, 0}).line_to({10, 0}).line_to({10, 10});
    interp->ensure_program_mode();
    interp->plot_path(std::make_shared<planning::PlotPath>(std::move(path)));
    pipe->take();
    // The first letter written turns the power off: the steps not yet pulled are off.
    pipe->on_write = [this] { interp->power = 0; };
    interp->execute();
    pipe->on_write = nullptr;
    // Ten steps right cut at full power, and the first step down, which the grouping had
    // already pulled; the other nine are off.
    EXPECT_EQ(pipe->take(), "DBjRaUi");
    // The plot is used up and the head ends at (10, 10) even though nine steps were off, because
    // off steps still move the head.
    EXPECT_FALSE(interp->has_plot());
    EXPECT_EQ(interp->x(), 10);
    EXPECT_EQ(interp->y(), 10);
}

// Rows of pixels, every one to be burnt.
class FullRows final : public planning::PixelSource {
public:
    FullRows(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    // Every pixel is burnt whatever its coordinates.
    std::int32_t pixel(int, int) const override { return 1; }

private:
    int w_, h_;
};

TEST_F(LhymicroTest, RasterRowChangeOfOneStepWritesOnlyTheOppositeLetter) {
    // A step of 1 puts the two rows one unit apart, which the final y of 1 confirms.
    interp->set_step(std::int64_t{1});
    interp->ensure_program_mode(2);
    pipe->take();
    auto plotter = std::make_shared<planning::RasterPlotter>(std::make_shared<FullRows>(4, 2), 4, 2);
    interp->plot_raster(std::make_shared<planning::PlotRaster>(plotter));
    interp->execute();
    const std::string out = pipe->take();
    // The first row cut right; the change of row is the left letter alone, with no y letter
    // or distance, since the board steps the row itself; then the second row runs left.
    EXPECT_EQ(out, "DdTaDd");
    EXPECT_EQ(interp->y(), 1);
    EXPECT_EQ(interp->mode.load(), INTERPRETER_STATE_PROGRAM) << "no mode change";
}

TEST_F(LhymicroTest, SpeedChangeInProgramModeSwitchesOnTheFly) {
    interp->speed = 25.4;
    interp->ensure_program_mode(2);
    pipe->take();
    // The same speed again counts as unchanged.
    interp->set_speed(25.4);
    EXPECT_EQ(pipe->take(), "") << "an unchanged speed writes nothing";
    interp->set_speed(10.0);
    // The code is read after set_speed(10.0), so it is the new speed's code.
    const std::string code = interp->speed_code();
    // The change leaves program mode ("@NSE", as in the program-to-finished case), writes the new
    // speed, and re-enters program mode with its declared direction letters.
    EXPECT_EQ(pipe->take(), "@NSE" + code + "NRBS1E");
    EXPECT_EQ(interp->mode.load(), INTERPRETER_STATE_PROGRAM);
}

TEST_F(LhymicroTest, RealtimeControlsGoAheadOfTheQueue) {
    interp->ensure_program_mode();
    // Each call toggles the pause flag.
    interp->pause_resume();
    EXPECT_TRUE(interp->is_paused.load());
    interp->pause_resume();
    EXPECT_FALSE(interp->is_paused.load());
    interp->laser = true;
    interp->reset();
    // The realtime text holds the two pause toggles' sequences, followed by the reset's. The reset
    // also drops the interpreter back to rapid mode with the laser off and no declared directions.
    EXPECT_EQ(pipe->realtime_written(), "PN!\nPN&\nI*\n");
    EXPECT_EQ(interp->mode.load(), INTERPRETER_STATE_RAPID);
    EXPECT_FALSE(interp->laser.load());
    EXPECT_EQ(interp->properties.load(), 0);
}

TEST_F(LhymicroTest, JogSwitchesModesWithoutSignals) {
    interp->ensure_program_mode(2);
    pipe->take();
    interp->jog_relative(300, 0, 0, 127);
    // Declared right with x first: the jog writes the opposite letter, then moves.
    EXPECT_EQ(pipe->take(), "TNBz|tSERB");
    EXPECT_EQ(interp->x(), 300);
    EXPECT_EQ(interp->mode.load(), INTERPRETER_STATE_PROGRAM);
}

TEST_F(LhymicroTest, DiagonalOfUnequalSidesIsRefused) {
    // A diagonal needs |dx| equal to |dy|, and 3 against 2 is refused.
    EXPECT_THROW(interp->goto_angle(3, 2), ValueError);
}

} // namespace
} // namespace vantrel::laser
