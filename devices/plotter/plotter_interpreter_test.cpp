// The plotter interpreter on a plotter device with a recording pipe: golden HPGL and DMPL,
// back-pressure, bookkeeping, homing, reset, and a job whose port cannot be reached.
#include "devices/link/board_codes.h"
#include "devices/plotter/plotter_interpreter.h"
#include "devices/plotter/testing/plotter_device_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::plotter {
namespace {

using testing::cut_job;
using testing::golden;
using testing::shape_object;
using testing::square_bounds;
using testing::square_path;

class InterpreterTest : public testing::PlotterDeviceFixture {
protected:
    void SetUp() override { open_device(true); }
    // Ticks until the spool and the current job are done (bounded).
    void run_job() {
        for (int i = 0; i < 200 && (interpreter->has_current_job() || !spooler->empty() ||
                                    interpreter->has_plot());
             ++i)
            tick();
        tick();
    }
};

struct LanguageRow {
    std::string name;
    std::string type; // nothing stored when empty
    std::string golden;
};

class SquareJob : public InterpreterTest, public ::testing::WithParamInterface<LanguageRow> {};

TEST_P(SquareJob, WritesTheGoldenBytes) {
    if (!GetParam().type.empty())
        store->write_text("1/type", GetParam().type);
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text(), golden(GetParam().golden));
}

INSTANTIATE_TEST_SUITE_P(Plotter, SquareJob,
                         ::testing::Values(LanguageRow{"HpglByDefault", "", "square.hpgl"},
                                           LanguageRow{"Dmpl", "DMPL", "square.dmpl"}),
                         [](const auto& info) { return info.param.name; });

// Two open paths, a short stroke and a hook, then the finish: each pen-down instruction is
// ended before the pen travels and before the finish tag.
class OpenPathsJob : public InterpreterTest, public ::testing::WithParamInterface<LanguageRow> {};

TEST_P(OpenPathsJob, EndsEveryPenDownInstruction) {
    if (!GetParam().type.empty())
        store->write_text("1/type", GetParam().type);
    device->set_angle_value(0.0);
    device->set_close_value(0.0);
    geom::Path paths;
    paths.move_to({1000, 1000}).line_to({1000, 1010});
    paths.move_to({2000, 2000}).line_to({2500, 2000}).line_to({2500, 2500});
    spool(cut_job(shape_object(paths, geom::BBox(1000, 1000, 2500, 2500)), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text(), GetParam().golden);
}

INSTANTIATE_TEST_SUITE_P(
    Plotter, OpenPathsJob,
    ::testing::Values(LanguageRow{"Hpgl", "",
                                  "IN;PA;PU0,0;PD0,0,0,0,10,0;PU10,0;PD10,0;PU1000,1000;PD1000,"
                                  "1000,1000,1000,1000,1500,1500,1500;PU0,0;!PG;"},
                      LanguageRow{"Dmpl", "DMPL",
                                  ";:H A L0 ECN U V10 U0,0 D0,0 ,0,0 ,10,0 U10,0 D10,0 "
                                  "U1000,1000 D1000,1000 ,1000,1000 ,1000,1500 ,1500,1500 U0,0 "
                                  "U0,0 F662 @"}),
    [](const auto& info) { return info.param.name; });

// A plot that draws nothing still lowers the knife with its travel piece; the next plot lifts
// it and travels instead of cutting from that point, also when it starts on a whole unit.
TEST_F(InterpreterTest, APlotThatDrewNothingLeavesNoKnifeDown) {
    device->set_angle_value(0.0);
    device->set_close_value(0.0);
    const geom::BBox bounds(500, 500, 3000, 3000);
    std::vector<Command> job =
        cut_job(shape_object(geom::Path().move_to({500, 500}), bounds), 500, 500);
    job.insert(job.end() - 1, Command(COMMAND_PLOT, {Value(shape_object(square_path(), bounds))}));
    spool(std::move(job));
    run_job();
    EXPECT_EQ(recording->text(), "IN;PA;PU0,0;PD0,0;PU500,500;PD500,500,500,500,500,2500,2500,"
                                 "2500,2500,500,500,500,500,500;PU500,500;PU0,0;!PG;");
}

TEST_F(InterpreterTest, SquareIsOneWritePerPieceAndEchoedUnshifted) {
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(
        recording->all(),
        (std::vector<std::string>{"IN;PA;", "PU0,0;PD0,0", ",0,0", ",0,2000", ",0,2014", ",14,2000",
                                  ",2000,2000", ",2014,2000", ",2000,1985", ",2000,-15", ",1985,0",
                                  ",0,0", ",-38,0;PU-38,0;", "PU0,0;", "!PG;"}));
    ASSERT_EQ(echo.size(), 15u);
    EXPECT_EQ(echo[0], "IN;PA;");
    EXPECT_EQ(echo[1], "PU1000,1000;PD1000,1000");
    EXPECT_EQ(echo[3], ",1000,3000");
    EXPECT_EQ(echo[12], ",961,1000;PU961,1000;");
    EXPECT_EQ(echo[14], "!PG;");
}

TEST_F(InterpreterTest, SquareWithoutOvercutsHasNoSpurs) {
    device->set_angle_value(0.0);
    device->set_close_value(0.0);
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text(), golden("square_no_overcut.hpgl"));
}

