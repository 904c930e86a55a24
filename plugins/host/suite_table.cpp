/*
 * Acquires a plug-in's suites through the basic suite in table order and releases them in reverse
 * order. A depth count lets acquisitions nest: each successful acquire_all adds one, and each
 * release_all gives every suite back once and takes one away. The slots are cleared only when the
 * count returns to zero. A refusal undoes the same call's acquisitions, alerts through a
 * separately acquired user suite, and answers the error.
 */
#include "plugins/host/suite_table.h"

#include <cstdio>

namespace vantrel::host {

void refused_suite_text(char* out, std::size_t size, Err error, const SuiteId& id) {
    std::snprintf(out, size, "Error: %d, suite: %s, version: %d!", static_cast<int>(error), id.name,
                  static_cast<int>(id.version));
}

Err SuiteTable::acquire_all(const BasicSuite* basic) {
    if (!basic || !basic->acquire || !basic->release)
        return bad_parameter;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const void* suite = nullptr;
        const Err error = basic->acquire(slots_[i].id.name, slots_[i].id.version, &suite);
        if (error == no_error && suite) {
            *slots_[i].slot = suite;
            continue;
        }
        // A success code that comes with no table is answered as cant_error.
        const Err answered = error != no_error ? error : cant_error;
        // Counts j down from i-1 to 0, giving back only the suites this call took. When the first
        // slot fails, nothing is released.
        for (std::size_t j = i; j-- > 0;)
            basic->release(slots_[j].id.name, slots_[j].id.version);
        if (depth_ == 0)
            for (auto& s : slots_)
                *s.slot = nullptr;
        const void* user = nullptr;
        if (basic->acquire(UserSuite::id.name, UserSuite::id.version, &user) == no_error && user) {
            char text[256];
            refused_suite_text(text, sizeof text, answered, slots_[i].id);
            static_cast<const UserSuite*>(user)->alert(text);
            basic->release(UserSuite::id.name, UserSuite::id.version);
        }
        return answered;
    }
    ++depth_;
    return no_error;
}

void SuiteTable::release_all(const BasicSuite* basic) {
    // A release with no open acquisition is ignored, so the depth never goes below zero.
    if (depth_ == 0 || !basic)
        return;
    for (std::size_t j = slots_.size(); j-- > 0;)
        basic->release(slots_[j].id.name, slots_[j].id.version);
    if (--depth_ == 0)
        for (auto& s : slots_)
            *s.slot = nullptr;
}

} // namespace vantrel::host
