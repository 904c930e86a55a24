/*
 * Tests the command-line parser mostly through tables. Accepted rows compare a one-line
 * description of the resulting CommandLine. Refused rows check that the CommandLineError reason
 * contains the expected text and stays on one line. Each fixture test runs in a scratch folder
 * that holds an input file and an existing output file, and refused rows must leave that output
 * unchanged. Placeholders such as {in} are replaced with real paths before parsing, so the rows do
 * not depend on where the folder is. Separate tests cover open streams, the output being left
 * untouched, the help and usage layout, the usage error status, the version line and random
 * argument lists.
 */
#include "kernel/testing/own_temp_folder.h"
#include "startup/command_line.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace vantrel::startup {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A scratch folder with an input file and an existing output file whose content must survive.
class CommandLineFiles : public ::testing::Test {
protected:
    // The folder is cleared and recreated, so each test starts with exactly the two files below.
    void SetUp() override {
        dir_ = vantrel::testing::own_temp_folder("vantrel-command-line-");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write(dir_ / "in.svg", "<svg/>");
        write(dir_ / "existing.svg", "precious");
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void write(const fs::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // any test reads it.
        std::ofstream(path) << text;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path);
        // A missing file yields an empty string, because the failed stream's iterator already
        // equals the end.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Replaces {dir}, {in}, {batch} and {existing} with this test's paths.
    std::string expand(std::string text) const {
        // {batch} points into the fixed test data, not the scratch folder, so its content does not
        // change between tests.
        const std::pair<std::string, std::string> names[] = {
            {"{dir}", dir_.string()},
            {"{in}", (dir_ / "in.svg").string()},
            {"{existing}", (dir_ / "existing.svg").string()},
            {"{batch}", std::string(VANTREL_TESTDATA) + "/batch.txt"},
        };
        // Each key is replaced wherever it occurs, searching again from the start after each
        // replacement: "{dir}/new.svg" becomes the folder path followed by "/new.svg".
        for (const auto& [key, value] : names)
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), value);
        return text;
    }
    // Expands every argument on its own, keeping their order.
    std::vector<std::string> expand(const std::vector<std::string>& arguments) const {
        std::vector<std::string> out;
        for (const auto& argument : arguments)
            out.push_back(expand(argument));
        return out;
    }

    fs::path dir_;
};

// Every field that differs from its default, in a fixed order, so one text says what a
// command line was read as.
std::string describe(const CommandLine& line) {
    // The order follows CommandLine's fields, not the command line, so "-H -O -v -V" reads as
    // "version verbose home origin".
    std::vector<std::string> parts;
    auto flag = [&](bool on, const char* name) {
        if (on)
            parts.emplace_back(name);
    };
    // Formats the contained value with fmt, so the speed parsed from "1e3" reads "speed=1000" and
    // 0.5 reads "speed=0.5".
    auto value = [&](const auto& field, const char* name) {
        if (field)
            parts.push_back(fmt::format("{}={}", name, *field));
    };
    flag(line.help, "help");
    // Files are described by their name as written, not by their stream.
    if (line.input)
        parts.push_back("input=" + line.input->name);
    flag(line.version, "version");
    flag(line.no_gui, "no_gui");
    flag(line.console, "console");
    flag(line.auto_run, "auto");
    value(line.path, "path");
    value(line.transform, "transform");
    if (line.output)
        parts.push_back("output=" + line.output->string());
    flag(line.verbose, "verbose");
    flag(line.mock, "mock");
    // Brackets make empty keys or values visible: "-s =x" reads "set[]=[x]".
    for (const auto& setting : line.set)
        parts.push_back(fmt::format("set[{}]=[{}]", setting.key, setting.value));
    flag(line.home, "home");
    flag(line.origin, "origin");
    if (line.batch)
        parts.push_back("batch=" + line.batch->name);
    value(line.speed, "speed");
    value(line.execute, "execute");
    value(line.grbl, "grbl");
    flag(line.flip_y, "flip_y");
    flag(line.flip_x, "flip_x");
    value(line.adjust_x, "adjust_x");
    value(line.adjust_y, "adjust_y");
    flag(line.ruida, "ruida");
    // Parts are joined by single spaces, so an empty line reads "", as in the Nothing row.
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : " ") + part;
    return text;
}

