#pragma once
// The part of CSS that SVG documents from drawing programs use: declaration lists (the `style`
// attribute) and <style> sheets of rules whose selectors are a type, .class and #id, alone or
// compounded (path.st0), in comma groups. A selector with a combinator, an attribute test or a
// pseudo-class matches nothing; at-rules are skipped whole. A value marked "!important" keeps
// the mark as a flag, for the caller's cascade.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::svg {

struct Declaration {
    std::string name;  // lower case
    std::string value; // trimmed, without its "!important"
    bool important = false;
};

// "stroke:#000; fill : none" -> {stroke, #000}, {fill, none}; comments skipped, empty or
// nameless declarations dropped.
std::vector<Declaration> parse_declarations(std::string_view text);

class StyleSheet {
public:
    // Adds the rules of one sheet after those already held (later rules win ties).
    void add(std::string_view css);
    bool empty() const { return rules_.empty(); }
    std::size_t rule_count() const { return rules_.size(); }
    bool has_id_rules() const { return !by_id_.empty(); }

    // The declarations that apply to an element, in cascade order: ascending specificity
    // (#id over .class over type), then sheet order, so a caller applying them in turn leaves
    // the winning value in place. `classes` is the class attribute (names separated by
    // whitespace).
    std::vector<const Declaration*> matching(std::string_view tag, std::string_view id,
                                             std::string_view classes) const;

private:
    struct Selector {
        std::string type; // empty: any
        std::string id;   // empty: any
        std::vector<std::string> classes;
        int specificity = 0;
    };
    struct Rule {
        Selector selector;
        std::size_t declarations_begin = 0, declarations_end = 0;
        std::size_t order = 0;
    };
    void add_rule(Selector selector, std::size_t begin, std::size_t end);

    std::vector<Declaration> declarations_;
    std::vector<Rule> rules_;
    // Rules by the most selective key of their selector: id, else the first class, else type.
    std::unordered_map<std::string, std::vector<std::size_t>> by_id_, by_class_, by_type_;
    std::vector<std::size_t> universal_;
};

} // namespace vantrel::svg
