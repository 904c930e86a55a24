/*
 * Tests WxConfigStore, the INI-text settings store that Preferences and the Kernel read and write
 * through. The fixture points HOME at a fresh temporary folder, so default_file resolves inside
 * it. It opens stores whose warning lines collect in the fixture's list. Tests open a store or
 * Preferences in an inner scope and flush it, then check the file on disk with plain readers
 * (file_text, file_lines, stat) rather than through the store. Together the tests cover key
 * escaping and layout, round trips through a forked process, lines that cannot be parsed or
 * converted, listing and deletion by absolute path, permissions and links, non-regular or
 * oversized files, and saving by rename.
 */
#include "kernel/kernel.h"
#include "kernel/preferences.h"
#include "kernel/store_wx/settings_file_text.h"
#include "kernel/store_wx/wx_config_store.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

// Used in failure messages, so a mismatch prints everything the file held.
std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines come back without their newline, so the checks below compare against bare line text.
std::vector<std::string> file_lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Whole-line equality; any_has is the substring variant.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The names in a folder, sorted: a save leaves no temporary file beside the settings.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Substring search, for warnings whose full wording the tests do not fix.
bool any_has(const std::vector<std::string>& lines, std::string_view part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

// Each test gets a HOME of its own: ctest runs tests in parallel.
class WxConfigStoreTest : public ::testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in place, so pattern then names the created folder. setenv must
    // come before default_file, which resolves under HOME.
    void SetUp() override {
        char pattern[] = "/tmp/vantrel-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        setenv("HOME", pattern, 1);
        file = WxConfigStore::default_file();
    }
    // remove_all removes links, pipes and set-aside copies as entries, without following them into
    // other folders.
    void TearDown() override { std::filesystem::remove_all(home); }

    // The sink lambda captures this, so a store opened here must not outlive the fixture. It lets
    // a test assert on what the store reported while loading, reading or saving.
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
        // With no store of its own and &kernel as parent, the device's settings land in group "1"
        // of the kernel's store, as the "[1]" header shows.
        Preferences device(nullptr, "1", &kernel);
        device.setting(ValueType::Int, "bed_width", 280);
        device.setting(ValueType::Bool, "autohome", true);
        // A key starting with an underscore is not written to the file; the check for "_tmp" below
        // relies on it.
        device.setting(ValueType::Text, "_tmp", "x");
        // Colors are written as the decimal value of their 32 bits: 0xFF000000 is 4278190080,
        // 0x112233 is 1122867, and the sum is 4279312947.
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

    // Only the permission bits are compared, because st_mode also holds the file-type bits.
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Written here, read back by a second process, which writes an answer read back here.
TEST_F(WxConfigStoreTest, EveryTypeRoundTripsThroughASecondProcess) {
    // Each row is read back as `type`, so the conversion for that type is checked as well as the
    // text.
    struct Row {
        const char* key;
        ValueType type;
        Value value;
    };
    // The rows cover INI-special characters, non-ASCII text, edge spaces, quotes and backslashes,
    // newline and tab, and dollar references that must come back unexpanded. They also cover an
    // empty string, 2^40 (past 32 bits), and both extreme colors.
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

    // The child reads with a store that has no warning sink and is opened on the same file path.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, so it never returns into the test framework or runs atexit
    // handlers. Its status is 10 plus the mismatch count, so 3 mismatches give 13.
    if (child == 0) {
        int failed = 0;
        {
            Preferences device(std::make_shared<WxConfigStore>(file), "1");
            for (const auto& row : rows)
                if (device.read_persistent(row.type, row.key) != row.value)
                    failed++;
            // The child saves into the same file, so the parent's later read shows that the
            // child's save kept every row the parent wrote.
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
    // Only the parent's stores feed `warnings`; the child's store had no sink.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(WxConfigStoreTest, BadLinesTakeDefaultsNameTheKeyAndSurviveRewrites) {
    {
        std::ofstream out(file);
        // Two lines are structurally bad: "bed_width 280" has no '=', and "[broken" has no closing
        // bracket. "speed=fast" and "autohome=maybe" parse as entries and fail only when read as
        // Real or Bool.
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
    // Only the two malformed lines warn at load, each with its line number; typed conversion is
    // not tried until a read.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("line 3: 'bed_width 280'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("line 7: '[broken'"), std::string::npos) << warnings[1];
    warnings.clear();

    Preferences kernel(store);
    Preferences device(nullptr, "1", &kernel);
    // The bed_width line is not an entry, so the default 310 comes back without a warning. For
    // speed and autohome, the unconvertible stored text gives the default, and the warning names
    // the full path.
    EXPECT_EQ(device.setting(ValueType::Int, "bed_width", 310), Value(310));
    EXPECT_EQ(device.setting(ValueType::Real, "speed", 40.0), Value(40.0));
    EXPECT_EQ(device.setting(ValueType::Bool, "autohome", true), Value(true));
    // power holds valid text, so 1000 wins over the default 0.
    EXPECT_EQ(device.setting(ValueType::Int, "power", 0), Value(1000));
    EXPECT_EQ(kernel.setting(ValueType::Int, "language", 0), Value(2));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'1/speed'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'1/autohome'"), std::string::npos) << warnings[1];

    // A write makes the flush really save. The saved file keeps the malformed lines, the
    // unconverted values and the comment verbatim.
    device.write_persistent("rotary", 1);
    store->flush();
    auto lines = file_lines(file);
    for (const char* line : {"language=2", "bed_width 280", "speed=fast", "autohome=maybe",
                             "power=1000", "rotary=1", "; a comment"})
        EXPECT_TRUE(has_line(lines, line)) << line << "\n" << file_text(file);
}

TEST_F(WxConfigStoreTest, ListsAndDeletesByAbsolutePath) {
    auto store = open_store();
    // Paths are absolute "group/key". A path without a slash, like "top", is a root entry.
    store->write_text("2/x", "1");
    store->write_text("1/y", "2");
    store->write_text("1/z", "3");
    store->write_text("keymap/control+a", "a");
    store->write_text("top", "t");
    // groups("") lists only top-level groups, sorted; entries("") lists only root keys.
    EXPECT_EQ(store->groups(""), (std::vector<std::string>{"1", "2", "keymap"}));
    EXPECT_EQ(store->entries("1"), (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(store->entries(""), std::vector<std::string>{"top"});
    // Listing a missing group creates nothing, and reads still work from the root.
    EXPECT_TRUE(store->groups("nosuch").empty());
    EXPECT_FALSE(store->has_group("nosuch"));
    EXPECT_EQ(store->read_text("1/y"), "2");

    EXPECT_FALSE(store->delete_entry("1/none"));
    EXPECT_TRUE(store->delete_entry("1/y"));
    // A trailing slash is accepted. The second call is false because the group is already gone.
    EXPECT_TRUE(store->delete_group("2/"));
    EXPECT_FALSE(store->delete_group("2"));
    EXPECT_EQ(store->groups(""), (std::vector<std::string>{"1", "keymap"}));
    store->flush();
    EXPECT_EQ(file_text(file).find("nosuch"), std::string::npos);

    // After delete_all, reads give nullopt instead of stale text.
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
    // The link target starts group-readable (0644) with an entry of its own, and the settings path
    // is made a link to it.
    std::ofstream(real) << "kept=1\n";
    ASSERT_EQ(::chmod(real.c_str(), 0644), 0);
    fs::create_symlink(real, file);
    {
        auto store = open_store();
        store->write_text("1/pulse_override_word", "swordfish");
        store->flush();
    }
    // The save goes through the link: the target keeps kept=1, gains the new entry and drops to
    // 0600, and the link itself stays.
    EXPECT_TRUE(fs::is_symlink(file));
    auto lines = file_lines(real);
    EXPECT_TRUE(has_line(lines, "kept=1")) << file_text(real);
    EXPECT_TRUE(has_line(lines, "pulse_override_word=swordfish")) << file_text(real);
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WxConfigStoreTest, AFileThatCannotBeWrittenIsReported) {
    // The parent folder does not exist, so the save fails and reports exactly one warning.
    WxConfigStore store(home / "no-such-folder" / ".Vantrel3",
                        [this](std::string_view line) { warnings.emplace_back(line); });
    store.write_int("x", 1);
    store.flush();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("could not be saved"), std::string::npos);
    store.delete_all(); // nothing left for the destructor to fail on
}

// What is in the settings file's place is never trusted: each row starts with the defaults or
// the lines that could be kept, says why, and the save after it neither hangs, nor replaces
// what it must not, nor leaves a temporary file.
struct HostileSettingsCase {
    // Passed to SCOPED_TRACE, so a failure names its row.
    const char* name;
    // Puts the hostile thing at `file`, in a folder of its own.
    std::function<void(const std::filesystem::path& file)> make;
    // Must appear in some load warning, and the checks also require the warning to contain the
    // file's path.
    const char* start_warning;
    // Entries that survive ("" for defaults only: the store is empty).
    std::vector<std::pair<std::string, std::string>> kept;
    // Part of the warning of the save; none when the save must succeed.
    const char* save_warning;
    // The folder's names after the save.
    std::vector<std::string> after;
};

TEST_F(WxConfigStoreTest, HostileFilesStartFromWhatCanBeKeptAndSayWhy) {
    namespace fs = std::filesystem;
    // One byte past the limit, so this line is dropped at load.
    const std::string long_line(settings_line_length_limit + 1, 'x');
    const std::vector<HostileSettingsCase> cases = {
        {"link to /dev/zero",
         [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "is not a regular file: it is not read",
         {},
         "not a regular file, so it is not replaced",
         {".Vantrel3"}},
        {"pipe with no writer",
         [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "is not a regular file: it is not read",
         {},
         "not a regular file, so it is not replaced",
         {".Vantrel3"}},
        {"file past the size limit",
         [](const fs::path& file) {
             std::ofstream out(file);
             const std::string line = "[1]\nbed_width=280\n";
             // Each copy is 18 bytes. The loop writes floor(limit/18)+1 copies, which always
             // totals more than the limit.
             for (std::size_t n = 0; n <= settings_file_size_limit / line.size(); ++n)
                 out << line;
         },
         "is larger than 1 MB",
         {},
         nullptr,
         {".Vantrel3", ".Vantrel3.refused-1"}},
        {"over-long lines among good ones",
         [&long_line](const fs::path& file) {
             std::ofstream(file) << "language=2\n"
                                 << long_line << "\n[1]\nbed_width=280\n"
                                 << long_line << "=1\nspeed=40\n";
         },
         "2 lines longer than 64 KB are dropped (the first at line 2)",
         {{"language", "2"}, {"1/bed_width", "280"}, {"1/speed", "40"}},
         nullptr,
         {".Vantrel3"}},
        {"dangling link",
         [](const fs::path& file) { fs::create_symlink(file.parent_path() / "gone" / "x", file); },
         "which does not exist: the defaults are used",
         {},
         "link to a file that does not exist",
         {".Vantrel3"}},
    };
    // Each row gets a numbered folder of its own, so folder_names sees only that row's leftovers.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& row = cases[i];
        SCOPED_TRACE(row.name);
        const fs::path folder = home / std::to_string(i);
        fs::create_directories(folder);
        const fs::path at = folder / ".Vantrel3";
        row.make(at);
        std::vector<std::string> said;
        {
            // The store lives in an inner scope, so it is destroyed before the folder is listed.
            WxConfigStore store(at, [&said](std::string_view line) { said.emplace_back(line); });
            ASSERT_TRUE(any_has(said, row.start_warning)) << (said.empty() ? "" : said[0]);
            EXPECT_TRUE(any_has(said, at.string()));
            if (row.kept.empty()) {
                EXPECT_TRUE(store.groups("").empty() && store.entries("").empty());
            }
            for (const auto& [path, value] : row.kept)
                EXPECT_EQ(store.read_text(path), value) << path;
            said.clear();
            // A write marks the store changed; without one, the flush would save nothing.
            store.write_text("2/com", "/dev/ttyUSB0");
            store.flush();
            // Rows with a save warning leave the thing in the file's place untouched, with exactly
            // one warning. Otherwise lstat shows a regular owner-only file, not a link, holding
            // the new entry and none of the dropped long lines.
            if (row.save_warning) {
                ASSERT_EQ(said.size(), 1u);
                EXPECT_NE(said[0].find(row.save_warning), std::string::npos) << said[0];
            } else {
                EXPECT_TRUE(said.empty()) << said[0];
                auto lines = file_lines(at);
                EXPECT_TRUE(has_line(lines, "com=/dev/ttyUSB0"));
                EXPECT_FALSE(any_has(lines, "xxxx")) << "dropped lines are not written back";
                struct stat info {};
                ASSERT_EQ(::lstat(at.c_str(), &info), 0);
                EXPECT_TRUE(S_ISREG(info.st_mode));
                EXPECT_EQ(info.st_mode & 0777, 0600u);
            }
        }
        // The oversized file is renamed aside to ".refused-1" and a new file is written in its
        // place; other rows leave only ".Vantrel3".
        EXPECT_EQ(folder_names(folder), row.after);
    }
    // What was set aside is the user's file, whole.
    EXPECT_GT(fs::file_size(home / "2" / ".Vantrel3.refused-1"), settings_file_size_limit);
}

// Lines that are not settings are named a few times, then counted, and are kept; a long one
// is quoted by its start.
TEST_F(WxConfigStoreTest, ManyBadLinesAreCountedNotEachSaid) {
    {
        std::ofstream out(file);
        // The 5000-byte line and all 1000 "junk" lines lack '=', so 1001 lines are bad.
        out << std::string(5000, 'y') << "\n";
        for (int n = 0; n < 1000; ++n)
            out << "junk " << n << "\n";
        out << "language=2\n";
    }
    auto store = open_store();
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings[0].find("line 1: 'yyyy"), std::string::npos) << warnings[0];
    // A long bad line is quoted by its start, an ellipsis and its byte count, which keeps the
    // warning under 400 bytes.
    EXPECT_NE(warnings[0].find("\u2026 (5000 bytes)'"), std::string::npos) << warnings[0];
    EXPECT_LT(warnings[0].size(), 400u);
    EXPECT_NE(warnings[1].find("line 2: 'junk 0'"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[5].find("and 996 more"), std::string::npos) << warnings[5];
    // A good line after the bad ones still loads.
    EXPECT_EQ(store->read_text("language"), "2");
}

// A save is a new file renamed into place: a reader that holds the old one open reads it whole,
// the new one is owner-only, and a flush with nothing changed writes nothing.
TEST_F(WxConfigStoreTest, ASaveReplacesTheFileWholeAndOnlyWhenChanged) {
    std::ofstream(file) << "[1]\nbed_width=280\n";
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // The old file stays open, so the descriptor shows whether the save wrote in place or replaced
    // the file.
    const int old = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(old, 0);
    struct stat before {};
    ASSERT_EQ(::fstat(old, &before), 0);
    {
        auto store = open_store();
        // Nothing has changed yet, so this flush must leave the same inode in place.
        store->flush();
        struct stat unchanged {};
        ASSERT_EQ(::stat(file.c_str(), &unchanged), 0);
        EXPECT_EQ(unchanged.st_ino, before.st_ino) << "nothing changed, nothing written";

        store->write_int("1/bed_width", 310);
        store->flush();
    }
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_TRUE(has_line(file_lines(file), "bed_width=310"));
    char text[64] = {};
    // The descriptor still reads all 18 original bytes, because the new content went to a
    // different inode.
    EXPECT_EQ(::pread(old, text, sizeof text - 1, 0), 18);
    EXPECT_STREQ(text, "[1]\nbed_width=280\n");
    ::close(old);
    // No temporary file is left beside the settings.
    EXPECT_EQ(folder_names(home), std::vector<std::string>{".Vantrel3"});
}

// The file lists a group's entries sorted by name; the bindings and aliases come back from it
// in the order they were defined in, and entries added to the file by hand follow them.
TEST_F(WxConfigStoreTest, KeyBindingsComeBackInTheOrderTheyWereDefined) {
    // The keys are deliberately not in name order, so definition order and sorted order differ.
    const std::vector<std::string> keys{"f9", "control+b", "a", "escape", "alt+z"};
    {
        auto kernel = Kernel::create(open_store());
        kernel->clear_keymap();
        for (const auto& key : keys)
            kernel->set_binding(key, "home " + key);
        kernel->set_alias("zeta", "home");
        kernel->set_alias("alpha", "home");
        kernel->save_keymap_alias();
    }
    {
        auto store = open_store();
        // Written through the raw store, not the kernel, and so expected after the bindings the
        // kernel defined.
        store->write_text("keymap/b", "by hand");
        store->flush();
    }
    auto kernel = Kernel::create(open_store());
    kernel->boot_keymap();
    kernel->boot_alias();
    std::vector<std::string> expected = keys;
    expected.push_back("b");
    EXPECT_EQ(kernel->keymap().keys(), expected);
    // zeta comes before alpha: definition order, not name order.
    EXPECT_EQ(kernel->alias().keys(), (std::vector<std::string>{"zeta", "alpha"}));
    EXPECT_TRUE(warnings.empty());
}

} // namespace
} // namespace vantrel
