#include "kernel/trace.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace vantrel {
namespace {

class Traced : public Object, public Traceable {
public:
    std::string str() const override { return "halvorn:1"; }
    int add(int a, int b) {
        VT_TRACE(*this, "add", a, b, TraceArg::keyword("mode", "fast"));
        VT_TRACE_RESULT(a + b);
        return a + b;
    }
    void fail() {
        VT_TRACE(*this, "fail");
        throw std::runtime_error("no");
    }
    void write_setting(const std::string& key, const Value& v) {
        VT_TRACE(*this, "write_persistent", key, TraceArg::setting_value(key, v));
    }
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("trace-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        DebugTrace::instance().close();
        DebugTrace::instance().set_echo(false);
    }
    void TearDown() override {
        DebugTrace::instance().close();
        DebugTrace::instance().set_echo(true);
        std::filesystem::remove_all(folder);
    }
    std::vector<std::string> file_lines() {
        std::vector<std::string> lines;
        std::ifstream in(*DebugTrace::instance().file_path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::filesystem::path folder;
};

TEST_F(TraceTest, OffCostsNothingAndWritesNothing) {
    Traced t;
    ASSERT_TRUE(DebugTrace::instance().open(folder));
    EXPECT_EQ(t.add(1, 2), 3);
    EXPECT_EQ(file_lines(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(TraceTest, DatedPrivateFileWithCallingAndReturnedLinesPerTraceCount) {
    Traced t;
    auto path = DebugTrace::instance().open(folder);
    ASSERT_TRUE(path);
    EXPECT_TRUE(
        std::regex_match(path->filename().string(),
                         std::regex(R"(Vantrel-debug-\d{4}-\d\d-\d\d_\d\d_\d\d_\d\d\.txt)")))
        << path->filename();
    struct stat info {};
    ASSERT_EQ(::stat(path->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(DebugTrace::instance().open(folder), path); // one file per run

    t.add_trace();
    t.add_trace(); // enabled twice: each call traced twice
    t.add(2, 3);
    auto lines = file_lines();
    ASSERT_EQ(lines.size(), 7u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i], "");
    EXPECT_EQ(lines[3], "Calling halvorn:1.add(2, 3, mode='fast')");
    EXPECT_EQ(lines[4], lines[3]);
    EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(    add returned 5 after \d+\.\d{6}ms)")))
        << lines[5];
    EXPECT_EQ(lines[6], lines[5]);
}

TEST_F(TraceTest, ExceptionPassesThroughWithoutAReturnedLine) {
    Traced t;
    ASSERT_TRUE(DebugTrace::instance().open(folder));
    t.add_trace();
    EXPECT_THROW(t.fail(), std::runtime_error);
    auto lines = file_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "Calling halvorn:1.fail()");
}

TEST_F(TraceTest, SecretSettingValuesAreMasked) {
    Traced t;
    ASSERT_TRUE(DebugTrace::instance().open(folder));
    t.add_trace();
    mark_secret_setting("unlock_password");
    t.write_setting("unlock_password", "hunter2");
    t.write_setting("bed_width", 280);
    t.write_setting("camera_uri1", "rtsp://cam:hunter2@127.0.0.1/live");
    auto lines = file_lines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3], "Calling halvorn:1.write_persistent('unlock_password', ***)");
    EXPECT_EQ(lines[5], "Calling halvorn:1.write_persistent('bed_width', 280)");
    EXPECT_EQ(lines[7],
              "Calling halvorn:1.write_persistent('camera_uri1', 'rtsp://***@127.0.0.1/live')");
    for (const auto& line : lines)
        EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

TEST_F(TraceTest, UnwritableFolderLeavesTracingToStandardOutput) {
    EXPECT_FALSE(DebugTrace::instance().open(folder / "no-such-folder"));
    EXPECT_FALSE(DebugTrace::instance().file_path());
}

} // namespace
} // namespace vantrel
