/*
 * Parses CSS declaration lists and simple rule sheets. add strips comments and walks the rules,
 * skipping comment markers and at-rules. It appends each block's declarations to one shared
 * vector, and each valid selector in the comma group becomes a rule that points at that range.
 * add_rule files each rule under one index key. matching gathers candidates from those indexes,
 * tests each selector in full, and orders the survivors by specificity, with ties in sheet order.
 * It returns pointers into the declaration vector, which a later add may reallocate.
 */
#include "platform/svg/style_sheet.h"

#include "platform/geom/ascii_case.h"
#include "platform/svg/attribute_text.h"

#include <algorithm>

namespace vantrel::svg {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool is_ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

std::string without_comments(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    std::size_t pos = 0;
    while (pos < css.size()) {
        const auto start = css.find("/*", pos);
        if (start == std::string_view::npos) {
            out.append(css, pos);
            break;
        }
        out.append(css, pos, start - pos);
        const auto end = css.find("*/", start + 2);
        if (end == std::string_view::npos)
            break;
        out += ' ';
        pos = end + 2;
    }
    return out;
}

// Takes a trailing "!important" off the value; true when there was one.
bool take_important(std::string_view& value) {
    // rfind takes the last '!', so "red ! IMPORTANT" also counts after trimming and lowering. A
    // '!' followed by anything else leaves the value as it was.
    const auto bang = value.rfind('!');
    if (bang != std::string_view::npos &&
        geom::ascii_lower(trim(value.substr(bang + 1))) == "important") {
        value = trim(value.substr(0, bang));
        return true;
    }
    return false;
}

// A value its property cannot take drops the whole declaration, as in CSS, so what the
// cascade had without it (the attribute, the inherited value) stays. Only the paints and the
// colour are checked: a bad one would otherwise take a shape's stroke away without a word.
bool value_parses(std::string_view name, std::string_view value) {
    if (value == "inherit" || value == "initial" || value == "unset")
        return true;
    if (name == "fill" || name == "stroke")
        return detail::parse_paint(value, geom::Color::none()).has_value();
    if (name == "color")
        return geom::Color::parse(value, geom::Color::none()).has_value();
    return true;
}

void append_declarations(std::string_view text, std::vector<Declaration>& out) {
    std::size_t start = 0;
    char quote = 0;
    int depth = 0; // ';' inside url(data:...;base64,...) does not end a declaration
    // Running one index past the end with a made-up ';' flushes a final declaration that has no
    // semicolon of its own.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ';';
        // Inside quotes every character is skipped until the matching quote, ';' and parentheses
        // included.
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (c == ';' && (depth == 0 || i == text.size())) {
            const auto item = text.substr(start, i - start);
            start = i + 1;
            depth = 0;
            const auto colon = item.find(':');
            if (colon == std::string_view::npos)
                continue;
            const auto name = trim(item.substr(0, colon));
            auto value = trim(item.substr(colon + 1));
            // The mark is taken off before the emptiness check, so "fill: !important" is dropped
            // as having no value.
            const bool important = take_important(value);
            if (name.empty() || value.empty())
                continue;
            std::string property = geom::ascii_lower(name);
            if (!value_parses(property, value))
                continue;
            out.push_back({std::move(property), std::string(value), important});
        }
    }
}

} // namespace

std::vector<Declaration> parse_declarations(std::string_view text) {
    std::vector<Declaration> out;
    // Stripping comments copies the text, so it is done only when a comment opener appears.
    if (text.find("/*") != std::string_view::npos) {
        append_declarations(without_comments(text), out);
    } else {
        append_declarations(text, out);
    }
    return out;
}

