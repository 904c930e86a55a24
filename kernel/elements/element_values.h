#pragma once
// An element's table of extra values, name to text, in name order.
//
// A drawing of tens of thousands of elements has only a few distinct styles, so a loader hands
// its elements one shared table per distinct set of values (interned) and keeps what differs
// from element to element, such as the id, in the element's own layer. A write goes to the own
// layer only: the shared table is never changed, so sharing never shows.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::elements {

class ValueTable {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    ValueTable() = default;
    ValueTable(std::initializer_list<Map::value_type> values);
    // Over a shared table, with an empty own layer.
    static ValueTable over(std::shared_ptr<const Map> shared);

    // The value, or null; valid until the table is written.
    const std::string* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    // Throws std::out_of_range when the value is not there.
    const std::string& at(std::string_view name) const;
    // The own value of the name, made (from the shared value or empty) when missing.
    std::string& operator[](std::string_view name);
    void set(std::string_view name, std::string value) { (*this)[name] = std::move(value); }
    void erase(std::string_view name);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // f(name, value) for every value, in name order.
    template <class F> void for_each(F&& f) const;
    Map to_map() const {
        Map out;
        for_each([&](const std::string& n, const std::string& v) { out.emplace(n, v); });
        return out;
    }
    bool operator==(const ValueTable& other) const { return to_map() == other.to_map(); }

private:
    // Own values sorted by name; an empty optional hides the shared value of the name.
    using Own = std::vector<std::pair<std::string, std::optional<std::string>>>;
    Own::iterator own_slot(std::string_view name);
    Own::const_iterator own_find(std::string_view name) const;

    std::shared_ptr<const Map> shared_;
    Own own_;
};

template <class F> void ValueTable::for_each(F&& f) const {
    static const Map none;
    const Map& shared = shared_ ? *shared_ : none;
    auto s = shared.begin();
    auto o = own_.begin();
    while (s != shared.end() || o != own_.end()) {
        if (o == own_.end() || (s != shared.end() && s->first < o->first)) {
            f(s->first, s->second);
            ++s;
            continue;
        }
        if (s != shared.end() && s->first == o->first)
            ++s;
        if (o->second)
            f(o->first, *o->second);
        ++o;
    }
}

} // namespace vantrel::elements
