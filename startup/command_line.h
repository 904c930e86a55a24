#pragma once
// The program's command line: what the options say, read once at start-up. Several options have
// multi-letter names behind a single dash (-gs, -rs); an exact name always wins, then single
// letters combine (-zc), values attach (-S5, --speed=5) and a long name may be shortened to
// any unique prefix (--vers).
//
// File arguments are checked while parsing, so a bad one ends the run before anything starts:
// the input and batch files are opened for reading and kept open here; the output file is only
// checked for being creatable and is neither emptied nor left behind, because the save that
// writes it comes much later and may never happen (--version, a later usage error, no saver).
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::startup {

// The program's version text, shown by --version as "Vantrel 3.0.0".
inline constexpr std::string_view program_version = "3.0.0";
// The program name shown in the usage and error texts.
inline constexpr std::string_view program_name = "Vantrel";

// A file named on the command line and opened for reading while parsing.
struct OpenedFile {
    std::string name; // exactly as written on the command line
    std::ifstream stream;
};

// One `-s key=value`, split at its single "=" (the value may be empty).
struct SettingAssignment {
    std::string key;
    std::string value;

    bool operator==(const SettingAssignment&) const = default;
};

struct CommandLine {
    // Parsing stopped at -h/--help: the help text is to be shown and nothing else done. The
    // other fields then hold only what came before it.
    bool help = false;

    std::optional<OpenedFile> input;
    bool version = false;
    bool no_gui = false;
    bool console = false;
    bool auto_run = false; // --auto
    std::optional<std::string> path;
    std::optional<std::string> transform;
    std::optional<std::filesystem::path> output; // as written; checked creatable, not opened
    bool verbose = false;
    bool mock = false;
    std::vector<SettingAssignment> set; // command-line order; a bare -s adds nothing
    bool home = false;
    bool origin = false;
    std::optional<OpenedFile> batch;
    std::optional<double> speed;
    std::optional<std::string> execute;
    std::optional<int> grbl;
    bool flip_y = false;
    bool flip_x = false;
    std::optional<int> adjust_x;
    std::optional<int> adjust_y;
    bool ruida = false;
};

// A command line that cannot be accepted: an unknown or ambiguous option, a missing or bad
// value, a file that cannot be opened. what() is the one-line reason, without program name.
class CommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws CommandLineError.
CommandLine parse_command_line(std::span<const std::string> arguments);
// Same for main()'s argv (argv[0] is the program and is skipped).
CommandLine parse_command_line(int argc, const char* const* argv);

// "usage: Vantrel [-h] ..." wrapped over several lines, ending with a newline.
std::string usage_text();
// The usage followed by every option with its help text, ending with a newline.
std::string help_text();
// "Vantrel 3.0.0"
std::string version_line();

// Writes the usage and "Vantrel: error: <reason>" to standard error; returns the exit
// status for a usage error (2).
int report_usage_error(const CommandLineError& error);

} // namespace vantrel::startup