void StyleSheet::add(std::string_view css_text) {
    const std::string css = without_comments(css_text);
    const std::string_view s(css);
    std::size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && is_space(s[pos]))
            ++pos;
        if (pos >= s.size())
            break;
        // HTML comment markers around a sheet are stepped over as tokens, so the rules between
        // them stay live.
        if (s.substr(pos).starts_with("<!--")) {
            pos += 4;
            continue;
        }
        if (s.substr(pos).starts_with("-->")) {
            pos += 3;
            continue;
        }
        // For "@media print{.c{...}}" the depth goes 1, 2, back to 1 at the inner '}' and to 0 at
        // the outer one, where the loop stops. The ++pos that follows steps past that ';' or '}'.
        if (s[pos] == '@') {
            // An at-rule ends at its ';' or with its block, nested blocks included.
            int depth = 0;
            for (; pos < s.size(); ++pos) {
                if (s[pos] == ';' && depth == 0)
                    break;
                if (s[pos] == '{')
                    ++depth;
                if (s[pos] == '}' && --depth <= 0)
                    break;
            }
            ++pos;
            continue;
        }
        // Text with no '{' after it cannot be a rule and is dropped.
        const auto open = s.find('{', pos);
        if (open == std::string_view::npos)
            break;
        // The block ends at the first '}', so nested braces are not tracked here. An unclosed
        // block runs to the end of the sheet.
        const auto close = s.find('}', open + 1);
        const auto block_end = close == std::string_view::npos ? s.size() : close;
        const auto selectors = s.substr(pos, open - pos);
        // The declarations are appended once, and every selector in the comma group shares them
        // through the [begin, end) range.
        const std::size_t begin = declarations_.size();
        append_declarations(s.substr(open + 1, block_end - open - 1), declarations_);
        const std::size_t end = declarations_.size();
        pos = block_end + 1;
        // A block with no surviving declarations adds no rules.
        if (begin == end)
            continue;

        std::size_t sel_start = 0;
        // Running to selectors.size() treats the end as a final comma, so the last selector of the
        // group is handled too.
        for (std::size_t i = 0; i <= selectors.size(); ++i) {
            if (i < selectors.size() && selectors[i] != ',')
                continue;
            const auto text = trim(selectors.substr(sel_start, i - sel_start));
            sel_start = i + 1;
            Selector selector;
            std::size_t p = 0;
            bool valid = !text.empty();
            // The type part is a leading '*' or a run of identifier characters. The type scores 1,
            // each class 100 and the id 10000, so "path.c" scores 101.
            if (p < text.size() && text[p] == '*') {
                ++p;
            } else {
                while (p < text.size() && is_ident_char(text[p]))
                    selector.type += text[p++];
                if (!selector.type.empty())
                    selector.specificity += 1;
            }
            // Every further part must be '.' or '#' followed by a name. Any other character, such
            // as a space, '>' or ':', invalidates only this selector and not the rest of the
            // group.
            while (valid && p < text.size()) {
                const char kind = text[p++];
                std::string name;
                while (p < text.size() && is_ident_char(text[p]))
                    name += text[p++];
                if (name.empty() || (kind != '.' && kind != '#')) {
                    valid = false;
                } else if (kind == '.') {
                    selector.classes.push_back(std::move(name));
                    selector.specificity += 100;
                } else {
                    // Two different ids can never both match, so "#a#b" is dropped. "#a#a" is kept
                    // and scores 20000.
                    if (!selector.id.empty() && selector.id != name)
                        valid = false;
                    selector.id = std::move(name);
                    selector.specificity += 10000;
                }
            }
            if (valid)
                add_rule(std::move(selector), begin, end);
        }
    }
}

// Each rule is filed under exactly one key, its most selective one. matching must therefore gather
// from every index an element could hit and then test the whole selector.
void StyleSheet::add_rule(Selector selector, std::size_t begin, std::size_t end) {
    const std::size_t index = rules_.size();
    if (!selector.id.empty()) {
        by_id_[selector.id].push_back(index);
    } else if (!selector.classes.empty()) {
        by_class_[selector.classes.front()].push_back(index);
    } else if (!selector.type.empty()) {
        by_type_[selector.type].push_back(index);
    } else {
        universal_.push_back(index);
    }
    // order is the rule's index, which is also its position in sheet order.
    rules_.push_back({std::move(selector), begin, end, index});
}

std::vector<const Declaration*> StyleSheet::matching(std::string_view tag, std::string_view id,
                                                     std::string_view classes) const {
    std::vector<const Declaration*> out;
    if (rules_.empty())
        return out;

    // The class attribute is split on any whitespace run, so "st0  st1\tst2" gives three names,
    // and each is compared as a whole name.
    std::vector<std::string_view> class_list;
    for (std::size_t p = 0; p < classes.size();) {
        while (p < classes.size() && is_space(classes[p]))
            ++p;
        const std::size_t start = p;
        while (p < classes.size() && !is_space(classes[p]))
            ++p;
        if (p > start)
            class_list.push_back(classes.substr(start, p - start));
    }
    const auto has_class = [&](const std::string& c) {
        return std::find(class_list.begin(), class_list.end(), c) != class_list.end();
    };
    const auto matches = [&](const Selector& sel) {
        if (!sel.type.empty() && sel.type != tag)
            return false;
        if (!sel.id.empty() && sel.id != id)
            return false;
        return std::all_of(sel.classes.begin(), sel.classes.end(), has_class);
    };

    std::vector<std::size_t> candidates;
    const auto gather = [&](const std::unordered_map<std::string, std::vector<std::size_t>>& index,
                            std::string_view key) {
        if (key.empty())
            return;
        if (auto it = index.find(std::string(key)); it != index.end()) {
            candidates.insert(candidates.end(), it->second.begin(), it->second.end());
        }
    };
    // A rule sits in only one index, but a repeated class such as "c c" gathers it twice, hence
    // the unique that follows.
    gather(by_id_, id);
    for (auto c : class_list)
        gather(by_class_, c);
    gather(by_type_, tag);
    candidates.insert(candidates.end(), universal_.begin(), universal_.end());

    // Sorting by index first puts the candidates in sheet order. The stable_sort by specificity
    // then keeps that order among ties, so the later rule comes last and wins when the
    // declarations are applied in turn.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::erase_if(candidates, [&](std::size_t i) { return !matches(rules_[i].selector); });
    std::stable_sort(candidates.begin(), candidates.end(), [&](std::size_t a, std::size_t b) {
        return rules_[a].selector.specificity < rules_[b].selector.specificity;
    });
    // Declarations come out rule by rule in that order, and within a rule in source order.
    for (std::size_t i : candidates) {
        for (std::size_t d = rules_[i].declarations_begin; d < rules_[i].declarations_end; ++d) {
            out.push_back(&declarations_[d]);
        }
    }
    return out;
}

} // namespace vantrel::svg
