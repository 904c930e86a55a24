// The words of a job's progress: bytes of a final or growing total, the share, the time left
// and its clock form, a catalogue entry whose fields do not fit.
#include "gui/windows/job_progress_text.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// Builds the figures of a running job. The time left is passed in directly, so the fixed rate does
// not shape any expected text.
link::JobFigures running(std::uint64_t sent, std::uint64_t total, bool final,
                         std::optional<double> left) {
    link::JobFigures f;
    f.sent = sent;
    f.total = total;
    f.total_final = final;
    f.rate = 960;
    f.seconds_left = left;
    f.running = true;
    return f;
}

TEST(JobProgressText, AFinalTotalGivesTheShareAndTheTimeLeft) {
    // 1200 * 100 / 4800 = 25%, and 3.2 seconds rounds up to 0:04.
    const auto t = progress_texts(running(1200, 4800, true, 3.2), {});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sent, "1200 of 4800 bytes");
    EXPECT_EQ(t->share, "25%");
    EXPECT_EQ(t->left, "0:04 left");
    EXPECT_EQ(t->line, "Sent 1200 of 4800 bytes (25%), 0:04 left");
}

TEST(JobProgressText, AGrowingTotalIsALowerBoundAndHasNoShare) {
    // 75 seconds reads 1:15. It is "at least" because the total is not final.
    const auto t = progress_texts(running(900, 2100, false, 75), {});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sent, "900 of at least 2100 bytes");
    EXPECT_EQ(t->share, "");
    EXPECT_EQ(t->left, "at least 1:15 left");
    EXPECT_EQ(t->line, "Sent 900 of at least 2100 bytes, at least 1:15 left");
}

TEST(JobProgressText, AnUnmeasuredRateSaysTheTimeIsUnknownAndAnEndedJobSaysNothing) {
    EXPECT_EQ(progress_texts(running(0, 10, true, std::nullopt), {})->left, "time left unknown");
    // Even with every byte sent, a job that is not running yields no texts.
    link::JobFigures done = running(10, 10, true, 0.0);
    done.running = false;
    EXPECT_FALSE(progress_texts(done, {}));
}

TEST(JobProgressText, TheCatalogueIsUsedAndAnEntryWithOtherFieldsFallsBackToEnglish) {
    const Translate chinese = [](std::string_view english) -> std::string {
        if (english == "{} of {} bytes")
            return "{} / {} 字节";
        if (english == "{} left")
            return "剩余 {} {}"; // one field too many
        return std::string(english);
    };
    const auto t = progress_texts(running(1, 2, true, 60), chinese);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sent, "1 / 2 字节");
    EXPECT_EQ(t->left, "1:00 left");
}

TEST(JobProgressText, ClockTextRoundsUpAndCarriesHours) {
    struct Case {
        double seconds;
        const char* text;
    };
    // 59.5 rounds up to 60 and reads 1:00. -4 is clamped to 0, and 1e12 is capped at 99:59:59.
    for (const Case& c :
         {Case{0, "0:00"}, Case{0.2, "0:01"}, Case{59.5, "1:00"}, Case{725, "12:05"},
          Case{3723, "1:02:03"}, Case{-4, "0:00"}, Case{1e12, "99:59:59"}})
        EXPECT_EQ(clock_text(c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace vantrel::gui
