/*
 * Maps command words to handlers and lists them in order. CommandContext's length and scale
 * readers pass the context's out on to the Console, so an answer about how a word was read joins
 * the same stream as the command's own lines.
 */
#include "console/command_table.h"

#include "console/console.h"
#include "console/parsers.h"

#include <algorithm>

namespace vantrel::console {

void CommandTable::add(std::string name, Handler handler) {
    // A family that registers a word already in the table replaces the handler that was there.
    handlers_.insert_or_assign(std::move(name), std::move(handler));
}

const Handler* CommandTable::find(std::string_view name) const {
    // The transparent Hash and std::equal_to<> let a string_view be looked up without building a
    // std::string.
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> names;
    names.reserve(handlers_.size());
    for (const auto& [name, handler] : handlers_)
        names.push_back(name);
    // Sorted because the unordered map's order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

double CommandContext::length_x(std::string_view word) const {
    return console.length_x(word, out);
}
double CommandContext::length_y(std::string_view word) const {
    return console.length_y(word, out);
}
double CommandContext::length(std::string_view word, double relative_length) const {
    return console.length(word, relative_length, out);
}

std::optional<double> CommandContext::scale(std::string_view word) const {
    auto reading = read_scale(word);
    if (!reading)
        return std::nullopt;
    // Only a word that was not plain is answered with how it was read.
    if (!reading->plain)
        out(read_as_answer(word, *reading));
    return reading->value;
}

// No words give an empty string.
std::string join_words(Arguments words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += words[i];
    }
    return out;
}

} // namespace vantrel::console