struct AcceptedRow {
    std::string name;
    std::vector<std::string> arguments;
    std::string read_as; // describe() of the result
};

// Failure messages show the row's name instead of a byte dump of the whole row.
void PrintTo(const AcceptedRow& row, std::ostream* out) {
    *out << row.name;
}

class AcceptedCommandLine : public CommandLineFiles,
                            public ::testing::WithParamInterface<AcceptedRow> {};

// read_as is expanded too, because paths appear in the descriptions.
TEST_P(AcceptedCommandLine, IsReadAs) {
    CommandLine line = parse_command_line(expand(GetParam().arguments));
    EXPECT_EQ(describe(line), expand(GetParam().read_as));
}

// Worked cases: in the grbl group, "-5" looks like a negative number, so it is a value that -ga
// takes, and "+7" loses its plus sign when parsed. In HelpStopsBeforeLaterErrors, the walk stops
// at -h, so "--bogus" and "-S fast" are never judged. In HelpAfterUnknownOption, "--bogus" is
// collected, but its report is skipped because help was reached. "-r" is a unique prefix of "-rs".
const AcceptedRow accepted_rows[] = {
    {"Nothing", {}, ""},
    {"VersionBesideOtherOptions", {"-V", "-z", "-a"}, "version no_gui auto"},
    {"MultiLetterSingleDash", {"-gs", "5000"}, "grbl=5000"},
    {"SameAsLongName", {"--grbl", "5000"}, "grbl=5000"},
    {"GrblGroupWithNegativeNumbers",
     {"-gs", "23", "-gy", "-gx", "-ga", "-5", "-gb", "+7"},
     "grbl=23 flip_y flip_x adjust_x=-5 adjust_y=7"},
    {"MultiLetterWithEquals", {"-gs=80", "-ga=-1"}, "grbl=80 adjust_x=-1"},
    {"MultiLetterAbbreviated", {"-r"}, "ruida"},
    {"CombinedFlags", {"-zc"}, "no_gui console"},
    {"CombinedFlagsEndingInAttachedValue", {"-zvS5"}, "no_gui verbose speed=5"},
    {"CombinedFlagsEndingInValueOption", {"-zS", "2.5"}, "no_gui speed=2.5"},
    {"AttachedValue", {"-S5"}, "speed=5"},
    {"AttachedValueWithEquals", {"-S=0.5"}, "speed=0.5"},
    {"LongWithEquals", {"--speed=1e3"}, "speed=1000"},
    {"LongUniquePrefix", {"--vers", "--no", "--spe", "3", "--or"}, "version no_gui origin speed=3"},
    {"LongPrefixWithEquals", {"--exec=run.egv", "--adjust_x=-4"}, "execute=run.egv adjust_x=-4"},
    {"CaseMatters",
     {"-H", "-O", "-v", "-V", "-s", "a=1", "-S", "1"},
     "version verbose set[a]=[1] home origin speed=1"},
    {"SetRepeatedInOrder",
     {"-s", "speed=5", "--set=autohome=", "-s", "=x", "--se", "b=2"},
     "set[speed]=[5] set[autohome]=[] set[]=[x] set[b]=[2]"},
    {"BareSetIsIgnored", {"-s", "-z", "-s"}, "no_gui"},
    {"TextOptions",
     {"-p", "M0,0 L1000,1000", "-t", "scale(2)", "-x", "job.egv"},
     "path=M0,0 L1000,1000 transform=scale(2) execute=job.egv"},
    {"ValueWithBlankMayStartWithDash", {"-p", "-5 0 L1,1"}, "path=-5 0 L1,1"},
    {"LastValueWins", {"-S", "1", "-S", "2"}, "speed=2"},
    {"InputBeforeOptions", {"{in}", "-z"}, "input={in} no_gui"},
    {"InputAfterOptions", {"-z", "{in}", "-b", "{batch}"}, "input={in} no_gui batch={batch}"},
    {"InputAfterSeparator", {"-z", "--", "{in}"}, "input={in} no_gui"},
    {"ExistingOutput", {"-o", "{existing}"}, "output={existing}"},
    {"NewOutput", {"--output", "{dir}/new.svg"}, "output={dir}/new.svg"},
    {"HelpStopsBeforeLaterErrors", {"-z", "-h", "--bogus", "-S", "fast"}, "help no_gui"},
    {"HelpAfterUnknownOption", {"--bogus", "-h"}, "help"},
    {"HelpInsideCombinedFlags", {"-zh"}, "help no_gui"},
    {"HelpByPrefix", {"--he"}, "help"},
};

