/*
 * Tests the log name and CrashHandler with hooks that record prints and dialogs in vectors. The
 * hooks also fix the time at 05:06:07 on 4 March 2021 and send logs to a temp folder of the test's
 * own.
 */
#include "gui/crash_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace vantrel::gui {
namespace {

namespace fs = std::filesystem;

std::tm crash_time() {
    std::tm t{};
    t.tm_year = 2021 - 1900;
    // tm_mon counts from 0, so 2 is March, and tm_year counts from 1900.
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    return t;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs and tests from sharing files. The folder is
        // emptied before each test and removed after it.
        folder = fs::temp_directory_path() /
                 ("crash-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    CrashHandler handler() {
        CrashHandler::Hooks hooks;
        hooks.print = [this](std::string_view line) { printed.emplace_back(line); };
        hooks.show_dialog = [this](const std::string& trace) { dialogs.push_back(trace); };
        // The lambda captures this, so it reads folder when the hook runs, not when the handler is
        // built.
        hooks.folder = [this] { return folder; };
        hooks.now = crash_time;
        hooks.report_url = [] { return std::string("https://example.invalid/report"); };
        hooks.version = "3.0.0";
        return CrashHandler(std::move(hooks));
    }
    static std::exception_ptr failure() {
        try {
            // Throwing and catching makes the exception_ptr carry the real std::domain_error type.
            throw std::domain_error("division by zero");
        } catch (...) {
            return std::current_exception();
        }
    }

    fs::path folder;
    std::vector<std::string> printed;
    std::vector<std::string> dialogs;
};

TEST(CrashLogName, IsTheLocalSecondOfTheCrash) {
    EXPECT_EQ(crash_log_file_name(crash_time()), "Vantrel-2021-03-04_05_06_07.txt");
}

TEST_F(CrashHandlerTest, PrintsLogsAndShowsOneDialog) {
    handler().handle(failure(), "Thread Device1");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("std::domain_error: division by zero"), std::string::npos);
    EXPECT_NE(dialogs[0].find("Thread Device1"), std::string::npos);
    // Two prints: the trace, then the "Saving Log" line, left untranslated because no translate
    // hook is set.
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], "Saving Log: Vantrel-2021-03-04_05_06_07.txt");
    std::string log = read_file(folder / "Vantrel-2021-03-04_05_06_07.txt");
    // rfind from position 0 only matches at the start, so this checks the log's opening lines.
    EXPECT_EQ(log.rfind("Vantrel crash log. Version: 3.0.0\n"
                        "Please report to: https://example.invalid/report\n\nTraceback",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("division by zero"), std::string::npos);
}

TEST_F(CrashHandlerTest, ASecondCrashInTheSameSecondKeepsTheFirstLog) {
    handler().handle(failure(), "first");
    // The fixed time makes the second name collide with the first, so the second log gets "-2".
    handler().handle(failure(), "second");
    EXPECT_NE(read_file(folder / "Vantrel-2021-03-04_05_06_07.txt").find("first"),
              std::string::npos);
    EXPECT_NE(read_file(folder / "Vantrel-2021-03-04_05_06_07-2.txt").find("second"),
              std::string::npos);
}

TEST_F(CrashHandlerTest, AFolderThatCannotBeWrittenStillPrintsAndDoesNotThrow) {
    // A folder that does not exist fails for every user, root included.
    fs::path working = folder;
    folder = working / "gone" / "away";
    // The nested folder does not exist, and opening the file there fails, so no log is written.
    handler().handle(failure(), "job");
    folder = working;
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(dialogs.size(), 1u);
    // The write made no file or folder, yet both the print and the dialog still happened.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(CrashHandlerTest, AForeignExceptionIsNamedByItsType) {
    std::exception_ptr odd;
    try {
        // An int is no std::exception, so the catch-all branch names it by its ABI type.
        throw 42;
    } catch (...) {
        odd = std::current_exception();
    }
    handler().handle(odd, "job");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].find("int: "), std::string::npos) << dialogs[0];
}

} // namespace
} // namespace vantrel::gui
