/*
 * Tests the job window's rules and presenter, with the fixture running on a kernel that has the
 * element and spooler modules open. Tests without the kernel check the automatic steps,
 * step-and-repeat offsets, gap parsing and the interrupt step's command stream. Fixture tests
 * drive JobInfo through preparation, sending, menu changes and scripted step-and-repeat prompts,
 * then read the spooler's queue and the kernel's attributes. A last test checks the spooler's rows
 * for each kind of job.
 */
#include "gui/testing/scripted_prompts.h"
#include "gui/windows/job_list.h"
#include "gui/windows/spooler_rows.h"
#include "kernel/kernel.h"
#include "kernel/spooler.h"
#include "planning/operation_job.h"
#include "platform/geom/path_data.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::LaserOperation;
using planning::JobList;

// A Cut at speed 600, by default holding one red square path and set for output, so build_job_list
// keeps it; turning either flag off makes an operation it drops.
elements::OperationPtr cut(bool with_element = true, bool output = true) {
    auto op = LaserOperation::make({{"operation", Value("Cut")}, {"speed", Value(600.0)}});
    op->output = output;
    if (with_element) {
        auto path = elements::Element::make(geom::parse_path("M0,0 h100 v100 z"));
        path->stroke = geom::Color::from_rgb(255, 0, 0);
        op->children = {path};
    }
    return op;
}

std::vector<std::string> labels(const JobList& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) {
        std::string label = entry_label(entry);
        // Operations show as "<op>" because their text form is not what these tests check; steps
        // and notes keep their labels.
        out.push_back(std::holds_alternative<elements::OperationPtr>(entry) ? "<op>" : label);
    }
    return out;
}

struct JobListTest : ::testing::Test {
    // Registers and opens the element module and a spooler instance before each test; JobInfo and
    // press find them through the kernel.
    void SetUp() override {
        elements::register_elemental(*kernel);
        kernel->open("module", "Elemental");
        kernel->open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}});
    }
    std::shared_ptr<Kernel> kernel = Kernel::create();
};

