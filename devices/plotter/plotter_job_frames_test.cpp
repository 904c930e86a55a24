// Where a job lands and how it ends: an offset's shift gone with the job that declared it, the
// origin kept for the designs of one scene and taken afresh for a new one, a design that
// reaches past the origin refused before its first byte, the output type read without regard
// to case, and a job stopped before its end closed on a whole instruction with its rest counted.
// (A step and repeat as the job window spools it: gui/windows/step_and_repeat_plotter_test.cpp.)
#include "devices/plotter/plotter_interpreter.h"
#include "devices/plotter/plotter_language.h"
#include "devices/plotter/testing/plotter_device_fixture.h"
#include "kernel/base/errors.h"
#include "planning/job_steps.h"

#include <gtest/gtest.h>

namespace vantrel::plotter {
namespace {

using testing::cut_job;
using testing::golden;
using testing::shape_object;
using testing::square_bounds;
using testing::square_path;

// A design as a job takes it when it starts: its box, and the store's counts of loads and
// emptyings by then.
ObjectPtr plot_of(geom::Path path, geom::BBox box, std::uint64_t scenes = 0) {
    auto design = std::make_shared<planning::DesignAtStart>();
    design->bounds = box;
    design->parts = {box};
    design->scenes = scenes;
    return std::make_shared<planning::PlotPath>(std::make_shared<const geom::Path>(path), design,
                                                planning::PlotPath::Name());
}

geom::Path square_at(double x, double y) {
    geom::Path path;
    path.move_to({x, y})
        .line_to({x + 2000, y})
        .line_to({x + 2000, y + 2000})
        .line_to({x, y + 2000});
    path.close();
    return path;
}

class JobFrames : public testing::PlotterDeviceFixture {
protected:
    void SetUp() override { open_device(true); }
    // Ticks until the spool and the current job are done (bounded).
    void run_job() {
        for (int i = 0; i < 2000 && (interpreter->has_current_job() || !spooler->empty() ||
                                     interpreter->has_plot());
             ++i)
            tick();
        tick();
    }
    void spool_step(const planning::JobStep& step) { spooler->job(planning::spool_job(step)); }
    void spool_square() { spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000)); }
};

TEST_F(JobFrames, AnAbandonedJobLeavesNoShiftBehind) {
    spool_step(planning::origin());
    spool_step(planning::offset(400, 200));
    run_job();
    EXPECT_EQ(interpreter->position_shift(), std::make_pair(400.0, 200.0));
    interpreter->realtime_command(REALTIME_RESET);
    tick();
    EXPECT_EQ(interpreter->position_shift(), std::make_pair(0.0, 0.0));
}

// One scene, designs cut one after another: a design moved right keeps the first origin (its
// copies line up); one moved left of it is refused before any byte, saying by how much and how
// to start afresh. Emptying the scene takes the origin afresh.
TEST_F(JobFrames, TheOriginHoldsForOneSceneAndIsTakenAfreshForTheNext) {
    spool(cut_job(plot_of(square_at(3000, 1000), geom::BBox(3000, 1000, 5000, 3000)), 3000, 1000));
    run_job();
    EXPECT_EQ(recording->text().rfind("IN;PA;PU0,0;PD0,0", 0), 0u) << recording->text();

    spool(cut_job(plot_of(square_at(3500, 1000), geom::BBox(3500, 1000, 5500, 3000)), 3500, 1000));
    run_job();
    EXPECT_NE(recording->text().find("IN;PA;PU0,500;PD0,500"), std::string::npos)
        << recording->text();

    const std::size_t before = recording->text().size();
    spool(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text().size(), before) << recording->text().substr(before);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0],
              "Job refused: the design reaches 50.8 mm to the left past the plotter's origin, "
              "where the plotter takes no coordinate; nothing of it was sent. The origin holds "
              "for every design of one scene, so that copies line up: empty the scene (File > "
              "New, or `element * delete`) and load the design again to start afresh.");

    // The same design after the scene was emptied once: the bytes of a fresh run.
    recording->writes.clear();
    spool(cut_job(plot_of(square_path(), square_bounds, 1), 1000, 1000));
    run_job();
    EXPECT_EQ(recording->text(), golden("square.hpgl"));
}

TEST_F(JobFrames, ADesignAboveTheOriginIsRefusedToo) {
    spool(cut_job(plot_of(square_at(1000, 1000), geom::BBox(1000, 1000, 3000, 3000)), 1000, 1000));
    run_job();
    const std::size_t before = recording->text().size();
    spool(cut_job(plot_of(square_at(500, 500), geom::BBox(500, 500, 2500, 2500)), 500, 500));
    run_job();
    EXPECT_EQ(recording->text().size(), before);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("reaches 12.7 mm to the left and 12.7 mm upward past"),
              std::string::npos)
        << console.lines()[0];
}

struct TypeRow {
    std::string name;
    std::string stored;
    std::string golden; // empty: the job is refused
};

class StoredType : public JobFrames, public ::testing::WithParamInterface<TypeRow> {};

