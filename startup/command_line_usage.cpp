// Usage, help and error texts, laid out from the option table.
#include "kernel/base/output.h"
#include "startup/command_line.h"
#include "startup/command_line_options.h"

#include <fmt/format.h>

namespace vantrel::startup {
namespace {

constexpr std::size_t line_width = 80;
// Help texts start in this column; a longer option name puts its help on the next line.
constexpr std::size_t help_column = 24;

// "-S SPEED", "-s [key=value]", "-V"
std::string with_value(std::string_view name, const OptionSpec& option) {
    switch (option.arity) {
    case OptionArity::None:
        return std::string(name);
    case OptionArity::One:
        return fmt::format("{} {}", name, option.metavar);
    case OptionArity::Optional:
        return fmt::format("{} [{}]", name, option.metavar);
    }
    return std::string(name);
}

// Lays the words out after the first line's prefix, continuing lines under the first word.
void wrap_words(std::string& out, std::size_t& column, std::size_t indent,
                const std::vector<std::string>& words) {
    for (const auto& word : words) {
        if (column > indent && column + 1 + word.size() > line_width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
}

void append_help_row(std::string& out, const std::string& invocation, std::string_view help) {
    constexpr std::size_t indent = 2;
    out.append(indent, ' ');
    out += invocation;
    if (indent + invocation.size() + 2 <= help_column) {
        out.append(help_column - indent - invocation.size(), ' ');
    } else {
        out += '\n';
        out.append(help_column, ' ');
    }
    out += help;
    out += '\n';
}

} // namespace

std::string usage_text() {
    std::vector<std::string> words;
    for (const auto& option : option_table())
        words.push_back(fmt::format("[{}]", with_value(option.short_name, option)));
    std::string out = fmt::format("usage: {} ", program_name);
    std::size_t indent = out.size();
    std::size_t column = indent;
    wrap_words(out, column, indent, words);
    // The positional starts its own line once the options needed more than one.
    std::string positional = fmt::format("[{}]", input_argument().metavar);
    if (out.find('\n') != std::string::npos) {
        out += '\n';
        out.append(indent, ' ');
        column = indent;
    }
    wrap_words(out, column, indent, {positional});
    out += '\n';
    return out;
}

std::string help_text() {
    std::string out = usage_text();
    out += "\npositional arguments:\n";
    append_help_row(out, std::string(input_argument().metavar), input_argument().help);
    out += "\noptions:\n";
    for (const auto& option : option_table()) {
        auto invocation = fmt::format("{}, {}", with_value(option.short_name, option),
                                      with_value(option.long_name, option));
        append_help_row(out, invocation, option.help);
    }
    return out;
}

std::string version_line() {
    return fmt::format("{} {}", program_name, program_version);
}

int report_usage_error(const CommandLineError& error) {
    std::string usage = usage_text();
    usage.pop_back(); // print_error_line ends the line itself
    print_error_line(usage);
    print_error_line(fmt::format("{}: error: {}", program_name, error.what()));
    return 2;
}

} // namespace vantrel::startup
