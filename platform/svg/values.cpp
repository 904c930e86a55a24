#include "platform/svg/values.h"

#include <algorithm>
#include <array>

namespace vantrel::svg {
namespace {

constexpr std::array<std::string_view, 37> own_only_names = {"class",
                                                             "clip-path",
                                                             "cx",
                                                             "cy",
                                                             "d",
                                                             "display",
                                                             "dx",
                                                             "dy",
                                                             "filter",
                                                             "fx",
                                                             "fy",
                                                             "height",
                                                             "href",
                                                             "id",
                                                             "mask",
                                                             "offset",
                                                             "opacity",
                                                             "points",
                                                             "preserveAspectRatio",
                                                             "r",
                                                             "requiredExtensions",
                                                             "requiredFeatures",
                                                             "rotate",
                                                             "rx",
                                                             "ry",
                                                             "style",
                                                             "systemLanguage",
                                                             "transform",
                                                             "viewBox",
                                                             "width",
                                                             "x",
                                                             "x1",
                                                             "x2",
                                                             "xlink:href",
                                                             "y",
                                                             "y1",
                                                             "y2"};

} // namespace

bool is_inherited_name(std::string_view name) {
    static_assert(std::is_sorted(own_only_names.begin(), own_only_names.end()));
    return !std::binary_search(own_only_names.begin(), own_only_names.end(), name);
}

PackedValues PackedValues::from_assignments(std::vector<Assignment>& assignments) {
    std::stable_sort(assignments.begin(), assignments.end(),
                     [](const Assignment& a, const Assignment& b) { return a.first < b.first; });
    std::size_t size = 0;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        const bool last_of_name =
            i + 1 == assignments.size() || assignments[i + 1].first != assignments[i].first;
        if (last_of_name && assignments[i].second) {
            size += 2 * sizeof(std::uint32_t) + assignments[i].first.size() +
                    assignments[i].second->size();
        }
    }
    PackedValues out;
    out.data_.reserve(size);
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        const bool last_of_name =
            i + 1 == assignments.size() || assignments[i + 1].first != assignments[i].first;
        if (!last_of_name || !assignments[i].second)
            continue;
        const std::string_view name = assignments[i].first, value = *assignments[i].second;
        const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(name.size()),
                                        static_cast<std::uint32_t>(value.size())};
        out.data_.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
        out.data_.append(name).append(value);
    }
    return out;
}

std::optional<std::string_view> PackedValues::find(std::string_view name) const {
    for (std::size_t pos = 0; pos < data_.size();) {
        const Entry e = entry_at(pos);
        if (e.name == name)
            return e.value;
        if (e.name > name)
            break;
        pos = e.next;
    }
    return std::nullopt;
}

void PackedValues::set(std::string_view name, std::string_view value) {
    std::size_t pos = 0;
    while (pos < data_.size()) {
        const Entry e = entry_at(pos);
        if (e.name == name) {
            const auto size = static_cast<std::uint32_t>(value.size());
            std::memcpy(data_.data() + pos + sizeof(std::uint32_t), &size, sizeof size);
            data_.replace(e.value_offset, e.value.size(), value);
            return;
        }
        if (e.name > name)
            break;
        pos = e.next;
    }
    const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(name.size()),
                                    static_cast<std::uint32_t>(value.size())};
    std::string entry(sizeof sizes, '\0');
    std::memcpy(entry.data(), sizes, sizeof sizes);
    entry.append(name).append(value);
    data_.insert(pos, entry);
}

void PackedValues::erase(std::string_view name) {
    for (std::size_t pos = 0; pos < data_.size();) {
        const Entry e = entry_at(pos);
        if (e.name == name) {
            data_.erase(pos, e.next - pos);
            return;
        }
        if (e.name > name)
            return;
        pos = e.next;
    }
}

std::map<std::string, std::string, std::less<>> Values::to_map() const {
    std::map<std::string, std::string, std::less<>> out;
    if (inherited_) {
        inherited_->for_each([&](std::string_view n, std::string_view v) { out.emplace(n, v); });
    }
    own_.for_each([&](std::string_view n, std::string_view v) {
        out.insert_or_assign(std::string(n), std::string(v));
    });
    return out;
}

std::shared_ptr<const PackedValues> Values::inheritable() const {
    bool passes_own = false;
    own_.for_each(
        [&](std::string_view n, std::string_view) { passes_own |= is_inherited_name(n); });
    if (!passes_own && inherited_)
        return inherited_;
    auto list = std::make_shared<PackedValues>(inherited_ ? *inherited_ : PackedValues{});
    own_.for_each([&](std::string_view n, std::string_view v) {
        if (is_inherited_name(n))
            list->set(n, v);
    });
    return list;
}

} // namespace vantrel::svg