// Each test is named after its row, so row names must be unique and valid test names.
INSTANTIATE_TEST_SUITE_P(Rows, AcceptedCommandLine, ::testing::ValuesIn(accepted_rows),
                         [](const auto& info) { return info.param.name; });

struct RefusedRow {
    std::string name;
    std::vector<std::string> arguments;
    std::string reason; // part of the one-line reason
};

void PrintTo(const RefusedRow& row, std::ostream* out) {
    *out << row.name;
}

class RefusedCommandLine : public CommandLineFiles,
                           public ::testing::WithParamInterface<RefusedRow> {};

// FAIL returns from the test body, so the check on existing.svg runs only after a CommandLineError
// was thrown.
TEST_P(RefusedCommandLine, GivesOneLineReason) {
    try {
        parse_command_line(expand(GetParam().arguments));
        FAIL() << "accepted";
    } catch (const CommandLineError& error) {
        std::string reason = error.what();
        EXPECT_THAT(reason, HasSubstr(expand(GetParam().reason)));
        // A reason must fit on one line, even when it quotes text that holds a newline.
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    }
    // Rows that name existing.svg, or fail after naming it, must still leave its content
    // unchanged.
    EXPECT_EQ(read(dir_ / "existing.svg"), "precious");
}

// Worked cases: "--" becomes the separator token, which is no value, so -b lacks its argument.
// After "--", "-z" is the input file, which cannot be opened. "--flip" is ambiguous, and that is
// thrown during classification before "-S fast" is applied. In HelpAfterBadValue, -S is applied
// and refuses "fast" before the walk reaches -h. "99999999999" is out of int range for from_chars.
// A folder passes the regular-file check but cannot be opened for writing.
const RefusedRow refused_rows[] = {
    {"SetWithTwoEquals",
     {"-z", "-s", "a=b=c"},
     "argument -s/--set: invalid key=value pair: 'a=b=c'"},
    {"SetWithoutEquals", {"-s", "novalue"}, "argument -s/--set: invalid key=value pair: 'novalue'"},
    {"SetEmptyAttached", {"--set="}, "invalid key=value pair: ''"},
    {"SpeedNotANumber", {"-S", "fast"}, "argument -S/--speed: invalid real number: 'fast'"},
    {"SpeedTrailingText", {"-S", "5mm"}, "invalid real number: '5mm'"},
    {"SpeedNotFinite", {"-S", "nan"}, "invalid real number: 'nan'"},
    {"SpeedMissing", {"-S"}, "argument -S/--speed: expected one argument"},
    {"ValueIsNextOption", {"-p", "-z"}, "argument -p/--path: expected one argument"},
    {"ValueIsSeparator", {"-b", "--", "{batch}"}, "argument -b/--batch: expected one argument"},
    {"GrblNotWhole", {"-gs", "5.5"}, "argument -gs/--grbl: invalid whole number: '5.5'"},
    {"GrblOutOfRange", {"-gs", "99999999999"}, "invalid whole number: '99999999999'"},
    {"AdjustEmpty", {"--adjust_y="}, "argument -gb/--adjust_y: invalid whole number: ''"},
    {"BatchMissing",
     {"-b", "/no/such/file"},
     "argument -b/--batch: can't open '/no/such/file': No such file or directory"},
    {"BatchIsFolder", {"-b", "{dir}"}, "can't open '{dir}': Is a directory"},
    {"InputMissing", {"{dir}/missing.svg"}, "argument input: can't open '{dir}/missing.svg'"},
    {"OutputFolderMissing",
     {"-o", "{dir}/no/such/out.svg"},
     "argument -o/--output: can't create '{dir}/no/such/out.svg': No such file or directory"},
    {"OutputIsFolder", {"-o", "{dir}"}, "can't open '{dir}' for writing: Is a directory"},
    {"OutputIsDevice", {"-o", "/dev/null"}, "can't write '/dev/null': it is not a regular file"},
    {"UnknownLong", {"-o", "{existing}", "--bogus"}, "unrecognized arguments: '--bogus'"},
    {"UnknownSingleDash", {"-q", "-z"}, "unrecognized arguments: '-q'"},
    {"SecondPositional", {"{in}", "extra"}, "unrecognized arguments: 'extra'"},
    {"AttachedValueAfterMultiLetter", {"-gs5000"}, "unrecognized arguments: '-gs5000'"},
    {"AmbiguousLong", {"--v"}, "ambiguous option: '--v' could match --version, --verbose"},
    {"AmbiguousLongWithValue", {"--adj=4"}, "could match --adjust_x, --adjust_y"},
    {"AmbiguousSingleDash", {"-g"}, "ambiguous option: '-g' could match -gs, -gy, -gx, -ga, -gb"},
    {"AmbiguousReportedFirst", {"-S", "fast", "--flip"}, "could match --flip_y, --flip_x"},
    {"MultiLetterNotCombinable", {"-zgy"}, "argument -z/--no_gui: ignored explicit argument 'gy'"},
    {"FlagWithValue", {"--auto=yes"}, "argument -a/--auto: ignored explicit argument 'yes'"},
    {"FlagWithEmptyValue", {"-a="}, "ignored explicit argument ''"},
    {"SeparatorEndsOptions", {"--", "-z"}, "argument input: can't open '-z'"},
    {"HelpAfterBadValue", {"-S", "fast", "-h"}, "invalid real number: 'fast'"},
    {"ControlCharactersEscaped", {"--bo\ngus\x01"}, "'--bo\\ngus\\x01'"},
};