TEST_F(InterpreterTest, EmptyStoreGivesOriginZeroAndKeepsNothing) {
    spool(cut_job(shape_object(square_path()), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->all().at(1), "PU1000,1000;PD1000,1000");
    EXPECT_FALSE(device->origin().min_x);
    // A later plot of a design with something bounded takes its origin then.
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(device->origin().min_x, 1000.0);
    // The origin's x is kept for the designs of one scene; a load moves only the vertical
    // extent. (A design reaching left of the origin is refused: see plotter_job_frames_test.)
    device->set_vertical_extent(500, 3000);
    spool(cut_job(shape_object(square_path(), geom::BBox(1500, 500, 3000, 3000)), 1000, 1000));
    run_job();
    EXPECT_EQ(device->origin().min_x, 1000.0);
    EXPECT_EQ(recording->all().back(), "!PG;");
    EXPECT_NE(recording->text().find("PU500,0;PD500,0"), std::string::npos);
}

TEST_F(InterpreterTest, TypeChangedBetweenJobsCountsFromTheNextStartTag) {
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    store->write_text("1/type", "DMPL");
    const std::size_t first = recording->text().size();
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text().substr(first), golden("square.dmpl"));
}

// Whatever placed it there, a point that lies beyond the reach once the origin is taken off is
// never written: the rest of its plot is left out.
TEST_F(InterpreterTest, APointBeyondTheReachIsNeverWritten) {
    device->set_origin({-1e12, -1e12, 0});
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text().find("PD"), std::string::npos) << recording->text();
    EXPECT_EQ(recording->text().find("000000000"), std::string::npos) << recording->text();
}

// A design of many shapes past the reach once printed a line for each of them.
TEST_F(InterpreterTest, ShapesBeyondTheReachAreSaidAFewTimesThenCounted) {
    geom::Path far;
    far.move_to({0, 0}).line_to({1e12, 0});
    std::vector<Command> job = cut_job(shape_object(square_path(), square_bounds), 1000, 1000);
    job.pop_back();
    // One command a tick: as many as the bounded run takes whole.
    for (int i = 0; i < 100; ++i)
        job.emplace_back(COMMAND_PLOT, std::vector<Value>{Value(shape_object(far, square_bounds))});
    job.emplace_back(COMMAND_MODE_RAPID);
    spool(job);
    run_job();
    const auto& said = console.lines();
    ASSERT_EQ(said.size(), RepeatedLines::shown_per_kind + 1);
    EXPECT_NE(said.front().find("Refused a path: the point (1e+12, 0) lies beyond"),
              std::string::npos)
        << said.front();
    EXPECT_EQ(said.back(), "Refused shapes beyond the plotter's reach \u2026 and 95 more");
    EXPECT_NE(recording->text().find("PD"), std::string::npos) << "the square was not cut";
}

TEST_F(InterpreterTest, UnknownTypeWritesNothing) {
    store->write_text("1/type", "GPGL");
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text(), "");
    EXPECT_TRUE(echo.empty());
}

geom::Path zig_zag(int points) {
    geom::Path path;
    path.move_to({0, 0});
    for (int i = 1; i < points; ++i)
        path.line_to({i * 100.0, (i % 2) * 1000.0});
    return path;
}

TEST_F(InterpreterTest, BackPressureStopsAtBufferMaxPlusOnePiece) {
    device->set_attr("buffer_max", Value(100));
    recording->accumulate = true; // a plotter that never takes anything
    spool(cut_job(shape_object(zig_zag(200)), 0, 0));
    std::size_t longest = 0;
    for (int i = 0; i < 30; ++i) {
        tick();
        for (const auto& w : recording->all())
            longest = std::max(longest, w.size());
    }
    const std::size_t held = recording->text().size();
    EXPECT_GT(held, 100u);
    EXPECT_LE(held, 100u + longest);
    ticks(20);
    EXPECT_EQ(recording->text().size(), held);
    recording->drain();
    ticks(5);
    EXPECT_GT(recording->text().size(), held);
}