TEST_P(StoredType, IsReadWithoutRegardToCaseOrBlanks) {
    store->write_text("1/type", GetParam().stored);
    spool_square();
    run_job();
    if (!GetParam().golden.empty()) {
        EXPECT_EQ(recording->text(), golden(GetParam().golden));
        EXPECT_TRUE(console.lines().empty());
        return;
    }
    EXPECT_EQ(recording->text(), "");
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0], "Job refused: the plotter's type \"" + GetParam().stored +
                                      "\" is neither HPGL nor DMPL; nothing of it was sent. `set "
                                      "type HPGL` or `set type DMPL` chooses the plotter's "
                                      "language.");
}

INSTANTIATE_TEST_SUITE_P(
    Plotter, StoredType,
    ::testing::Values(TypeRow{"LowerCase", "hpgl", "square.hpgl"},
                      TypeRow{"TrailingBlank", "HPGL ", "square.hpgl"},
                      TypeRow{"MixedCaseWithTab", "\tDmPl", "square.dmpl"},
                      TypeRow{"Unknown", "BOGUS", ""}, TypeRow{"Empty", "", ""},
                      // A language the plotter does not speak, close to one it does.
                      TypeRow{"NearMiss", "HP GL", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(JobFrames, SettingTheTypeTakesItsNameOrRefusesNamingTheValue) {
    EXPECT_EQ(device->set_attr("type", Value(" dmpl ")), SetResult::Ok);
    EXPECT_EQ(device->get_attr("type"), Value("DMPL"));
    try {
        device->set_attr("type", Value("BOGUS"));
        ADD_FAILURE() << "BOGUS was taken";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "the plotter's type \"BOGUS\" is neither HPGL nor DMPL; the "
                                   "type stays DMPL.");
    }
    EXPECT_EQ(device->get_attr("type"), Value("DMPL"));
    // What `set` chose is what the next job speaks.
    spool_square();
    run_job();
    EXPECT_EQ(recording->text(), golden("square.dmpl"));
}

geom::Path zig_zag_from(int points) {
    geom::Path path;
    path.move_to({1000, 1000});
    for (int i = 1; i < points; ++i)
        path.line_to({1000 + i * 100.0, 1000 + (i % 2) * 1000.0});
    return path;
}

struct StopRow {
    std::string name;
    std::string type;
    std::string ending; // what follows the last whole piece sent
};

class StoppedJob : public JobFrames, public ::testing::WithParamInterface<StopRow> {};

// The job is stopped while the controller holds part of it: what it holds goes out and ends on
// a whole piece, then the knife is lifted and the finish written; the rest of the job, counted,
// is what the failure line says was not sent: the two add up to the whole job.
TEST_P(StoppedJob, EndsOnAWholeInstructionWithTheKnifeUpAndCountsTheRest) {
    store->write_text("1/type", GetParam().type);
    const geom::BBox box(1000, 1000, 31000, 2000);
    spool(cut_job(shape_object(zig_zag_from(301), box), 1000, 1000));
    run_job();
    const std::size_t whole = recording->text().size();
    recording->writes.clear();

    device->set_attr("buffer_max", Value(200));
    recording->accumulate = true; // a plotter that takes nothing while the job is stopped
    recording->drain();
    bool stepped = false;
    spool(cut_job(shape_object(zig_zag_from(301), box), 1000, 1000));
    spool({Command(COMMAND_FUNCTION, {Value::function([&stepped] { stepped = true; })}),
           Command(COMMAND_BEEP)});
    ticks(30);
    ASSERT_TRUE(interpreter->has_plot());
    const std::vector<std::string> sent = recording->all();
    ASSERT_TRUE(interpreter->cut_short("stopped by the test"));

    const std::vector<std::string> after = recording->all();
    ASSERT_GT(after.size(), sent.size());
    std::string tail;
    for (std::size_t i = sent.size(); i < after.size(); ++i)
        tail += after[i];
    EXPECT_EQ(tail, GetParam().ending);
    std::size_t written = 0;
    for (const auto& piece : sent)
        written += piece.size();
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.lines()[0],
              fmt::format("Job failed: stopped by the test before the job was done; {} bytes "
                          "were not sent.",
                          whole - written));
    // The rest was only counted: its steps did nothing, and nothing of it is left to run.
    EXPECT_FALSE(stepped);
    EXPECT_FALSE(interpreter->has_plot());
    EXPECT_TRUE(spooler->empty());
    EXPECT_EQ(interpreter->mode.load(), INTERPRETER_STATE_RAPID);
    EXPECT_EQ(device->switch_on.load(), -1);
    EXPECT_FALSE(interpreter->cut_short("again"));
}

INSTANTIATE_TEST_SUITE_P(Plotter, StoppedJob,
                         ::testing::Values(StopRow{"Hpgl", "HPGL", ";PU;PU0,0;!PG;"},
                                           StopRow{"Dmpl", "DMPL", "U U0,0 U0,0 F662 @"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(JobFrames, NothingRunningIsNothingToCutShort) {
    spool_square();
    run_job();
    const std::string sent = recording->text();
    EXPECT_FALSE(interpreter->cut_short("stopped by the test"));
    EXPECT_EQ(recording->text(), sent);
    EXPECT_TRUE(console.lines().empty());
}

} // namespace
} // namespace vantrel::plotter
