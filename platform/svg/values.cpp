#include "platform/svg/values.h"

#include <algorithm>
#include <array>

namespace vantrel::svg {
namespace {

const Values::Entry* find_in(const Values::List& list, std::string_view name) {
    auto it = std::lower_bound(list.begin(), list.end(), name,
                               [](const Values::Entry& e, std::string_view n) { return e.first < n; });
    return it != list.end() && it->first == name ? &*it : nullptr;
}

constexpr std::array<std::string_view, 37> own_only_names = {
    "class", "clip-path", "cx", "cy", "d", "display", "dx", "dy", "filter", "fx", "fy",
    "height", "href", "id", "mask", "offset", "opacity", "points", "preserveAspectRatio", "r",
    "requiredExtensions", "requiredFeatures", "rotate", "rx", "ry", "style", "systemLanguage",
    "transform", "viewBox", "width", "x", "x1", "x2", "xlink:href", "y", "y1", "y2"};

} // namespace

bool is_inherited_name(std::string_view name) {
    static_assert(std::is_sorted(own_only_names.begin(), own_only_names.end()));
    return !std::binary_search(own_only_names.begin(), own_only_names.end(), name);
}

const std::string* Values::find_own(std::string_view name) const {
    const Entry* e = find_in(own_, name);
    return e ? &e->second : nullptr;
}

const std::string* Values::find(std::string_view name) const {
    if (const Entry* e = find_in(own_, name)) return &e->second;
    if (inherited_) {
        if (const Entry* e = find_in(*inherited_, name)) return &e->second;
    }
    return nullptr;
}

void Values::set(std::string_view name, std::string value) {
    auto it = std::lower_bound(own_.begin(), own_.end(), name,
                               [](const Entry& e, std::string_view n) { return e.first < n; });
    if (it != own_.end() && it->first == name) {
        it->second = std::move(value);
    } else {
        own_.emplace(it, std::string(name), std::move(value));
    }
}

void Values::erase_own(std::string_view name) {
    auto it = std::lower_bound(own_.begin(), own_.end(), name,
                               [](const Entry& e, std::string_view n) { return e.first < n; });
    if (it != own_.end() && it->first == name) own_.erase(it);
}

std::map<std::string, std::string, std::less<>> Values::to_map() const {
    std::map<std::string, std::string, std::less<>> out;
    if (inherited_) out.insert(inherited_->begin(), inherited_->end());
    for (const auto& [name, value] : own_) out.insert_or_assign(name, value);
    return out;
}

std::shared_ptr<const Values::List> Values::inheritable() const {
    const bool passes_own = std::any_of(own_.begin(), own_.end(),
                                        [](const Entry& e) { return is_inherited_name(e.first); });
    if (!passes_own && inherited_) return inherited_;
    auto list = std::make_shared<List>();
    const List empty;
    const List& base = inherited_ ? *inherited_ : empty;
    list->reserve(base.size() + own_.size());
    auto b = base.begin();
    for (const auto& entry : own_) {
        if (!is_inherited_name(entry.first)) continue;
        while (b != base.end() && b->first < entry.first) list->push_back(*b++);
        if (b != base.end() && b->first == entry.first) ++b;
        list->push_back(entry);
    }
    list->insert(list->end(), b, base.end());
    return list;
}

} // namespace vantrel::svg
