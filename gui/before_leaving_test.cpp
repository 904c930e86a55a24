#include "gui/before_leaving.h"
#include "gui/testing/scripted_prompts.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct FakeHost final : LeavingHost {
    bool job_running() const override { return job; }
    bool unsaved_changes() const override { return unsaved; }
    std::string design_file() const override { return file; }
    bool save_design() override {
        ++saves;
        return save_works;
    }

    bool job = false;
    bool unsaved = false;
    std::string file;
    bool save_works = true;
    int saves = 0;
};

struct Case {
    const char* name;
    Leaving leaving;
    bool job;
    bool unsaved;
    bool stop_answer;
    SaveChoice save_answer;
    bool save_works;
    // The questions asked, in order ("confirm", "changes").
    std::vector<std::string> asked;
    int saves;
    bool goes_on;
};

const Case cases[] = {
    {"nothing_to_lose_asks_nothing",
     Leaving::Quit,
     false,
     false,
     true,
     SaveChoice::Cancel,
     true,
     {},
     0,
     true},
    {"running_job_no_stays",
     Leaving::Quit,
     true,
     false,
     false,
     SaveChoice::Discard,
     true,
     {"confirm"},
     0,
     false},
    {"running_job_yes_quits",
     Leaving::Quit,
     true,
     false,
     true,
     SaveChoice::Cancel,
     true,
     {"confirm"},
     0,
     true},
    // The job is stopped only once the design question is answered too.
    {"running_job_yes_then_cancel_stays",
     Leaving::Quit,
     true,
     true,
     true,
     SaveChoice::Cancel,
     true,
     {"confirm", "changes"},
     0,
     false},
    {"running_job_no_asks_nothing_more",
     Leaving::Quit,
     true,
     true,
     false,
     SaveChoice::Discard,
     true,
     {"confirm"},
     0,
     false},
    {"unsaved_discard_goes_on",
     Leaving::Quit,
     false,
     true,
     true,
     SaveChoice::Discard,
     true,
     {"changes"},
     0,
     true},
    {"unsaved_save_saves_then_goes_on",
     Leaving::Quit,
     false,
     true,
     true,
     SaveChoice::Save,
     true,
     {"changes"},
     1,
     true},
    // A cancelled Save As dialog or a failed save keeps the frame and the design.
    {"unsaved_save_not_done_stays",
     Leaving::Quit,
     false,
     true,
     true,
     SaveChoice::Save,
     false,
     {"changes"},
     1,
     false},
    {"unsaved_cancel_stays",
     Leaving::Quit,
     false,
     true,
     true,
     SaveChoice::Cancel,
     true,
     {"changes"},
     0,
     false},
    // A new design leaves the job cutting and asks nothing about it.
    {"new_design_ignores_the_job",
     Leaving::NewDesign,
     true,
     false,
     false,
     SaveChoice::Cancel,
     true,
     {},
     0,
     true},
    {"new_design_cancel_stays",
     Leaving::NewDesign,
     true,
     true,
     false,
     SaveChoice::Cancel,
     true,
     {"changes"},
     0,
     false},
};

class MayLeaveTest : public ::testing::TestWithParam<Case> {};

TEST_P(MayLeaveTest, AsksInTurnAndGoesOnOnlyWhenEveryAnswerAllows) {
    const Case& c = GetParam();
    FakeHost host;
    host.job = c.job;
    host.unsaved = c.unsaved;
    host.save_works = c.save_works;
    testing::ScriptedPrompts prompts;
    prompts.confirm_answer = c.stop_answer;
    prompts.save_answer = c.save_answer;
    EXPECT_EQ(may_leave(c.leaving, host, prompts), c.goes_on);
    std::vector<std::string> asked;
    for (const auto& question : prompts.asked())
        asked.push_back(question.kind);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(host.saves, c.saves);
}

INSTANTIATE_TEST_SUITE_P(Answers, MayLeaveTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MayLeaveTexts, TheQuestionsNameTheJobAndTheDesignsFile) {
    FakeHost host;
    host.job = true;
    host.unsaved = true;
    testing::ScriptedPrompts prompts;
    prompts.save_answer = SaveChoice::Cancel;
    may_leave(Leaving::Quit, host, prompts);
    host.file = "/tmp/design.svg";
    may_leave(Leaving::Quit, host, prompts);
    const auto asked = prompts.asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, "A job is still being cut: stop it and quit?");
    EXPECT_EQ(asked[1].text, "Save the changes to this design?");
    EXPECT_EQ(asked[3].text, "Save the changes to /tmp/design.svg?");
}

} // namespace
} // namespace vantrel::gui