TEST(JobListBuild, AutomaticStepsAroundTheOperationsThatCut) {
    struct Case {
        const char* name;
        JobAutomatics automatics;
        JobList present;
        std::vector<std::string> expected;
    };
    JobAutomatics rotary_home;
    rotary_home.rotary = true;
    rotary_home.prehome = true;
    JobAutomatics all_after;
    all_after.autohome = true;
    all_after.autophysicalhome = true;
    all_after.autoorigin = true;
    // With fallback settings only the beep is added, and rotary turns only the home step into a
    // note.
    const Case cases[] = {
        {"defaults", {}, {cut()}, {"<op>", "beep"}},
        {"rotary home",
         rotary_home,
         {cut()},
         {"Home Before: Disabled (Rotary On)", "<op>", "beep"}},
        {"empty and switched off", {}, {cut(false), cut(true, false)}, {"beep"}},
        {"steps kept in place",
         {},
         {planning::wait(), cut(), std::string("note")},
         {"wait", "<op>", "note", "beep"}},
        {"after steps", all_after, {cut()}, {"<op>", "beep", "physicalhome", "home", "origin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JobList built = build_job_list(c.present, c.automatics);
        EXPECT_EQ(labels(built), c.expected);
        // Every operation in the result must differ from every operation passed in, so
        // build_job_list never hands on the caller's own.
        for (std::size_t i = 0; i < built.size(); ++i) {
            auto* op = std::get_if<elements::OperationPtr>(&built[i]);
            if (!op)
                continue;
            for (const auto& entry : c.present) {
                if (auto* original = std::get_if<elements::OperationPtr>(&entry)) {
                    EXPECT_NE(op->get(), original->get()) << "a copy, never the live one";
                }
            }
        }
    }
}

TEST(JobListBuild, StepAndRepeatEndsInTheFrameItStartedIn) {
    // 393.7 is cut to 393. The first offset's last command carries -393 and the return offset's
    // carries 393, so the two cancel.
    JobList grid = step_and_repeat({cut()}, 2, 1, 393.7, 0);
    EXPECT_EQ(labels(grid), (std::vector<std::string>{"origin", "<op>", "origin", "offset_value",
                                                      "<op>", "origin", "offset_value"}));
    // The offsets declare positions: their shifts must add up to nothing.
    auto position_of = [](const planning::JobStep& step) {
        // Runs the step's command stream to its end and keeps the last command.
        auto stream = step.make();
        std::vector<Command> commands;
        while (auto command = stream.next())
            commands.push_back(*command);
        return commands.back();
    };
    const auto& there = std::get<planning::JobStep>(grid[3]);
    const auto& back = std::get<planning::JobStep>(grid[6]);
    EXPECT_EQ(position_of(there).args.at(0).to_real(), -393);
    EXPECT_EQ(position_of(back).args.at(0).to_real(), 393);

    // 3 by 2 with gaps 100 and 50 gives six copies, the last at (200, 50), so the return offset's
    // last command carries 200 and 50.
    JobList three_by_two = step_and_repeat({cut()}, 3, 2, 100, 50);
    EXPECT_EQ(std::count_if(
                  three_by_two.begin(), three_by_two.end(),
                  [](const auto& e) { return std::holds_alternative<elements::OperationPtr>(e); }),
              6);
    const auto& last = std::get<planning::JobStep>(three_by_two.back());
    EXPECT_EQ(position_of(last).args.at(0).to_real(), 200);
    EXPECT_EQ(position_of(last).args.at(1).to_real(), 50);
    // Zero columns give no entries at all, and a single copy needs neither an offset nor a return.
    EXPECT_TRUE(step_and_repeat({cut()}, 0, 3, 10, 10).empty());
    EXPECT_EQ(labels(step_and_repeat({cut()}, 1, 1, 10, 10)),
              (std::vector<std::string>{"origin", "<op>"}));
}

TEST(JobListBuild, GapsReadAsLengths) {
    // A percentage resolves against the given bed length, a bare number stays in scene units, and
    // blank text is 0.
    EXPECT_NEAR(*parse_gap("10mm", 310), 393.7, 0.01);
    EXPECT_NEAR(*parse_gap("10%", 210), 826.77, 0.01);
    EXPECT_NEAR(*parse_gap("1in", 310), 1000, 1e-9);
    EXPECT_EQ(parse_gap("", 310), 0.0);
    EXPECT_EQ(parse_gap("250", 310), 250.0);
    EXPECT_FALSE(parse_gap("2em", 310));
    EXPECT_FALSE(parse_gap("wide", 310));
}

// The job's own copies, prepared, are handed to the spooler without a second copy, and the
// presenter keeps none of them; one that an operation window still holds is copied instead,
// so an edit there never reaches the job the interpreter reads.
TEST_F(JobListTest, ThePresenterPreparesThenHandsItsCopiesOver) {
    auto op = cut();
    op->children.push_back(elements::Element::make(elements::TextPayload{"label"}));
    // The text child makes the first build queue a preparation step.
    JobInfo job(*kernel, {op});
    EXPECT_FALSE(job.pending().empty()) << "the text is stripped first";
    // The first press only runs the preparation; nothing reaches the spooler.
    EXPECT_FALSE(job.press());
    EXPECT_TRUE(job.pending().empty());
    EXPECT_TRUE(spooler_of(*kernel)->snapshot().empty());
    auto prepared = std::get<elements::OperationPtr>(job.entries().front());
    EXPECT_NE(prepared, op) << "the window's list is a copy of the design's operation";
    const auto* prepared_at = prepared.get();
    // Dropping the test's own reference leaves the presenter's list as the only holder, so the
    // operation is handed over without a copy.
    prepared.reset();
    EXPECT_TRUE(job.press());
    auto queue = spooler_of(*kernel)->snapshot();
    ASSERT_EQ(queue.size(), 2u);
    auto spooled = std::dynamic_pointer_cast<planning::OperationJob>(queue[0]);
    ASSERT_TRUE(spooled);
    // The same address: the spooled job got the prepared operation itself.
    EXPECT_EQ(spooled->operation().get(), prepared_at);
    // Of the path and the text, only the path is left after preparation.
    EXPECT_EQ(spooled->operation()->children.size(), 1u);
    EXPECT_EQ(queue[1]->job_name(), "beep");
    // After a send the presenter's list is empty.
    EXPECT_TRUE(job.entries().empty());

    spooler_of(*kernel)->clear_queue();
    JobInfo again(*kernel, {op});
    ASSERT_FALSE(again.press()) << "the text again";
    // Holding the entry here raises its use count above one, so spool_entries sends a copy.
    auto held = std::get<elements::OperationPtr>(again.entries().front());
    EXPECT_TRUE(again.press());
    queue = spooler_of(*kernel)->snapshot();
    ASSERT_EQ(queue.size(), 2u);
    spooled = std::dynamic_pointer_cast<planning::OperationJob>(queue[0]);
    ASSERT_TRUE(spooled);
    EXPECT_NE(spooled->operation(), held);
    // An edit through the held pointer does not reach the spooled copy.
    held->speed = 99;
    EXPECT_NE(spooled->operation()->speed, 99);
    EXPECT_EQ(spooled->operation()->children.size(), 1u);
}

TEST_F(JobListTest, SwitchingAnAutomaticStepThrowsAwayTheGrid) {
    testing::ScriptedPrompts prompts;
    JobInfo job(*kernel, {cut()});
    // Two columns, one row, a 10 mm X gap and a blank Y gap: the grid's seven entries plus the
    // beep make eight.
    prompts.answer_texts({"2", "1", "10mm", ""});
    job.ask_step_and_repeat(prompts);
    EXPECT_EQ(labels(job.entries()).size(), 8u);
    EXPECT_EQ(prompts.asked().at(0).preset, "5");
    // A menu switch rebuilds from the opening list, so the grid is gone.
    job.set_automatic(1, true); // "Home After"
    EXPECT_EQ(labels(job.entries()), (std::vector<std::string>{"<op>", "beep", "home"}));
    // A cancel, or an answer that is no whole number, changes nothing.
    prompts.answer_texts({"2", "x"});
    job.ask_step_and_repeat(prompts);
    prompts.answer_texts({"2"});
    job.ask_step_and_repeat(prompts);
    EXPECT_EQ(labels(job.entries()), (std::vector<std::string>{"<op>", "beep", "home"}));
}

// Counts list refreshes and keeps the last checks shown, so a test can tell a marks-only update
// from a rebuild.
struct RecordingJobView final : JobInfoView {
    void show_lists(const std::vector<std::string>&, const std::vector<std::string>&) override {
        ++lists_shown;
    }
    void show_button(bool) override {}
    void show_checks(const JobMenuChecks& shown) override { checks = shown; }
    JobMenuChecks checks;
    int lists_shown = 0;
};

TEST_F(JobListTest, TheMenusMarkTheDeviceOptionsWithTheirDeclaredDefaults) {
    JobInfo job(*kernel, {cut()});
    RecordingJobView view;
    job.set_view(&view);
    // Nothing stored: only "Beep After", "Rapid Between" and "Jog Standard" are marked.
    JobMenuChecks expected;
    expected.automatic = {false, false, false, false, false, true};
    expected.rapid_between = true;
    expected.jog_standard = true;
    EXPECT_EQ(view.checks, expected);

    // The value is stored on the kernel under the setting's key, and the view's marks follow.
    job.set_automatic(4, true); // "Return to Origin After"
    EXPECT_EQ(kernel->get_attr("autoorigin"), Value(true));
    EXPECT_TRUE(view.checks.automatic[4]);
    // An index one past the end is ignored, so the list gains only the origin step.
    job.set_automatic(JOB_AUTOMATIC_ITEMS.size(), true);
    EXPECT_EQ(labels(job.entries()), (std::vector<std::string>{"<op>", "beep", "origin"}));

    // The travel options are the interpreter's: stored and marked, the list left as it is.
    const int lists = view.lists_shown;
    job.set_rapid_between(false);
    job.set_jog_mode(2);
    EXPECT_EQ(kernel->get_attr("opt_rapid_between"), Value(false));
    EXPECT_EQ(kernel->get_attr("opt_jog_mode"), Value(std::int64_t{2}));
    EXPECT_FALSE(view.checks.rapid_between);
    EXPECT_FALSE(view.checks.jog_standard);
    EXPECT_TRUE(view.checks.jog_finish);
    EXPECT_EQ(view.lists_shown, lists);
    // A mode set on the kernel directly as 1 marks neither jog entry.
    kernel->set_attr("opt_jog_mode", Value(std::int64_t{1}));
    EXPECT_FALSE(job.checks().jog_standard || job.checks().jog_finish);

    // auto_spooler is true until something sets it on the kernel.
    EXPECT_TRUE(job.opens_spooler());
    kernel->set_attr("auto_spooler", Value(false));
    EXPECT_FALSE(job.opens_spooler());
}

TEST(InterruptStep, HoldsTheSpoolingUntilReleasedWithoutBlocking) {
    std::function<void()> release;
    // The question holds what it needs, as the window's does: the stream's end lets go of it
    // exactly once.
    auto held = std::make_shared<int>(0);
    auto step =
        interrupt_step([&release, held](std::function<void()> go) { release = std::move(go); });
    auto stream = step.make();
    EXPECT_EQ(stream.next()->code, COMMAND_WAIT_FINISH);
    auto function = stream.next();
    ASSERT_EQ(function->code, COMMAND_FUNCTION);
    (*function->args.at(0).as_function())();
    ASSERT_TRUE(release);
    // Until released, each next yields another wait.
    EXPECT_EQ(stream.next()->code, COMMAND_WAIT);
    EXPECT_EQ(stream.next()->code, COMMAND_WAIT);
    release();
    // After release the stream ends.
    EXPECT_FALSE(stream.next());
    function.reset();
    stream = {};
    // With the command and stream dropped, the copies they held are gone, leaving the test's own
    // and the step's stored question.
    EXPECT_EQ(held.use_count(), 2); // here and in the step
    step = {};
    EXPECT_EQ(held.use_count(), 1);
}

TEST(SpoolerRows, EveryKindShowsTheColumnsItHas) {
    // Five jobs, one for each kind of row: an operation, a step, a note, an operation with speed 0
    // and one child, and a raster whose overscan is a text.
    auto op = LaserOperation::make({{"operation", Value("Cut")}, {"speed", Value(600.0)}});
    auto zero = LaserOperation::make({{"operation", Value("Cut")}, {"speed", Value(0.0)}});
    zero->children = {elements::Element::make(geom::parse_path("M0,0 h100"))};
    auto text_overscan = LaserOperation::make({{"operation", Value("Raster")}});
    text_overscan->overscan = std::string("5%");
    std::vector<SpoolJobPtr> queue = {
        planning::spool_job(op), planning::spool_job(planning::home()),
        std::make_shared<NoteJob>("Home Before: Disabled (Rotary On)"), planning::spool_job(zero),
        planning::spool_job(text_overscan)};
    // The text given here fills every row's fourth column.
    auto rows = spooler_rows(queue, "halvorn");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (SpoolerRow{"#0", op->text(), "Queued", "halvorn", "Cut", "600.0mm/s",
                                   "power=1000 step=1 overscan=20", "0:00:00"}));
    // A step's row leaves the operation's columns empty.
    EXPECT_EQ(rows[1], (SpoolerRow{"#1", "home", "", "halvorn", "", "", "", ""}));
    EXPECT_EQ(rows[2][1], "Home Before: Disabled (Rotary On)");
    // The zero-speed operation shows "Unknown" in the last column instead of a time.
    EXPECT_EQ(rows[3][7], "Unknown");
    EXPECT_NE(rows[4][6].find("overscan=5%"), std::string::npos);
    // The remove label cuts the note's text short.
    EXPECT_EQ(remove_label(*queue[2]), "Remove Home Before: Dis");
}

} // namespace
} // namespace vantrel::gui
