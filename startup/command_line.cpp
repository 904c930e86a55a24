/*
 * Reads the argument list in two passes. classify_all first labels every argument as a value, an
 * option, an unknown or the separator. Parser then walks those labels, and each option's table
 * entry stores its value into a CommandLine. An exact name is tried before a name=value split, and
 * both come before prefix or combined matching. Several candidates throw right away, before any
 * option is applied. Unknown options and extra positionals are collected and reported together
 * once the walk ends, unless help was reached. Tokens share their indexes with the arguments, so
 * take_option can look at the next argument as a value.
 */
#include "startup/command_line.h"

#include "startup/command_line_options.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace vantrel::startup {
namespace {

// What one argument is, decided for all arguments before any is acted on, so an ambiguous
// option is reported whatever comes before it.
struct Token {
    enum class Kind {
        Positional, // a value: the input file, or the value of the option before it
        Option,
        Unknown,   // looks like an option but names none
        Separator, // the first "--": everything after it is a value
    };
    // Positional is the default, so a value-initialized Token, which classify returns for every
    // value, means "a value".
    Kind kind = Kind::Positional;
    // Set only for Option tokens; it points into the option table.
    const OptionSpec* option = nullptr;
    std::string_view option_string;                 // the name that matched: "-S", "--speed"
    std::optional<std::string_view> explicit_value; // "5" of "-S5", "--speed=5"
};

using Kind = Token::Kind;

Token token_of(Kind kind) {
    Token token;
    token.kind = kind;
    return token;
}

// Linear scan in table order; either the short or the long name matches, and the first hit wins.
const OptionSpec* find_exact(std::string_view name) {
    for (const auto& option : option_table())
        if (option.short_name == name || option.long_name == name)
            return &option;
    return nullptr;
}

// An absent explicit value differs from an empty one: "--set=" carries "", while "--set" carries
// nothing.
Token option_token(const OptionSpec& option, std::string_view name,
                   std::optional<std::string_view> explicit_value = std::nullopt) {
    return {Kind::Option, &option, name, explicit_value};
}

// "-5", "-1.5", "-.5": with no option named like a number these are values, so negative
// numbers can follow -ga and -gb.
bool looks_like_negative_number(std::string_view text) {
    // Needs a dash and at least one more character. "-.5" passes because the empty whole part
    // counts as all digits. "-5." fails on its empty fraction, and "-1.2.3" fails because its
    // fraction holds a dot.
    if (text.size() < 2 || text[0] != '-')
        return false;
    auto digits = text.substr(1);
    auto dot = digits.find('.');
    auto all_digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (dot == std::string_view::npos)
        return all_digits(digits);
    auto fraction = digits.substr(dot + 1);
    return !fraction.empty() && all_digits(digits.substr(0, dot)) && all_digits(fraction);
}

// The options an abbreviated or combined argument may stand for.
std::vector<Token> candidates(std::string_view argument) {
    std::vector<Token> found;
    auto each_name = [](auto&& visit) {
        for (const auto& option : option_table()) {
            visit(option, option.short_name);
            visit(option, option.long_name);
        }
    };
    // After "--", only long names can start with the prefix, and the text after the first "=" goes
    // to every match as its value.
    if (argument.starts_with("--")) {
        std::string_view prefix = argument;
        std::optional<std::string_view> explicit_value;
        if (auto equals = argument.find('='); equals != std::string_view::npos) {
            prefix = argument.substr(0, equals);
            explicit_value = argument.substr(equals + 1);
        }
        each_name([&](const OptionSpec& option, std::string_view name) {
            if (name.starts_with(prefix))
                found.push_back(option_token(option, name, explicit_value));
        });
    } else {
        // "-zc" is "-z" with "c" attached; "-r" abbreviates "-rs".
        auto single_letter = argument.substr(0, 2);
        // A short name equal to the first two characters takes the rest as attached text. "-S5"
        // gives -S with "5", and "-gs5000" matches nothing because "-g" is no option.
        each_name([&](const OptionSpec& option, std::string_view name) {
            if (name == single_letter)
                found.push_back(option_token(option, name, argument.substr(2)));
            else if (name.starts_with(argument))
                found.push_back(option_token(option, name));
        });
    }
    return found;
}

Token classify(std::string_view argument) {
    // Empty text and anything not starting with a dash is a value.
    if (argument.empty() || argument[0] != '-')
        return {};
    // An exact name wins, so "-gs" is the grbl option and never "-g" with "s" attached.
    if (const OptionSpec* option = find_exact(argument))
        return option_token(*option, argument);
    if (argument.size() == 1)
        return {}; // "-" names a file
    // An exact name before "=" takes the rest as its value: "-ga=-1" is adjust_x with "-1".
    if (auto equals = argument.find('='); equals != std::string_view::npos)
        if (const OptionSpec* option = find_exact(argument.substr(0, equals)))
            return option_token(*option, argument.substr(0, equals), argument.substr(equals + 1));
    auto found = candidates(argument);
    // Thrown during classify_all, before any option is applied. "--v" matches both --version and
    // --verbose and is reported at once.
    if (found.size() > 1) {
        std::string names;
        for (const auto& token : found)
            names += fmt::format("{}{}", names.empty() ? "" : ", ", token.option_string);
        throw CommandLineError(
            fmt::format("ambiguous option: {} could match {}", quoted_text(argument), names));
    }
    if (found.size() == 1)
        return found.front();
    // An unmatched dash argument stays a value if it reads as a negative number or holds a blank,
    // like "-5 0 L1,1" after -p. Anything else is Unknown.
    if (looks_like_negative_number(argument) || argument.find(' ') != std::string_view::npos)
        return {};
    return token_of(Kind::Unknown);
}

// One token per argument, in the same order, so an index into tokens is also an index into
// arguments.
std::vector<Token> classify_all(std::span<const std::string> arguments) {
    std::vector<Token> tokens;
    bool after_separator = false;
    for (const auto& argument : arguments) {
        // Everything after the first "--" is a value, including a later "--".
        if (after_separator) {
            tokens.push_back({});
        } else if (argument == "--") {
            after_separator = true;
            // The separator keeps its own token so indexes stay aligned, and is_value refuses it,
            // so "-b -- file" lacks its value.
            tokens.push_back(token_of(Kind::Separator));
        } else {
            tokens.push_back(classify(argument));
        }
    }
    return tokens;
}

// One option to apply with its value, gathered before any is applied.
struct Step {
    const OptionSpec* option;
    std::optional<std::string_view> value;
};

class Parser {
public:
    explicit Parser(std::span<const std::string> arguments)
        : arguments_(arguments)
        , tokens_(classify_all(arguments)) {}

