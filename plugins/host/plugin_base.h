#pragma once
// The dispatch every plug-in shares: the host's (caller, selector) pairs become virtual
// calls, suites are acquired around each message except the access ones, and no exception
// ever leaves the entry point: it becomes an error code the host reports.
#include "plugins/host/abi.h"
#include "plugins/host/suite_table.h"

#include <stdexcept>

namespace vantrel::host {

// A host call that failed, carried to the boundary as its code.
class HostError : public std::runtime_error {
public:
    explicit HostError(Err code)
        : std::runtime_error("host error")
        , code_(code) {}
    Err code() const { return code_; }

private:
    Err code_;
};

inline void check(Err error) {
    if (error != no_error)
        throw HostError(error);
}

class PluginBase {
public:
    explicit PluginBase(SuiteTable& suites)
        : suites_(suites) {}
    virtual ~PluginBase() = default;

    Err dispatch(const char* caller, const char* selector, void* message) noexcept;

protected:
    virtual Err on_startup(MessageHeader&) { return no_error; }
    virtual Err on_shutdown(MessageHeader&) { return no_error; }
    virtual Err on_about(MessageHeader&) { return no_error; }
    virtual Err on_unload(MessageHeader&) { return no_error; }
    virtual Err on_reload(MessageHeader&) { return no_error; }
    virtual Err on_go(MenuMessage&) { return no_error; }
    virtual Err on_update(MenuMessage&) { return no_error; }
    virtual Err on_notify(NotifyMessage&) { return no_error; }

    SuiteTable& suites_;

private:
    Err route(const char* caller, const char* selector, void* message);
};

// Runs a host callback body: any exception stops here. For procedures without a result the
// error is dropped, since the host has no way to receive it.
template <class Body> Err guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const HostError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return out_of_memory;
    } catch (...) {
        return internal_error;
    }
}

// A plug-in's entry: its globals pointer is taken from every message (the host keeps the
// block across unload), and its one object is built on the first message into the module.
template <class Plugin, class Globals>
Err run_plugin(Globals*& globals, const char* caller, const char* selector,
               void* message) noexcept {
    return guarded([&] {
        if (message)
            globals = static_cast<Globals*>(static_cast<MessageHeader*>(message)->globals);
        static Plugin plugin;
        return plugin.dispatch(caller, selector, message);
    });
}

} // namespace vantrel::host
