#pragma once
// Nested lists of numbers written as text, such as "[[1.0, 2.0], (3.0, 4.0)]": the form the
// camera's stored calibration and corners take. Square brackets and parentheses are alike.
// The text is only ever parsed as numbers and brackets, never evaluated.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel::gui {

struct NestedList {
    // A number, or a list of further items.
    std::variant<double, std::vector<NestedList>> item;

    bool is_number() const { return std::holds_alternative<double>(item); }
    double number() const { return std::get<double>(item); }
    const std::vector<NestedList>& items() const { return std::get<std::vector<NestedList>>(item); }
};

// The list the text holds, or nothing when it is anything else: a word, an unclosed or mismatched
// bracket, a number that is not finite, text after the list, or lists nested deeper than a
// calibration ever needs.
std::optional<NestedList> parse_nested_list(std::string_view text);

// A number as these texts write it: the shortest digits that read back exactly, always with a
// decimal point ("600.0", "1.5e-05").
std::string list_number_text(double value);

} // namespace vantrel::gui
