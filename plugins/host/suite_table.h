#pragma once
// The suites a plug-in holds, acquired by name and version into slots before a message and
// released after it. Acquisitions nest: a dialog that must keep its suites while it lives
// acquires again, and the slots stay filled until the last release.
#include "plugins/host/suites.h"

#include <cstddef>
#include <vector>

namespace vantrel::host {

struct SuiteSlot {
    SuiteId id;
    const void** slot;
};

template <class Suite> SuiteSlot slot_for(const Suite*& pointer) {
    return SuiteSlot{Suite::id, reinterpret_cast<const void**>(&pointer)};
}

// The same table under another version: a later host offers it with the same leading entries.
template <class Suite> SuiteSlot slot_as(std::int32_t version, const Suite*& pointer) {
    return SuiteSlot{{Suite::id.name, version}, reinterpret_cast<const void**>(&pointer)};
}
// A suite acquired only, never called.
template <class T> SuiteSlot opaque_slot(const char* name, std::int32_t version, const T*& p) {
    return SuiteSlot{{name, version}, reinterpret_cast<const void**>(&p)};
}

class SuiteTable {
public:
    explicit SuiteTable(std::vector<SuiteSlot> slots)
        : slots_(std::move(slots)) {}

    // Acquires every suite. When one is refused, those already taken are given back, the host
    // shows "Error: <code>, suite: <name>, version: <version>!" and the error is answered.
    Err acquire_all(const BasicSuite* basic);
    void release_all(const BasicSuite* basic);
    int depth() const { return depth_; }

private:
    std::vector<SuiteSlot> slots_;
    int depth_ = 0;
};

// The alert text for a refused suite.
void refused_suite_text(char* out, std::size_t size, Err error, const SuiteId& id);

} // namespace vantrel::host
