#pragma once
// A settings store in memory, for tests and headless runs. It keeps texts as the file store
// does, so the same coercions apply, and lists groups and entries in insertion order.
#include "kernel/base/ordered_map.h"
#include "kernel/settings_store.h"

#include <memory>
#include <mutex>
#include <string>

namespace vantrel {

class MemoryStore final : public SettingsStore {
public:
    MemoryStore();
    ~MemoryStore() override;

    std::optional<std::string> read_text(std::string_view path) const override;
    void write_text(std::string_view path, std::string_view text) override;
    bool has_entry(std::string_view path) const override;
    bool has_group(std::string_view group) const override;
    std::vector<std::string> groups(std::string_view group) const override;
    std::vector<std::string> entries(std::string_view group) const override;
    bool delete_entry(std::string_view path) override;
    bool delete_group(std::string_view group) override;
    void delete_all() override;
    void flush() override {}

private:
    struct Group {
        OrderedMap<std::string, std::string> entries;
        OrderedMap<std::string, std::unique_ptr<Group>> groups;
    };
    const Group* find_group(std::string_view group) const;
    Group& make_group(std::string_view group);

    mutable std::mutex mutex_;
    Group root_;
};

} // namespace vantrel
