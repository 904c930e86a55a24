#pragma once
// The option table shared by the parser and the help text, so the two never disagree.
#include "startup/command_line.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::startup {

enum class OptionArity {
    None,     // a flag
    One,      // needs exactly one value
    Optional, // takes the next value when there is one (-s)
};

struct OptionSpec {
    std::string_view short_name; // "-S", "-gs"
    std::string_view long_name;  // "--speed"; empty for the positional
    OptionArity arity;
    std::string_view metavar; // the value's name in usage and help
    std::string_view help;
    // Stores the value (absent for a flag or a bare optional value) or throws
    // CommandLineError with the reason.
    void (*apply)(CommandLine& line, const OptionSpec& option,
                  std::optional<std::string_view> value);

    bool is_help() const { return short_name == "-h"; }
    // "-S/--speed", the way errors name an option.
    std::string display_name() const;
};

// Every option in the order help lists them, -h/--help first.
std::span<const OptionSpec> option_table();
// The positional argument (an optional input file).
const OptionSpec& input_argument();

// Throws CommandLineError "argument -S/--speed: <reason>".
[[noreturn]] void refuse(const OptionSpec& option, std::string_view reason);

// "'text'" with control characters escaped, so a reason stays on one line.
std::string quoted_text(std::string_view text);

} // namespace vantrel::startup
