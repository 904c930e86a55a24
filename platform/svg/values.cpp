/*
 * Decides which names pass to children, and implements the packed name/value buffer and the
 * merging of own and inherited values. PackedValues keeps its entries sorted by name, so find, set
 * and erase walk from the start and stop at the first larger name. from_assignments builds the
 * buffer in one pass after sorting. Values::inheritable hands the parent's shared buffer straight
 * down when no own value passes on, so those children share it without a copy.
 */
#include "platform/svg/values.h"

#include <algorithm>
#include <array>

namespace vantrel::svg {
namespace {

// By length, then by text: a name is looked for among those of its own length alone, a few
// short compares where a search of every name would compare most of them.
constexpr std::array<std::string_view, 37> own_only_names = {
    "d",
    "r",
    "x",
    "y",
    "cx",
    "cy",
    "dx",
    "dy",
    "fx",
    "fy",
    "id",
    "rx",
    "ry",
    "x1",
    "x2",
    "y1",
    "y2",
    "href",
    "mask",
    "class",
    "style",
    "width",
    "filter",
    "height",
    "offset",
    "points",
    "rotate",
    "display",
    "opacity",
    "viewBox",
    "clip-path",
    "transform",
    "xlink:href",
    "systemLanguage",
    "requiredFeatures",
    "requiredExtensions",
    "preserveAspectRatio",
};

// The list is sorted by length, so its last name is the longest, and a longer name cannot be
// own-only.
constexpr std::size_t longest_own_only = own_only_names.back().size();

constexpr bool by_length_then_text(std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// first_of_length[n] is the index of the first name of n characters or more.
constexpr auto first_of_length = [] {
    std::array<std::size_t, longest_own_only + 2> first{};
    for (std::size_t n = 0; n < first.size(); ++n) {
        std::size_t i = 0;
        while (i < own_only_names.size() && own_only_names[i].size() < n)
            ++i;
        first[n] = i;
    }
    return first;
}();

} // namespace

bool is_inherited_name(std::string_view name) {
    // The build stops here if the list loses the order the length buckets rely on.
    static_assert(
        std::is_sorted(own_only_names.begin(), own_only_names.end(), by_length_then_text));
    if (name.size() > longest_own_only)
        return true;
    // Only names of the same length are compared: "opacity" scans from first[7] up to first[8].
    const std::size_t end = first_of_length[name.size() + 1];
    for (std::size_t i = first_of_length[name.size()]; i < end; ++i)
        if (own_only_names[i] == name)
            return false;
    return true;
}

PackedValues PackedValues::from_assignments(std::vector<Assignment>& assignments) {
    // stable_sort groups each name while keeping assignment order within the group, so the last
    // entry of a group is the latest assignment. If that one has no value, the name is left out,
    // even when an earlier assignment set it.
    std::stable_sort(assignments.begin(), assignments.end(),
                     [](const Assignment& a, const Assignment& b) { return a.first < b.first; });
    // A first pass sums the exact sizes so the buffer is reserved once: 8 bytes of sizes, plus the
    // name and the value, for each kept entry.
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
        // The sizes are written in native byte order, which is the order entry_at reads them back
        // in.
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
        // Names compare bytewise, the same order the sort used, so the first larger name proves
        // the name is absent.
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
            // The value size follows the name size at the start of the entry. replace then shifts
            // the following entries, which keeps the buffer walkable.
            std::memcpy(data_.data() + pos + sizeof(std::uint32_t), &size, sizeof size);
            data_.replace(e.value_offset, e.value.size(), value);
            return;
        }
        if (e.name > name)
            break;
        pos = e.next;
    }
    // pos is now the first entry with a larger name, or the end, so inserting there keeps the
    // names sorted and unique.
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
    // Inherited values go in first with emplace, then own values overwrite any of the same name.
    if (inherited_) {
        inherited_->for_each([&](std::string_view n, std::string_view v) { out.emplace(n, v); });
    }
    own_.for_each([&](std::string_view n, std::string_view v) {
        out.insert_or_assign(std::string(n), std::string(v));
    });
    return out;
}

std::shared_ptr<const PackedValues> Values::inheritable() const {
    // With no own name that passes on, the parent's buffer is returned as is. Without an inherited
    // buffer, a new and possibly empty one is made.
    bool passes_own = false;
    own_.for_each(
        [&](std::string_view n, std::string_view) { passes_own |= is_inherited_name(n); });
    if (!passes_own && inherited_)
        return inherited_;
    // Otherwise the inherited buffer is copied, and each own value that passes on is set over it,
    // replacing an inherited value of the same name.
    auto list = std::make_shared<PackedValues>(inherited_ ? *inherited_ : PackedValues{});
    own_.for_each([&](std::string_view n, std::string_view v) {
        if (is_inherited_name(n))
            list->set(n, v);
    });
    return list;
}

} // namespace vantrel::svg
