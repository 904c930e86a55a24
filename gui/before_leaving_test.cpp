/*
 * Drives ask_before_leaving with a fake host and scripted prompts: each table case sets the host's
 * state and the scripted answers, then checks the returned answer, the kinds of question asked in
 * order and how many saves were made. A second test checks the question texts, first without and
 * then with a design file.
 */
#include "gui/before_leaving.h"
#include "gui/testing/scripted_prompts.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// translate is not overridden, so every question text passes through untranslated, which the texts
// test relies on.
struct FakeHost final : LeavingHost {
    bool job_running() const override { return job; }
    bool unsaved_changes() const override { return unsaved; }
    std::string design_file() const override { return file; }
    // Counts each call and returns save_works, standing for a save that succeeds or one cancelled
    // or failed.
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

// Both answers are scripted in every case, but one only counts when its question is asked:
// nothing_to_lose scripts Cancel yet expects Go.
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
    LeaveAnswer answer;
};

using enum LeaveAnswer;
using enum SaveChoice;
// Quit and NewDesign name Leaving's values so that the table reads in columns.
const auto Quit = Leaving::Quit;
const auto NewDesign = Leaving::NewDesign;

// clang-format off
const Case cases[] = {
    // name                                leaving   job    unsaved stop   save     saved
    {"nothing_to_lose_asks_nothing",       Quit,     false, false,  true,  Cancel,  true,  {}, 0, Go},
    {"running_job_no_stays",               Quit,     true,  false,  false, Discard, true,  {"confirm"}, 0, Stay},
    {"running_job_yes_stops_it",           Quit,     true,  false,  true,  Cancel,  true,  {"confirm"}, 0, StopJobAndGo},
    // The job is stopped only once the design question is answered too.
    {"running_job_yes_then_cancel_stays",  Quit,     true,  true,   true,  Cancel,  true,  {"confirm", "changes"}, 0, Stay},
    {"running_job_yes_then_save",          Quit,     true,  true,   true,  Save,    true,  {"confirm", "changes"}, 1, StopJobAndGo},
    {"running_job_no_asks_nothing_more",   Quit,     true,  true,   false, Discard, true,  {"confirm"}, 0, Stay},
    {"unsaved_discard_goes_on",            Quit,     false, true,   true,  Discard, true,  {"changes"}, 0, Go},
    {"unsaved_save_saves_then_goes_on",    Quit,     false, true,   true,  Save,    true,  {"changes"}, 1, Go},
    // A cancelled Save As dialog or a failed save keeps the frame and the design.
    {"unsaved_save_not_done_stays",        Quit,     false, true,   true,  Save,    false, {"changes"}, 1, Stay},
    {"unsaved_cancel_stays",               Quit,     false, true,   true,  Cancel,  true,  {"changes"}, 0, Stay},
    // A new design leaves the job cutting and asks nothing about it.
    {"new_design_ignores_the_job",         NewDesign, true, false,  false, Cancel,  true,  {}, 0, Go},
    {"new_design_cancel_stays",            NewDesign, true, true,   false, Cancel,  true,  {"changes"}, 0, Stay},
};
// clang-format on

class LeavingQuestions : public ::testing::TestWithParam<Case> {};

TEST_P(LeavingQuestions, AsksInTurnAndGoesOnOnlyWhenEveryAnswerAllows) {
    const Case& c = GetParam();
    FakeHost host;
    host.job = c.job;
    host.unsaved = c.unsaved;
    host.save_works = c.save_works;
    testing::ScriptedPrompts prompts;
    prompts.confirm_answer = c.stop_answer;
    prompts.save_answer = c.save_answer;
    // Example: running_job_yes_then_save answers the confirm yes and Save; the save works, so the
    // result is StopJobAndGo with one save.
    EXPECT_EQ(ask_before_leaving(c.leaving, host, prompts), c.answer);
    std::vector<std::string> asked;
    // Only each question's kind is compared here; the texts are checked in LeavingTexts.
    for (const auto& question : prompts.asked())
        asked.push_back(question.kind);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(host.saves, c.saves);
}

// The name generator labels each instance after its case, such as running_job_no_stays, so a
// failure names the row.
INSTANTIATE_TEST_SUITE_P(Answers, LeavingQuestions, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeavingTexts, TheQuestionsNameTheJobAndTheDesignsFile) {
    FakeHost host;
    host.job = true;
    host.unsaved = true;
    testing::ScriptedPrompts prompts;
    prompts.save_answer = SaveChoice::Cancel;
    // Job running and no file: this call asks the job question, then the general changes question.
    ask_before_leaving(Leaving::Quit, host, prompts);
    // With a file set, the second call's changes question fills "{}" with the path.
    host.file = "/tmp/design.svg";
    ask_before_leaving(Leaving::Quit, host, prompts);
    const auto asked = prompts.asked();
    // The prompts keep every question across both calls; four means each job question was answered
    // yes by the scripted default, and asked[2] repeats asked[0].
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, "A job is still being cut: stop it and quit?");
    EXPECT_EQ(asked[1].text, "Save the changes to this design?");
    EXPECT_EQ(asked[3].text, "Save the changes to /tmp/design.svg?");
}

} // namespace
} // namespace vantrel::gui