    CommandLine run() {
        std::size_t index = 0;
        // The loop stops as soon as an applied option sets help, so later arguments are neither
        // applied nor judged.
        while (index < tokens_.size() && !line_.help) {
            const Token& token = tokens_[index];
            switch (token.kind) {
            // The separator itself is skipped; its effect was already set during classification.
            case Kind::Separator:
                ++index;
                break;
            case Kind::Positional:
                take_positional(arguments_[index]);
                ++index;
                break;
            case Kind::Unknown:
                // Unknowns are kept until the end, so a later -h can still win over them.
                unrecognized_.push_back(arguments_[index]);
                ++index;
                break;
            case Kind::Option:
                // take_option returns the index past any value it took from the next argument.
                index = take_option(index);
                break;
            }
        }
        // Help ends the run before anything else is judged.
        if (!line_.help && !unrecognized_.empty()) {
            std::string list;
            for (auto argument : unrecognized_)
                list += fmt::format("{}{}", list.empty() ? "" : " ", quoted_text(argument));
            throw CommandLineError(fmt::format("unrecognized arguments: {}", list));
        }
        // The line is moved out; run is meant to be called once.
        return std::move(line_);
    }

private:
    // Only the first value becomes the input; later ones are reported as unrecognized. Its spec
    // opens the file right away, so a missing file throws here.
    void take_positional(std::string_view argument) {
        if (input_taken_) {
            unrecognized_.push_back(argument);
            return;
        }
        input_taken_ = true;
        input_argument().apply(line_, input_argument(), argument);
    }

    // Past the end, as when an option comes last, counts as no value.
    bool is_value(std::size_t index) const {
        return index < tokens_.size() && tokens_[index].kind == Kind::Positional;
    }

    // Works out the whole chain of one argument ("-zcS5" is -z, -c, -S 5) before applying
    // any of it, so a bad tail leaves nothing half done. Returns the next index.
    std::size_t take_option(std::size_t index) {
        const Token& token = tokens_[index];
        const OptionSpec* option = token.option;
        std::string_view name = token.option_string;
        std::optional<std::string_view> attached = token.explicit_value;
        std::vector<Step> steps;
        // Moves past the option's own argument and moves again only when a separate value is
        // taken.
        std::size_t next = index + 1;
        while (true) {
            // With nothing attached, a flag takes no value, a value option takes the next argument
            // if it is a value, and -s stays bare otherwise, as in "-s -z".
            if (!attached) {
                if (option->arity == OptionArity::None) {
                    steps.push_back({option, std::nullopt});
                } else if (is_value(next)) {
                    steps.push_back({option, arguments_[next]});
                    ++next;
                } else if (option->arity == OptionArity::Optional) {
                    steps.push_back({option, std::nullopt});
                } else {
                    refuse(*option, "expected one argument");
                }
                break;
            }
            // A value option takes the whole remaining text, even when empty: "--set=" hands "" on
            // to be refused.
            if (option->arity != OptionArity::None) {
                steps.push_back({option, attached});
                break;
            }
            // A flag with letters attached: the next letter is the next single-letter option.
            bool single_dash = name.size() >= 2 && name[1] != '-';
            const OptionSpec* following = nullptr;
            if (single_dash && !attached->empty())
                following = find_exact(std::string{'-', attached->front()});
            if (!following)
                refuse(*option,
                       fmt::format("ignored explicit argument {}", quoted_text(*attached)));
            steps.push_back({option, std::nullopt});
            option = following;
            name = following->short_name;
            // Trace "-zvS5": -z leaves "vS5", -v leaves "S5", and -S takes "5". The last letter
            // leaves nothing attached, so "-zS 2.5" lets -S take the next argument.
            attached = attached->size() > 1 ? std::optional(attached->substr(1)) : std::nullopt;
        }
        for (const auto& step : steps) {
            step.option->apply(line_, *step.option, step.value);
            // Steps after help are skipped, so "-zh" sets no_gui and help only.
            if (line_.help)
                break;
        }
        return next;
    }

    // The string_views in steps and unrecognized_ point into these caller-owned strings, which
    // must outlive the Parser.
    std::span<const std::string> arguments_;
    std::vector<Token> tokens_;
    CommandLine line_;
    bool input_taken_ = false;
    std::vector<std::string_view> unrecognized_;
};

} // namespace

CommandLine parse_command_line(std::span<const std::string> arguments) {
    return Parser(arguments).run();
}

// argv[0] is skipped, and the rest are copied into strings that stay alive for the whole parse.
CommandLine parse_command_line(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return parse_command_line(arguments);
}

} // namespace vantrel::startup
