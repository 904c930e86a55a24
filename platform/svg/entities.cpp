#include "platform/svg/entities.h"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <optional>

namespace vantrel::svg {
namespace {

constexpr std::size_t max_entity_name_length = 256;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool is_name_char(char c) {
    return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

struct Entity {
    bool external = false;
    std::string value;
};

// A cursor over the DOCTYPE; every step stops at the end of the text.
class Scanner {
public:
    explicit Scanner(std::string_view text, std::size_t pos = 0)
        : text_(text)
        , pos_(pos) {}

    bool at_end() const { return pos_ >= text_.size(); }
    std::size_t pos() const { return pos_; }
    bool starts_with(std::string_view s) const { return text_.substr(pos_).starts_with(s); }
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    void advance(std::size_t n = 1) { pos_ = std::min(text_.size(), pos_ + n); }
    void skip_space() {
        while (!at_end() && is_space(text_[pos_]))
            ++pos_;
    }
    // Moves past the next occurrence of s (to the end when there is none).
    void skip_past(std::string_view s) {
        const auto at = text_.find(s, pos_);
        pos_ = at == std::string_view::npos ? text_.size() : at + s.size();
    }
    std::string_view name() {
        const std::size_t start = pos_;
        if (!at_end() && is_name_start(text_[pos_])) {
            while (!at_end() && is_name_char(text_[pos_]))
                ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }
    // A quoted literal; nothing (and no move) when no quote stands here or it is not closed.
    std::optional<std::string_view> quoted() {
        const char q = peek();
        if (q != '"' && q != '\'')
            return std::nullopt;
        const auto close = text_.find(q, pos_ + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        auto value = text_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return value;
    }
    // Moves past the '>' that ends the current declaration, quoted text skipped.
    void skip_declaration() {
        while (!at_end() && peek() != '>') {
            if (!quoted())
                advance();
        }
        advance();
    }

private:
    std::string_view text_;
    std::size_t pos_;
};

// Reads <!ENTITY ...> at the scanner (just past "<!ENTITY") into entities.
void read_entity_declaration(Scanner& s, std::map<std::string, Entity, std::less<>>& entities) {
    s.skip_space();
    bool parameter = false;
    if (s.peek() == '%') {
        parameter = true;
        s.advance();
        s.skip_space();
    }
    const std::string name(s.name());
    s.skip_space();
    Entity entity;
    if (auto literal = s.quoted()) {
        entity.value = *literal;
    } else {
        entity.external = true; // SYSTEM or PUBLIC: never fetched
    }
    s.skip_declaration();
    // The first declaration of a name binds; parameter entities serve only the DTD itself.
    if (!parameter && !name.empty() && !entities.contains(name)) {
        entities.emplace(name, std::move(entity));
    }
}

// Finds the DOCTYPE, reads its internal subset and returns the offset just past it (0 when
// the document has none).
std::size_t read_doctype(std::string_view text,
                         std::map<std::string, Entity, std::less<>>& entities) {
    Scanner s(text);
    if (s.starts_with("\xEF\xBB\xBF"))
        s.advance(3);
    for (;;) {
        s.skip_space();
        if (s.starts_with("<?")) {
            s.skip_past("?>");
        } else if (s.starts_with("<!--")) {
            s.skip_past("-->");
        } else {
            break;
        }
    }
    if (!s.starts_with("<!DOCTYPE"))
        return 0;
    s.advance(9);
    while (!s.at_end() && s.peek() != '[' && s.peek() != '>') {
        if (!s.quoted())
            s.advance();
    }
    if (s.peek() == '[') {
        s.advance();
        while (!s.at_end()) {
            s.skip_space();
            if (s.peek() == ']') {
                s.advance();
                break;
            }
            if (s.starts_with("<!--")) {
                s.skip_past("-->");
            } else if (s.starts_with("<?")) {
                s.skip_past("?>");
            } else if (s.starts_with("<!ENTITY")) {
                s.advance(8);
                read_entity_declaration(s, entities);
            } else if (s.starts_with("<!")) {
                s.skip_declaration();
            } else if (s.peek() == '%') {
                s.skip_past(";");
            } else {
                s.advance();
            }
        }
    }
    s.skip_declaration();
    return s.pos();
}

constexpr int max_entity_nesting = 32;

using EntityTable = std::map<std::string, Entity, std::less<>>;

// The reference "&name;" that starts at pos: its name, where the name ends (at the ';' when
// there is one) and the declared entity, or the table's end when the name is not one of ours
// or no ';' closes it.
struct Reference {
    std::string_view name;
    std::size_t end;
    EntityTable::const_iterator found;
};

Reference reference_at(std::string_view text, std::size_t pos, const EntityTable& entities) {
    std::size_t end = pos + 1;
    while (end < text.size() && end - pos <= max_entity_name_length && is_name_char(text[end]))
        ++end;
    const auto name = text.substr(pos + 1, end - pos - 1);
    const bool closed = end < text.size() && text[end] == ';';
    return {name, end, closed ? entities.find(name) : entities.end()};
}

// Appends the replacement text of an internal entity, the entities it refers to expanded in
// turn, and counts every byte it adds against the cap. Nothing that the cap does not bound
// can grow: a definition that doubles at each level passes the cap after a few levels and
// stops the expansion there. Returns the reason when the document is refused.
class ReplacementExpander {
public:
    ReplacementExpander(const EntityTable& entities, std::size_t max_added_bytes,
                        std::vector<std::string>& unfetched)
        : entities_(entities)
        , max_added_(max_added_bytes)
        , unfetched_(unfetched) {}

    std::optional<std::string> append(std::string_view name, const std::string& value,
                                      std::string& out) {
        if (std::find(active_.begin(), active_.end(), name) != active_.end())
            return fmt::format("entity '{}' refers to itself", name);
        if (active_.size() >= max_entity_nesting)
            return fmt::format("entities refer to each other more than {} deep",
                               max_entity_nesting);
        active_.push_back(name);
        std::size_t pos = 0;
        while (pos < value.size()) {
            const auto amp = value.find('&', pos);
            const std::size_t stop = amp == std::string::npos ? value.size() : amp;
            if (auto error = add(out, std::string_view(value).substr(pos, stop - pos)))
                return error;
            pos = stop;
            if (pos >= value.size())
                break;
            const auto [inner, end, found] = reference_at(value, pos, entities_);
            if (found == entities_.end() || found->second.external) {
                if (found != entities_.end() &&
                    std::find(unfetched_.begin(), unfetched_.end(), inner) == unfetched_.end()) {
                    unfetched_.emplace_back(inner);
                }
                const std::size_t through = found == entities_.end() ? pos + 1 : end + 1;
                if (auto error = add(out, std::string_view(value).substr(pos, through - pos)))
                    return error;
                pos = through;
                continue;
            }
            if (auto error = append(inner, found->second.value, out))
                return error;
            pos = end + 1;
        }
        active_.pop_back();
        return std::nullopt;
    }

    std::size_t added() const { return added_; }

private:
    std::optional<std::string> add(std::string& out, std::string_view text) {
        added_ += text.size();
        if (added_ > max_added_) {
            return fmt::format("entity expansion passes the limit of {} bytes (a document that "
                               "expands itself this much is refused)",
                               max_added_);
        }
        out += text;
        return std::nullopt;
    }

    const EntityTable& entities_;
    std::size_t max_added_;
    std::vector<std::string>& unfetched_;
    std::vector<std::string_view> active_;
    std::size_t added_ = 0;
};

} // namespace

std::size_t EntityExpansion::original_offset(std::size_t expanded_offset) const {
    auto after = std::upper_bound(
        substitutions.begin(), substitutions.end(), expanded_offset,
        [](std::size_t off, const Substitution& sub) { return off < sub.expanded_begin; });
    if (after == substitutions.begin())
        return expanded_offset;
    const Substitution& sub = *std::prev(after);
    if (expanded_offset < sub.expanded_end)
        return sub.original_begin;
    return sub.original_end + (expanded_offset - sub.expanded_end);
}

EntityExpansion expand_entities(std::string text, std::size_t max_added_bytes) {
    EntityExpansion result;
    std::map<std::string, Entity, std::less<>> entities;
    const std::size_t body = read_doctype(text, entities);
    if (entities.empty()) {
        result.text = std::move(text);
        return result;
    }

    std::string out;
    out.reserve(text.size());
    out.append(text, 0, body);
    ReplacementExpander expander(entities, max_added_bytes, result.unfetched_external);
    std::size_t pos = body;
    const std::string_view view(text);
    const auto copy_through = [&](std::string_view end_marker) {
        auto at = view.find(end_marker, pos);
        const std::size_t stop =
            at == std::string_view::npos ? view.size() : at + end_marker.size();
        out.append(view, pos, stop - pos);
        pos = stop;
    };
    while (pos < view.size()) {
        const auto next = view.find_first_of("<&", pos);
        if (next == std::string_view::npos) {
            out.append(view, pos);
            break;
        }
        out.append(view, pos, next - pos);
        pos = next;
        if (view[pos] == '<') {
            if (view.substr(pos).starts_with("<!--")) {
                copy_through("-->");
            } else if (view.substr(pos).starts_with("<![CDATA[")) {
                copy_through("]]>");
            } else if (view.substr(pos).starts_with("<?")) {
                copy_through("?>");
            } else {
                out += '<';
                ++pos;
            }
            continue;
        }
        // '&': a reference to one of our entities, or something the parser handles.
        const auto [name, end, found] = reference_at(view, pos, entities);
        if (found == entities.end()) {
            out += '&';
            ++pos;
            continue;
        }
        if (found->second.external) {
            if (std::find(result.unfetched_external.begin(), result.unfetched_external.end(),
                          name) == result.unfetched_external.end()) {
                result.unfetched_external.emplace_back(name);
            }
            out.append(view, pos, end + 1 - pos);
            pos = end + 1;
            continue;
        }
        const std::size_t begin = out.size();
        if (auto error = expander.append(name, found->second.value, out)) {
            result.ok = false;
            result.offset = pos;
            result.message = std::move(*error);
            return result;
        }
        result.substitutions.push_back({begin, out.size(), pos, end + 1});
        pos = end + 1;
    }
    result.text = std::move(out);
    return result;
}

} // namespace vantrel::svg
