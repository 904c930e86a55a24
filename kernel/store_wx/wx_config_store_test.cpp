#include "kernel/preferences.h"
#include "kernel/store_wx/wx_config_store.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> file_lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each test gets a HOME of its own: ctest runs tests in parallel.
class WxConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        setenv("HOME", pattern, 1);
        file = WxConfigStore::default_file();
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    std::shared_ptr<WxConfigStore> open_store() {
        return std::make_shared<WxConfigStore>(
            file, [this](std::string_view line) { warnings.emplace_back(line); });
    }

    std::filesystem::path home;
    std::filesystem::path file;
    std::vector<std::string> warnings;
};

TEST_F(WxConfigStoreTest, DeviceFlushWritesAnIniFileAtHome) {
    EXPECT_EQ(file, home / ".Vantrel3");
    {
        Preferences kernel(open_store());
        Preferences device(nullptr, "1", &kernel);
        device.setting(ValueType::Int, "bed_width", 280);
        device.setting(ValueType::Bool, "autohome", true);
        device.setting(ValueType::Text, "_tmp", "x");
        device.setting(ValueType::Color, "tint", Color{0xFF112233});
        kernel.setting(ValueType::Int, "language", 2);
        auto keymap = kernel.derive("keymap");
        keymap.write_persistent("control+a", "element * select");
        keymap.write_persistent("alt x=y", "home");
        kernel.derive("operations/0").write_persistent("speed", 12.5);
        kernel.flush();
        device.flush();
    }
    auto lines = file_lines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "language=2") << "root entries come before any group";
    for (const char* line :
         {"[1]", "bed_width=280", "autohome=1", "tint=4279312947", "[keymap]",
          "control\\+a=element * select", "alt\\ x\\=y=home", "[operations/0]", "speed=12.5"})
        EXPECT_TRUE(has_line(lines, line)) << line << "\n" << file_text(file);
    EXPECT_EQ(file_text(file).find("_tmp"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Written here, read back by a second process, which writes an answer read back here.
TEST_F(WxConfigStoreTest, EveryTypeRoundTripsThroughASecondProcess) {
    struct Row {
        const char* key;
        ValueType type;
        Value value;
    };
    const std::vector<Row> rows = {
        {"text", ValueType::Text, "a=b [c] ; #d"},
        {"unicode", ValueType::Text, "Grüße ✓"},
        {"blanks", ValueType::Text, "  padded  "},
        {"quotes", ValueType::Text, "say \"hi\" \\ back\\"},
        {"lines", ValueType::Text, "one\ntwo\tthree"},
        {"variable", ValueType::Text, "$HOME/${USER}"},
        {"empty", ValueType::Text, ""},
        {"negative", ValueType::Int, -5},
        {"large", ValueType::Int, std::int64_t{1} << 40},
        {"yes", ValueType::Bool, true},
        {"no", ValueType::Bool, false},
        {"tenth", ValueType::Real, 0.1},
        {"tiny", ValueType::Real, 1e-05},
        {"whole", ValueType::Real, 600.0},
        {"white", ValueType::Color, Color{0xFFFFFFFF}},
        {"clear", ValueType::Color, Color{0x00000000}},
    };
    {
        Preferences device(open_store(), "1");
        for (const auto& row : rows)
            device.write_persistent(row.key, row.value);
        device.flush();
    }

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        {
            Preferences device(std::make_shared<WxConfigStore>(file), "1");
            for (const auto& row : rows)
                if (device.read_persistent(row.type, row.key) != row.value)
                    failed++;
            device.write_persistent("answer", failed == 0 ? "all read" : "mismatch");
            device.flush();
        }
        _exit(failed == 0 ? 0 : 10 + failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << file_text(file);

    Preferences device(open_store(), "1");
    EXPECT_EQ(device.read_persistent(ValueType::Text, "answer"), Value("all read"));
    for (const auto& row : rows)
        EXPECT_EQ(device.read_persistent(row.type, row.key), row.value) << row.key;
    EXPECT_TRUE(warnings.empty());
}

TEST_F(WxConfigStoreTest, BadLinesTakeDefaultsNameTheKeyAndSurviveRewrites) {
    {
        std::ofstream out(file);
        out << "language=2\n"
               "[1]\n"
               "bed_width 280\n"
               "speed=fast\n"
               "autohome=maybe\n"
               "power=1000\n"
               "[broken\n"
               "; a comment\n";
    }
    auto store = open_store();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("line 3: 'bed_width 280'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("line 7: '[broken'"), std::string::npos) << warnings[1];
    warnings.clear();

    Preferences kernel(store);
    Preferences device(nullptr, "1", &kernel);
    EXPECT_EQ(device.setting(ValueType::Int, "bed_width", 310), Value(310));
    EXPECT_EQ(device.setting(ValueType::Real, "speed", 40.0), Value(40.0));
    EXPECT_EQ(device.setting(ValueType::Bool, "autohome", true), Value(true));
    EXPECT_EQ(device.setting(ValueType::Int, "power", 0), Value(1000));
    EXPECT_EQ(kernel.setting(ValueType::Int, "language", 0), Value(2));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'1/speed'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'1/autohome'"), std::string::npos) << warnings[1];

    device.write_persistent("rotary", 1);
    store->flush();
    auto lines = file_lines(file);
    for (const char* line : {"language=2", "bed_width 280", "speed=fast", "autohome=maybe",
                             "power=1000", "rotary=1", "; a comment"})
        EXPECT_TRUE(has_line(lines, line)) << line << "\n" << file_text(file);
}

TEST_F(WxConfigStoreTest, ListsAndDeletesByAbsolutePath) {
    auto store = open_store();
    store->write_text("2/x", "1");
    store->write_text("1/y", "2");
    store->write_text("1/z", "3");
    store->write_text("keymap/control+a", "a");
    store->write_text("top", "t");
    EXPECT_EQ(store->groups(""), (std::vector<std::string>{"1", "2", "keymap"}));
    EXPECT_EQ(store->entries("1"), (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(store->entries(""), std::vector<std::string>{"top"});
    // Listing a missing group creates nothing, and reads still work from the root.
    EXPECT_TRUE(store->groups("nosuch").empty());
    EXPECT_FALSE(store->has_group("nosuch"));
    EXPECT_EQ(store->read_text("1/y"), "2");

    EXPECT_FALSE(store->delete_entry("1/none"));
    EXPECT_TRUE(store->delete_entry("1/y"));
    EXPECT_TRUE(store->delete_group("2/"));
    EXPECT_FALSE(store->delete_group("2"));
    EXPECT_EQ(store->groups(""), (std::vector<std::string>{"1", "keymap"}));
    store->flush();
    EXPECT_EQ(file_text(file).find("nosuch"), std::string::npos);

    store->delete_all();
    EXPECT_TRUE(store->groups("").empty());
    EXPECT_EQ(store->read_text("top"), std::nullopt);
}

// The file holds secrets: one found readable by others becomes owner-only when written, and
// a settings file that is a link is written through, the link kept.
TEST_F(WxConfigStoreTest, AWiderFileBecomesOwnerOnlyAndALinkIsWrittenThrough) {
    namespace fs = std::filesystem;
    const fs::path real = home / "dotfiles" / "vantrel.ini";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "kept=1\n";
    ASSERT_EQ(::chmod(real.c_str(), 0644), 0);
    fs::create_symlink(real, file);
    {
        auto store = open_store();
        store->write_text("1/pulse_override_word", "swordfish");
        store->flush();
    }
    EXPECT_TRUE(fs::is_symlink(file));
    auto lines = file_lines(real);
    EXPECT_TRUE(has_line(lines, "kept=1")) << file_text(real);
    EXPECT_TRUE(has_line(lines, "pulse_override_word=swordfish")) << file_text(real);
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WxConfigStoreTest, AFileThatCannotBeWrittenIsReported) {
    WxConfigStore store(home / "no-such-folder" / ".Vantrel3",
                        [this](std::string_view line) { warnings.emplace_back(line); });
    store.write_int("x", 1);
    store.flush();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("could not be saved"), std::string::npos);
    store.delete_all(); // nothing left for the destructor to fail on
}

} // namespace
} // namespace vantrel
