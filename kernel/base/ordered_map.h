#pragma once
// A map that keeps insertion order, like the registry's kinds and names: re-inserting a key
// replaces its value in place and keeps its position. Lookups are hashed.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class K, class V> class OrderedMap {
    using Index = std::conditional_t<std::is_same_v<K, std::string>,
                                     std::unordered_map<K, std::size_t, StringHash, std::equal_to<>>,
                                     std::unordered_map<K, std::size_t>>;

public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // Inserts or replaces in place; returns the stored value.
    V& set(const K& key, V value) {
        if (auto it = index_.find(key); it != index_.end()) {
            items_[it->second].second = std::move(value);
            return items_[it->second].second;
        }
        index_.emplace(key, items_.size());
        items_.emplace_back(key, std::move(value));
        return items_.back().second;
    }

    template <class Q> V* find(const Q& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    template <class Q> const V* find(const Q& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    template <class Q> bool contains(const Q& key) const { return index_.find(key) != index_.end(); }

    // Value at key, default-constructed and appended when absent.
    V& operator[](const K& key) {
        if (auto* v = find(key))
            return *v;
        return set(key, V{});
    }

    template <class Q> bool erase(const Q& key) {
        auto it = index_.find(key);
        if (it == index_.end())
            return false;
        std::size_t position = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
        for (auto& [k, i] : index_)
            if (i > position)
                --i;
        return true;
    }

    void clear() {
        items_.clear();
        index_.clear();
    }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const value_type& at_position(std::size_t i) const { return items_.at(i); }

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(items_.size());
        for (const auto& item : items_)
            result.push_back(item.first);
        return result;
    }

private:
    std::vector<value_type> items_;
    Index index_;
};

} // namespace vantrel
