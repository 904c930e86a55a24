// The device, registry, settings, binding and file commands, through the console's lines.
#include "console/testing/console_test.h"
#include "kernel/elements/elemental.h"
#include "kernel/memory_store.h"
#include "kernel/trace.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::console {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::Not;
using Lines = std::vector<std::string>;

class FakeWindow : public Module {
public:
    std::string repr() const override { return "FakeWindow()"; }
};

class CommandsTest : public fixtures::ConsoleFixture {
protected:
    void SetUp() override {
        fixtures::ConsoleFixture::SetUp();
        elements::register_elemental(*kernel);
        kernel->open("module", "Elemental");
    }
    // The answers without the echo.
    Lines answers(const std::string& line) {
        auto lines = run(line + "\n");
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }
};

// A scratch folder that is the process's current folder for the test's length.
class ScratchFolder {
public:
    ScratchFolder()
        : previous_(fs::current_path()) {
        path_ = fs::temp_directory_path() / ("console-test-" + std::to_string(::getpid()));
        fs::create_directories(path_);
        fs::current_path(path_);
    }
    ~ScratchFolder() {
        fs::current_path(previous_);
        fs::remove_all(path_);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path previous_;
    fs::path path_;
};

TEST_F(CommandsTest, DeviceListsTypesStoredGroupsAndInstancesAndChoosesTheActiveOne) {
    kernel->set_config(std::make_shared<MemoryStore>());
    kernel->device_add("halvorn", 3);
    EXPECT_THAT(answers("device"),
                ElementsAre("----------", "Backends permitted:", "1: halvorn", "----------",
                            "Existing Device:", "Device 3. \"halvorn\" -- Boots: True",
                            "----------", "Devices Instances:", "0: Vantrel on Kernel",
                            "1: halvorn on COM", "----------"));
    EXPECT_THAT(answers("device 0"), ElementsAre("Device set: Vantrel on Kernel"));
    EXPECT_EQ(console->active_device().get(), kernel.get());
    EXPECT_TRUE(answers("device 7").empty());
    EXPECT_TRUE(answers("device one").empty());
    EXPECT_EQ(console->active_device().get(), kernel.get());
    EXPECT_THAT(answers("device 1"), ElementsAre("Device set: halvorn on COM"));
    EXPECT_EQ(console->active_device(), device);
}

TEST_F(CommandsTest, SetListsPublicValuesInOrderAndConvertsByTheCurrentType) {
    device->setting(ValueType::Bool, "autolock", Value(true));
    device->setting(ValueType::Real, "speed_limit", Value(20.0));
    device->set_attr("_hidden", Value(1));
    EXPECT_TRUE(answers("set autolock no").empty());
    EXPECT_EQ(device->get_attr("autolock"), Value(true));
    answers("set autolock false");
    EXPECT_EQ(device->get_attr("autolock"), Value(false));
    EXPECT_THAT(answers("set bed_width 12.5"),
                ElementsAre("Attempt failed. Produced a value error."));
    EXPECT_THAT(answers("set speed_limit fast"),
                ElementsAre("Attempt failed. Produced a value error."));
    answers("set speed_limit 12.5");
    answers("set bed_width 300");
    EXPECT_TRUE(answers("set nosuch 1").empty());
    EXPECT_TRUE(answers("set bed_width").empty());
    auto listing = answers("set");
    EXPECT_THAT(listing, IsSupersetOf({"\"autolock\" := False", "\"bed_width\" := 300",
                                       "\"speed_limit\" := 12.5", "\"device_name\" := halvorn"}));
    EXPECT_THAT(listing, Not(Contains("\"_hidden\" := 1")));
    EXPECT_TRUE(std::is_sorted(listing.begin() + 1, listing.end() - 1));
}

TEST_F(CommandsTest, SecretsAreListedMaskedAndSetOnlyWhileEmpty) {
    EXPECT_THAT(answers("set"), Contains("\"pulse_override_word\" := ****"));
    EXPECT_TRUE(answers("set pulse_override_word chosen").empty());
    EXPECT_EQ(device->get_attr("pulse_override_word"), Value("chosen"));
    auto refused = answers("set pulse_override_word other");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_THAT(refused[0], ::testing::StartsWith("Attempt failed."));
    EXPECT_EQ(device->get_attr("pulse_override_word"), Value("chosen"));
    for (const auto& line : answers("set"))
        EXPECT_EQ(line.find("chosen"), std::string::npos);
}

// A network camera's address carries its login: set stores it whole, while the echo and the
// listing show the address with the user part masked.
TEST_F(CommandsTest, AddressLoginsAreMaskedInEchoAndListing) {
    device->set_attr("camera_uri1", Value(std::string()));
    auto echo = run("set camera_uri1 rtsp://admin:swordfish@127.0.0.1:8554/live\n");
    ASSERT_FALSE(echo.empty());
    EXPECT_EQ(echo[0], "set camera_uri1 rtsp://***@127.0.0.1:8554/live");
    EXPECT_EQ(device->get_attr("camera_uri1"), Value("rtsp://admin:swordfish@127.0.0.1:8554/live"));
    auto listing = answers("set");
    EXPECT_THAT(listing, Contains("\"camera_uri1\" := rtsp://***@127.0.0.1:8554/live"));
    for (const auto& line : listing)
        EXPECT_EQ(line.find("swordfish"), std::string::npos);
}

TEST_F(CommandsTest, ChannelsAreWatchedClosedAndRecorded) {
    EXPECT_THAT(answers("channel open console"), ElementsAre("Infinite Loop Error."));
    EXPECT_THAT(answers("channel open usb"), ElementsAre("Watching Channel: usb"));
    capture.clear();
    device->channel("usb")("connected");
    EXPECT_THAT(capture.lines(), ElementsAre("connected"));
    EXPECT_THAT(answers("channel"),
                IsSupersetOf({"Channels Active:", "Channels Watching:", "usb"}));
    EXPECT_THAT(answers("channel close usb"), ElementsAre("No Longer Watching Channel: usb"));
    EXPECT_THAT(answers("channel close usb"), ElementsAre("Channel usb is not opened."));
    EXPECT_THAT(answers("channel open"), ElementsAre("Syntax Error"));

    ScratchFolder scratch;
    auto opened = answers("channel save console");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_THAT(opened[0], ::testing::MatchesRegex(
                               "Opening file: Vantrel-channel-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}_"
                               "[0-9]{2}_[0-9]{2}\\.txt"));
    EXPECT_EQ(opened[1], "Recording Channel: console");
    answers("note hi");
    EXPECT_THAT(answers("channel save usb"), ElementsAre("Recording Channel: usb"));
    std::ifstream file(scratch.path() / opened[0].substr(std::string("Opening file: ").size()));
    Lines recorded;
    for (std::string line; std::getline(file, line);)
        recorded.push_back(line);
    EXPECT_THAT(recorded,
                ElementsAre("note hi", "Note Set.", "channel save usb", "Recording Channel: usb"));
}

// The record file holds console lines: owner-only, never through a planted link, and a
// secret setting's value is masked in the echo it records.
TEST_F(CommandsTest, RecordFileIsPrivateAndHoldsNoSecret) {
    ScratchFolder scratch;
    device->set_attr("pulse_override_word", Value(std::string()));
    auto opened = answers("channel save console");
    ASSERT_EQ(opened.size(), 2u);
    const fs::path file = scratch.path() / opened[0].substr(std::string("Opening file: ").size());
    auto echo = run("set pulse_override_word swordfish\n");
    ASSERT_FALSE(echo.empty());
    EXPECT_EQ(echo[0], "set pulse_override_word ****");
    std::ifstream in(file);
    std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(recorded.find("swordfish"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("set pulse_override_word ****"), std::string::npos) << recorded;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CommandsTest, RecordFileRefusesAPlantedLink) {
    ScratchFolder scratch;
    const fs::path target = scratch.path() / "elsewhere.txt";
    // The file name carries the second it is opened; plant links for the next few seconds.
    const std::time_t now = std::time(nullptr);
    for (int ahead = 0; ahead < 3; ++ahead) {
        const std::time_t at = now + ahead;
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H_%M_%S", &local);
        fs::create_symlink(target, scratch.path() / (std::string("Vantrel-channel-") + stamp + ".txt"));
    }
    auto opened = answers("channel save console");
    ASSERT_FALSE(opened.empty());
    EXPECT_THAT(opened.back(), ::testing::HasSubstr("cannot create the record file"));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(CommandsTest, BindingsTakeThePositionUnlessTheyBindAgain) {
    device->set_attr("current_x", Value(1200));
    device->set_attr("current_y", Value(300));
    answers("bind 1 move $x $y");
    EXPECT_EQ(kernel->binding("1"), "move 1200 300");
    answers("bind Control+1 bind 1 move $x $y");
    EXPECT_EQ(kernel->binding("control+1"), "bind 1 move $x $y");
    EXPECT_THAT(answers("bind 1"), ElementsAre("Unbound 1"));
    EXPECT_TRUE(answers("bind 1").empty());
    auto listing = answers("bind");
    EXPECT_EQ(listing[1], "Binds:");
    EXPECT_THAT(listing[2], ::testing::StartsWith("0: key "));
    kernel->clear_keymap();
    EXPECT_THAT(answers("bind default"), ElementsAre("Set default keymap."));
    EXPECT_EQ(kernel->keymap().size(), 53u);
}

TEST_F(CommandsTest, AliasesAreStoredUnderTheLowerCasedName) {
    kernel->default_alias();
    answers("alias Corner move 0 0");
    EXPECT_EQ(kernel->alias_lines("corner"), "move 0 0");
    auto listing = answers("alias");
    EXPECT_EQ(listing[1], "Aliases:");
    EXPECT_THAT(listing, Contains("27: corner -> move 0 0"));
    EXPECT_THAT(run("CORNER\n"),
                ElementsAre("CORNER", "move 0 0"));
    EXPECT_THAT(answers("alias default"), ElementsAre("Set default keymap."));
    EXPECT_FALSE(kernel->alias_lines("corner"));
}

TEST_F(CommandsTest, ModulesControlsAndWindowsByName) {
    answers("module open Spooler second");
    EXPECT_NE(device->find("module", "second"), nullptr);
    EXPECT_THAT(answers("module"), Contains("Loaded Modules in Device 1:"));
    EXPECT_TRUE(answers("module close second").empty());
    EXPECT_EQ(device->find("module", "second"), nullptr);
    EXPECT_THAT(answers("module open Nope"), ElementsAre("Module 'Nope' not found."));
    EXPECT_THAT(answers("module close second"), ElementsAre("Module 'second' not found."));

    int beeps = 0;
    device->control_instance_add("Beep Twice", [&](std::span<const Value>) { ++beeps; });
    EXPECT_THAT(answers("control Beep Twice"), ElementsAre("Executed 'Beep Twice'"));
    EXPECT_EQ(beeps, 1);
    EXPECT_THAT(answers("control"), Contains("Beep Twice"));
    EXPECT_THAT(answers("control Nope"), ElementsAre("Control 'Nope' not found."));
    EXPECT_THAT(answers("rotaryview"), ElementsAre("Control 'RotaryView' not found."));
    EXPECT_THAT(answers("rotaryscale"), ElementsAre("Control 'RotaryScale' not found."));

    EXPECT_THAT(answers("window open Terminal"), ElementsAre("Window 'Terminal' not found."));
    kernel->register_class("window", "Terminal", class_entry<FakeWindow>("FakeWindow"));
    EXPECT_THAT(answers("window toggle Terminal"), ElementsAre("Window Terminal opened."));
    EXPECT_THAT(answers("window"), Contains("1: Terminal as type of FakeWindow()"));
    EXPECT_TRUE(answers("window toggle Terminal").empty());
    EXPECT_THAT(answers("window close Terminal"), ElementsAre("Window 'Terminal' not found."));
}

TEST_F(CommandsTest, ScheduleListsTheActiveDevicesJobs) {
    answers("loop nope");
    EXPECT_THAT(answers("schedule"),
                Contains(::testing::MatchesRegex("[0-9]+: Console\\(\\) forever , each "
                                                 "0\\.050000 seconds")));
}

TEST_F(CommandsTest, NoteShowsAndSetsTheProjectNote) {
    EXPECT_THAT(answers("note"), ElementsAre("No Note."));
    EXPECT_THAT(answers("note two  words"), ElementsAre("Note Set."));
    EXPECT_THAT(answers("note"), ElementsAre("two  words"));
}

TEST_F(CommandsTest, FoldersAndFilesRelativeToTheWorkingFolder) {
    ScratchFolder scratch;
    fs::create_directories(scratch.path() / "sub");
    std::ofstream(scratch.path() / "sub" / "my design.txt") << "not a drawing";
    EXPECT_THAT(answers("cd nofolder"), ElementsAre("No such directory."));
    EXPECT_THAT(answers("cd sub"), ElementsAre((fs::absolute(scratch.path()) / "sub").string()));
    EXPECT_THAT(answers("cd my design.txt"), ElementsAre("No such directory."));
    EXPECT_THAT(answers("ls"), ElementsAre("----------", "my design.txt", "----------"));
    EXPECT_THAT(answers("load nofile.svg"), ElementsAre("No such file."));
    auto loaded = answers("load my design.txt");
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], "loading...");
    EXPECT_THAT(loaded[1], ::testing::StartsWith("No loader accepts the file "));
    EXPECT_EQ(elements::elements_of(*kernel)->count_elems(), 0u);
    EXPECT_THAT(answers("cd ~"), ElementsAre("Working directory"));
    EXPECT_THAT(answers("cd @"), ElementsAre("No internal directory."));
    EXPECT_THAT(answers("ls"), Contains("sub"));
}

TEST_F(CommandsTest, FlushRefreshLanguageAndShutdown) {
    EXPECT_THAT(answers("flush"), ElementsAre("Persistent settings force saved."));
    EXPECT_THAT(answers("refresh"), ElementsAre("Refreshed."));
    EXPECT_THAT(answers("language"), ElementsAre("No language support without GUI."));
    kernel->set_language_functions(
        {[] { return std::vector<std::string>{"zh"}; },
         [](std::string_view word) { return word == "zh" ? "Chinese" : "Failed."; }});
    EXPECT_THAT(answers("language"), ElementsAre("Acceptable Languages:", "zh"));
    EXPECT_THAT(answers("language zh"),
                ElementsAre("Changing language to: zh", "language is now: Chinese"));
    EXPECT_THAT(answers("language xx"),
                ElementsAre("Changing language to: xx", "language is now: Failed."));
    answers("device 0");
    EXPECT_TRUE(answers("flush").empty());
}

} // namespace
} // namespace vantrel::console
