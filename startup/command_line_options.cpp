#include "startup/command_line_options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <fmt/format.h>
#include <system_error>
#include <unistd.h>

namespace vantrel::startup {
namespace {

using Value = std::optional<std::string_view>;

std::string error_text(int error_number) {
    return std::generic_category().message(error_number);
}

// Whole numbers as written by people: an optional sign and digits, nothing else.
std::optional<int> parse_whole_number(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return number;
}

// Real numbers in plain or exponent form; infinities and NaN are no usable option value.
std::optional<double> parse_real(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(number))
        return std::nullopt;
    return number;
}

OpenedFile open_for_reading(const OptionSpec& option, std::string_view name) {
    OpenedFile file{std::string(name), {}};
    std::error_code ignored;
    // A folder opens as a stream on Linux and only fails on the first read; refuse it here.
    if (std::filesystem::is_directory(std::filesystem::path(file.name), ignored))
        refuse(option, fmt::format("can't open {}: {}", quoted_text(name), error_text(EISDIR)));
    errno = 0;
    file.stream.open(file.name, std::ios::in);
    if (!file.stream.is_open()) {
        int error_number = errno != 0 ? errno : ENOENT;
        refuse(option,
               fmt::format("can't open {}: {}", quoted_text(name), error_text(error_number)));
    }
    return file;
}

// The output is written by a saver much later, if at all; emptying an existing file now would
// lose it whenever the run ends early. So only prove the file could be written: open an
// existing one without truncating, or create a new one and remove it again.
void check_creatable(const OptionSpec& option, const std::string& name) {
    // The saver replaces only regular files; say so now rather than after the whole run.
    struct stat info {};
    if (::stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        refuse(option, fmt::format("can't write {}: it is not a regular file", quoted_text(name)));
    // O_NONBLOCK so that a pipe without a reader fails instead of hanging the start.
    int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    int open_error = errno;
    if (open_error != ENOENT)
        refuse(option, fmt::format("can't open {} for writing: {}", quoted_text(name),
                                   error_text(open_error)));
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // EEXIST here means a link to a missing file (or a file that appeared meanwhile):
        // nothing of ours to remove, and the first answer is the one that explains it.
        int create_error = errno == EEXIST ? open_error : errno;
        refuse(option,
               fmt::format("can't create {}: {}", quoted_text(name), error_text(create_error)));
    }
    ::close(fd);
    ::unlink(name.c_str());
}

template <bool CommandLine::*member> void set_flag(CommandLine& line, const OptionSpec&, Value) {
    line.*member = true;
}

template <std::optional<std::string> CommandLine::*member>
void store_text(CommandLine& line, const OptionSpec&, Value value) {
    line.*member = std::string(*value);
}

template <std::optional<int> CommandLine::*member>
void store_whole_number(CommandLine& line, const OptionSpec& option, Value value) {
    auto number = parse_whole_number(*value);
    if (!number)
        refuse(option, fmt::format("invalid whole number: {}", quoted_text(*value)));
    line.*member = *number;
}

void store_speed(CommandLine& line, const OptionSpec& option, Value value) {
    auto number = parse_real(*value);
    if (!number)
        refuse(option, fmt::format("invalid real number: {}", quoted_text(*value)));
    line.speed = *number;
}

template <std::optional<OpenedFile> CommandLine::*member>
void store_read_file(CommandLine& line, const OptionSpec& option, Value value) {
    line.*member = open_for_reading(option, *value);
}

void store_output(CommandLine& line, const OptionSpec& option, Value value) {
    std::string name(*value);
    check_creatable(option, name);
    line.output = std::filesystem::path(name);
}

// "key=value" split at every "="; anything but exactly two parts is refused.
void append_setting(CommandLine& line, const OptionSpec& option, Value value) {
    if (!value)
        return; // a bare -s
    auto equals = value->find('=');
    if (equals == std::string_view::npos || value->find('=', equals + 1) != std::string_view::npos)
        refuse(option, fmt::format("invalid key=value pair: {} (needs exactly one \"=\")",
                                   quoted_text(*value)));
    line.set.push_back(
        {std::string(value->substr(0, equals)), std::string(value->substr(equals + 1))});
}

void request_help(CommandLine& line, const OptionSpec&, Value) {
    line.help = true;
}

using enum OptionArity;
using L = CommandLine;

const OptionSpec options[] = {
    {"-h", "--help", None, "", "show this help message and exit", request_help},
    {"-V", "--version", None, "", "Vantrel version", set_flag<&L::version>},
    {"-z", "--no_gui", None, "", "run without gui", set_flag<&L::no_gui>},
    {"-c", "--console", None, "", "start as console", set_flag<&L::console>},
    {"-a", "--auto", None, "", "start running laser", set_flag<&L::auto_run>},
    {"-p", "--path", One, "PATH", "add SVG Path command", store_text<&L::path>},
    {"-t", "--transform", One, "TRANSFORM", "adds SVG Transform command",
     store_text<&L::transform>},
    {"-o", "--output", One, "OUTPUT", "output file name", store_output},
    {"-v", "--verbose", None, "", "display verbose debugging", set_flag<&L::verbose>},
    {"-m", "--mock", None, "", "uses mock usb device", set_flag<&L::mock>},
    {"-s", "--set", Optional, "key=value", "set a device variable", append_setting},
    {"-H", "--home", None, "", "prehome the device", set_flag<&L::home>},
    {"-O", "--origin", None, "", "return back to 0,0 on finish", set_flag<&L::origin>},
    {"-b", "--batch", One, "BATCH", "console batch file", store_read_file<&L::batch>},
    {"-S", "--speed", One, "SPEED", "set the speed of all operations", store_speed},
    {"-x", "--execute", One, "EXECUTE", "direct execute egv file", store_text<&L::execute>},
    {"-gs", "--grbl", One, "GRBL", "run grbl-emulator on given port.",
     store_whole_number<&L::grbl>},
    {"-gy", "--flip_y", None, "", "grbl y-flip", set_flag<&L::flip_y>},
    {"-gx", "--flip_x", None, "", "grbl x-flip", set_flag<&L::flip_x>},
    {"-ga", "--adjust_x", One, "ADJUST_X", "adjust grbl home_x position",
     store_whole_number<&L::adjust_x>},
    {"-gb", "--adjust_y", One, "ADJUST_Y", "adjust grbl home_y position",
     store_whole_number<&L::adjust_y>},
    {"-rs", "--ruida", None, "", "run ruida-emulator", set_flag<&L::ruida>},
};

const OptionSpec input_spec{"", "", One, "input", "input file", store_read_file<&L::input>};

} // namespace

std::string OptionSpec::display_name() const {
    if (long_name.empty())
        return std::string(metavar);
    return fmt::format("{}/{}", short_name, long_name);
}

void refuse(const OptionSpec& option, std::string_view reason) {
    throw CommandLineError(fmt::format("argument {}: {}", option.display_name(), reason));
}

std::span<const OptionSpec> option_table() {
    return options;
}

const OptionSpec& input_argument() {
    return input_spec;
}

std::string quoted_text(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\' || c == '\'')
            out += fmt::format("\\{}", c);
        else if (byte < 0x20 || byte == 0x7f)
            out += fmt::format("\\x{:02x}", byte);
        else
            out += c;
    }
    out += "'";
    return out;
}

} // namespace vantrel::startup
