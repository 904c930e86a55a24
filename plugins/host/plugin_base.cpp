/*
 * Routes one host message to the plug-in's handlers inside guarded, so an exception becomes an
 * error code. Access messages (unload, reload) run without suites; every other message first
 * acquires all suites and releases them when its handler returns or throws, through a scope guard.
 * Unknown callers or selectors answer no_error.
 */
#include "plugins/host/plugin_base.h"

#include <cstring>

namespace vantrel::host {

namespace {
// A null never matches, not even another null.
bool same(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}
} // namespace

Err PluginBase::dispatch(const char* caller, const char* selector, void* message) noexcept {
    return guarded([&] { return route(caller, selector, message); });
}

Err PluginBase::route(const char* caller, const char* selector, void* message) {
    if (!message)
        return bad_parameter;
    auto& header = *static_cast<MessageHeader*>(message);
    if (same(caller, caller::access)) {
        if (same(selector, selector::unload))
            return on_unload(header);
        if (same(selector, selector::reload))
            return on_reload(header);
        return no_error;
    }
    // A failed acquire answers its code before the guard exists, so no handler runs and
    // release_all is not called.
    const Err acquired = suites_.acquire_all(header.basic);
    if (acquired != no_error)
        return acquired;
    // The guard is built after the acquire and before any handler, so the release runs on every
    // return and throw below.
    struct Release {
        SuiteTable& table;
        const BasicSuite* basic;
        ~Release() { table.release_all(basic); }
    } release{suites_, header.basic};
    if (same(caller, caller::interface)) {
        if (same(selector, selector::startup))
            return on_startup(header);
        if (same(selector, selector::shutdown))
            return on_shutdown(header);
        if (same(selector, selector::about))
            return on_about(header);
        return no_error;
    }
    if (same(caller, caller::menu)) {
        if (same(selector, selector::go))
            return on_go(*static_cast<MenuMessage*>(message));
        if (same(selector, selector::update))
            return on_update(*static_cast<MenuMessage*>(message));
        return no_error;
    }
    if (same(caller, caller::notifier) && same(selector, selector::notify))
        return on_notify(*static_cast<NotifyMessage*>(message));
    return no_error;
}

} // namespace vantrel::host