// Named after each row, like the accepted rows.
INSTANTIATE_TEST_SUITE_P(Rows, RefusedCommandLine, ::testing::ValuesIn(refused_rows),
                         [](const auto& info) { return info.param.name; });

TEST_F(CommandLineFiles, InputAndBatchAreOpenForReading) {
    // Both files are opened during parsing, and their streams are returned still open and at their
    // first line.
    CommandLine line = parse_command_line(expand({"{in}", "-b", "{batch}"}));
    ASSERT_TRUE(line.input && line.batch);
    std::string first_line;
    std::getline(line.batch->stream, first_line);
    // The first line of the batch test data is "home".
    EXPECT_EQ(first_line, "home");
    std::getline(line.input->stream, first_line);
    EXPECT_EQ(first_line, "<svg/>");
}

// The output is written by a saver later, if at all: parsing must neither empty an existing
// file nor leave a new one behind, also when the run then ends with a usage error.
TEST_F(CommandLineFiles, OutputIsNeitherEmptiedNorCreated) {
    // The first call succeeds, and its later -o wins. The second call checks both outputs before
    // "-S fast" throws, so files checked earlier in a failing run must also stay untouched.
    parse_command_line(expand({"-o", "{existing}", "-o", "{dir}/new.svg"}));
    EXPECT_THROW(
        parse_command_line(expand({"-o", "{existing}", "-o", "{dir}/new2.svg", "-S", "fast"})),
        CommandLineError);
    EXPECT_EQ(read(dir_ / "existing.svg"), "precious");
    // Checking that a new output can be created leaves no file behind, whether the run succeeds or
    // fails.
    EXPECT_FALSE(fs::exists(dir_ / "new.svg"));
    EXPECT_FALSE(fs::exists(dir_ / "new2.svg"));
}

TEST(CommandLineHelp, ListsEveryOptionWithItsHelp) {
    const std::string help = help_text();
    // Help text starts at column 24. A name too long for that column ends its line, and the help
    // continues on the next line indented by 24 spaces. An optional value appears in brackets, as
    // with -s.
    const char* rows[] = {
        "  input                 input file\n",
        "  -h, --help            show this help message and exit\n",
        "  -V, --version         Vantrel version\n",
        "  -z, --no_gui          run without gui\n",
        "  -c, --console         start as console\n",
        "  -a, --auto            start running laser\n",
        "  -p PATH, --path PATH  add SVG Path command\n",
        "  -t TRANSFORM, --transform TRANSFORM\n                        adds SVG Transform "
        "command\n",
        "  -o OUTPUT, --output OUTPUT\n                        output file name\n",
        "  -v, --verbose         display verbose debugging\n",
        "  -m, --mock            uses mock usb device\n",
        "  -s [key=value], --set [key=value]\n                        set a device variable\n",
        "  -H, --home            prehome the device\n",
        "  -O, --origin          return back to 0,0 on finish\n",
        "  -b BATCH, --batch BATCH\n                        console batch file\n",
        "  -S SPEED, --speed SPEED\n                        set the speed of all operations\n",
        "  -x EXECUTE, --execute EXECUTE\n                        direct execute egv file\n",
        "  -gs GRBL, --grbl GRBL\n                        run grbl-emulator on given port.\n",
        "  -gy, --flip_y         grbl y-flip\n",
        "  -gx, --flip_x         grbl x-flip\n",
        "  -ga ADJUST_X, --adjust_x ADJUST_X\n                        adjust grbl home_x "
        "position\n",
        "  -gb ADJUST_Y, --adjust_y ADJUST_Y\n                        adjust grbl home_y "
        "position\n",
        "  -rs, --ruida          run ruida-emulator\n",
    };
    for (const char* row : rows)
        EXPECT_THAT(help, HasSubstr(row));
    // The full help begins with exactly the usage text.
    EXPECT_TRUE(help.starts_with(usage_text()));
}

