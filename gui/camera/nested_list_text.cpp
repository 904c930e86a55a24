/*
 * Reads nested bracketed number lists by recursive descent over a string_view, and writes single
 * numbers in the form those lists use. Reader keeps one position into the text; value, list and
 * number each consume from it and leave it just past what they read, so a failure at any depth
 * returns nothing up the whole chain. document requires the outermost value to be a list with only
 * whitespace after it.
 */
#include "gui/camera/nested_list_text.h"

#include "kernel/base/textform.h"

#include <charconv>
#include <cmath>

namespace vantrel::gui {

namespace {

// The fisheye text nests three deep; a little room above that, and no more, so a hostile text
// cannot exhaust the stack.
constexpr int max_depth = 8;

class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}

    std::optional<NestedList> document() {
        auto list = value(0);
        skip_space();
        // A bare number such as "3.5" is a valid value but not a document; a position short of the
        // end means text follows, as in ") + 1".
        if (!list || pos_ != text_.size() || list->is_number())
            return std::nullopt;
        return list;
    }

private:
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    std::optional<NestedList> value(int depth) {
        skip_space();
        if (pos_ >= text_.size())
            return std::nullopt;
        const char open = text_[pos_];
        if (open == '[' || open == '(')
            return list(depth, open == '[' ? ']' : ')');
        return number();
    }

    std::optional<NestedList> list(int depth, char close) {
        // The outermost list is depth 0, so eight levels are read and a ninth bracket is refused
        // before it is entered.
        if (depth >= max_depth)
            return std::nullopt;
        ++pos_;
        std::vector<NestedList> items;
        skip_space();
        // An empty list such as "[]" is accepted here, before any item is required.
        if (pos_ < text_.size() && text_[pos_] == close) {
            ++pos_;
            return NestedList{std::move(items)};
        }
        while (true) {
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
            skip_space();
            if (pos_ >= text_.size())
                return std::nullopt;
            const char c = text_[pos_++];
            if (c == close)
                return NestedList{std::move(items)};
            if (c != ',')
                return std::nullopt;
            skip_space();
            // A trailing comma, as in "(1,)", closes the list too.
            if (pos_ < text_.size() && text_[pos_] == close) {
                ++pos_;
                return NestedList{std::move(items)};
            }
        }
    }

    std::optional<NestedList> number() {
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        // from_chars takes no leading '+'; the texts never write one, but a hand edit may.
        if (begin != end && *begin == '+')
            ++begin;
        double value = 0;
        auto [stop, ec] = std::from_chars(begin, end, value);
        // stop == begin catches a word or a lone '+' from which nothing was read; the inf and nan
        // spellings that from_chars accepts are refused by isfinite.
        if (ec != std::errc() || stop == begin || !std::isfinite(value))
            return std::nullopt;
        // The position moves only on success, and then past any skipped '+' as well.
        pos_ = static_cast<std::size_t>(stop - text_.data());
        return NestedList{value};
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

std::optional<NestedList> parse_nested_list(std::string_view text) {
    return Reader(text).document();
}

std::string list_number_text(double value) {
    // A point is added only where the digits have none: 600 becomes "600.0", 1e-05 becomes
    // "1.0e-05", and 1.5 stays as it is.
    std::string text = real_repr(value);
    if (text.find('.') != std::string::npos)
        return text;
    const auto exponent = text.find('e');
    if (exponent == std::string::npos)
        return text + ".0";
    return text.insert(exponent, ".0");
}

} // namespace vantrel::gui