TEST_F(InterpreterTest, HomeInProgramModeWritesNothingNorDoesTheNextRapid) {
    device->set_attr("home_right", Value(true));
    spool({Command(COMMAND_MODE_PROGRAM), Command(COMMAND_HOME), Command(COMMAND_MODE_RAPID)});
    run_job();
    EXPECT_EQ(recording->text(), "");
    EXPECT_EQ(interpreter->mode.load(), INTERPRETER_STATE_RAPID);
    EXPECT_EQ(interpreter->current_x(), Value(12204)); // 310 mm, cut to whole units
    EXPECT_EQ(interpreter->current_y(), Value(0));
}

TEST_F(InterpreterTest, BookkeepingMovesTakeTheWholeStepInEveryMode) {
    spool({Command(COMMAND_MODE_PROGRAM), Command(COMMAND_MOVE, {300.0, 100.0}),
           Command(COMMAND_CUT, {300.0, 700.4}), Command(COMMAND_MODE_RAPID),
           Command(COMMAND_MOVE, {-20.0, 50.5})});
    run_job();
    EXPECT_EQ(interpreter->current_x(), Value(-20));
    EXPECT_EQ(interpreter->current_y(), Value(50)); // halves go to even
    EXPECT_TRUE(interpreter->is_prop(link::DIRECTION_FLAG_LEFT));
    EXPECT_TRUE(interpreter->is_prop(link::DIRECTION_FLAG_TOP));
    const auto moves = signals.of("1;interpreter;position");
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0], (std::vector<Value>{Value(300.0), Value(100.0), Value(0.0), Value(0.0)}));
    EXPECT_DOUBLE_EQ(interpreter->max_y, 700.0);
    EXPECT_EQ(recording->text(), "");
}

TEST_F(InterpreterTest, ResetDropsThePlotTheJobAndTheSpool) {
    device->set_attr("buffer_max", Value(50));
    recording->accumulate = true;
    spool(cut_job(shape_object(zig_zag(100)), 0, 0));
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    ticks(20);
    ASSERT_TRUE(interpreter->has_plot());
    const std::size_t before = recording->text().size();
    interpreter->realtime_command(REALTIME_RESET);
    recording->drain();
    ticks(20);
    EXPECT_FALSE(interpreter->has_plot());
    EXPECT_FALSE(interpreter->has_current_job());
    EXPECT_TRUE(spooler->empty());
    EXPECT_EQ(recording->text().size(), before);
}

TEST_F(InterpreterTest, ControlsComeAndGoWithTheInterpreter) {
    for (const char* name :
         {"Realtime Pause_Resume", "Realtime Pause", "Realtime Resume", "Update Codes"})
        EXPECT_NE(device->find("control", name), nullptr) << name;
    device->set_attr("swap_xy", Value(true));
    device->set_attr("flip_x", Value(true));
    device->execute("Update Codes");
    EXPECT_EQ(interpreter->CODE_RIGHT, "L");
    EXPECT_EQ(interpreter->CODE_LEFT, "R");
    EXPECT_EQ(interpreter->CODE_TOP, "T");
    device->close("module", "interpreter");
    EXPECT_EQ(device->find("control", "Update Codes"), nullptr);
    interpreter.reset();
}

// With the real controller and no port: the sender gives up, the interpreter's hold ends, the
// job is dropped and reported instead of waiting on bytes that never drain.
class UnreachablePort : public testing::PlotterDeviceFixture {
protected:
    void SetUp() override {
        store->write_text("1/com", "COM7");
        controller_sleep_hook = [](double) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        open_device(false, &backend);
        controller = device->find_as<PlotterController>("module", "pipe");
    }
    link::testing::FakeSerialBackend backend;
    std::shared_ptr<PlotterController> controller;
};

TEST_F(UnreachablePort, JobFailsCleanlyAndIsReported) {
    device->set_attr("buffer_max", Value(100));
    spool(cut_job(shape_object(zig_zag(300)), 0, 0));
    spool(cut_job(shape_object(square_path()), 1000, 1000));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up &&
           (interpreter->has_current_job() || interpreter->has_plot() || !spooler->empty())) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(interpreter->has_plot());
    EXPECT_FALSE(interpreter->has_current_job());
    EXPECT_TRUE(spooler->empty());
    EXPECT_GE(controller->failures(), 1u);
    ASSERT_FALSE(console.lines().empty());
    EXPECT_NE(console.lines().front().find("Job failed"), std::string::npos);
    EXPECT_NE(console.lines().front().find("\"COM7\""), std::string::npos);
    EXPECT_EQ(signals.of("1;pipe;error").size(), 1u);
}

// The failure line counts every byte of the job: what the controller held and the rest the
// interpreter had not written yet, 118 bytes in all for the square (its golden HPGL).
TEST_F(UnreachablePort, TheFailureLineCountsTheWholeJob) {
    device->set_attr("buffer_max", Value(40));
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up && console.lines().empty()) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines().front().find("; 118 bytes were not sent."), std::string::npos)
        << console.lines().front();
}

} // namespace
} // namespace vantrel::plotter