TEST(CommandLineHelp, UsageNamesEveryOptionWithinEightyColumns) {
    const std::string usage = usage_text();
    EXPECT_TRUE(usage.starts_with("usage: Vantrel [-h] [-V] [-z]")) << usage;
    // Usage ends with the positional input, followed by the final newline.
    for (const char* part : {"[-s [key=value]]", "[-gs GRBL]", "[-rs]", "[input]\n"})
        EXPECT_THAT(usage, HasSubstr(part));
    std::size_t start = 0;
    // Every line up to the last newline is measured without its newline; the usage ends in a
    // newline, so no text is left unmeasured.
    for (auto end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLineHelp, UsageErrorWritesUsageAndReasonAndGivesTwo) {
    ::testing::internal::CaptureStderr();
    // The reason is passed in without the program name; report_usage_error adds the "Vantrel:
    // error: " prefix.
    int status = report_usage_error(CommandLineError("unrecognized arguments: '--bogus'"));
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(written, usage_text() + "Vantrel: error: unrecognized arguments: '--bogus'\n");
}

TEST(CommandLineVersion, IsProgramNameAndVersion) {
    EXPECT_EQ(version_line(), "Vantrel 3.0.0");
}

// Random argument lists built from option names, values and glue: every one is either read
// or refused with a CommandLineError whose reason is one line.
TEST_F(CommandLineFiles, RandomArgumentListsAreReadOrRefused) {
    // The pieces include an empty string, a blank, a newline, a lone dash, the separator, combined
    // and abbreviated names, and file placeholders. Gluing two pieces together makes new arguments
    // such as "-S5" or "--speed=5".
    const std::vector<std::string> pieces = {
        "-",    "--",    "-z",    "-zc", "-S",  "5",        "-5",   "=",       "a=b", "a=b=c",
        "-s",   "--set", "--s",   "-gs", "-g",  "-gy",      "--gr", "x",       "",    " ",
        "-h",   "-V",    "--ver", "-S5", "-zS", "--speed=", "-o",   "out.svg", "-b",  "{batch}",
        "{in}", "-p",    "M 0 0", "-rs", "-r",  "\n",       "-a=",
    };
    auto cwd = fs::current_path();
    // A relative output such as "out.svg" is then checked inside the scratch folder; the old
    // directory is restored afterwards.
    fs::current_path(dir_); // any output named here is checked inside the scratch folder
    // A fixed seed makes all 3000 rounds identical on every run, so a failure can be repeated.
    std::mt19937 random(20261215);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> arguments;
        // Zero to five arguments per round; in about one round of four, a piece gets a second
        // piece glued on.
        for (int count = random() % 6; count > 0; --count) {
            std::string piece = pieces[random() % pieces.size()];
            if (random() % 4 == 0)
                piece += pieces[random() % pieces.size()];
            arguments.push_back(piece);
        }
        // Any exception other than CommandLineError escapes the test body and fails the test.
        try {
            parse_command_line(expand(arguments));
        } catch (const CommandLineError& error) {
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
        }
    }
    fs::current_path(cwd);
    // After all rounds, no "out.svg" may remain, so every creation check removed the file it made.
    EXPECT_FALSE(fs::exists(dir_ / "out.svg"));
}

} // namespace
} // namespace vantrel::startup
