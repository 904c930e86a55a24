#pragma once
// A signal listener. std::function cannot be compared, so a listener is named by a key (its
// owner and a tag): listening twice with one key makes two calls per message, unlisten removes
// one. Its owner may die while a removal still waits for the next delivery pass, so a listener
// carries a weak guard and delivery skips it once the guarded object is gone.
#include "kernel/base/value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrel {

// A signal's values, given to each listener.
using SignalArgs = std::vector<Value>;

struct ListenerKey {
    const void* owner = nullptr;
    std::string tag;
    friend bool operator==(const ListenerKey&, const ListenerKey&) = default;
};

struct Listener {
    ListenerKey key;
    // Shown in the warnings about listeners, such as "Console.on_queue".
    std::string name;
    std::function<void(const SignalArgs&)> fn;
    // When set, the listener is skipped (and dropped) once the guarded object is gone; delivery
    // holds the object alive for the length of the call.
    std::optional<std::weak_ptr<const void>> guard;
};

// A listener on a member function of an object owned by a shared_ptr; `name` is its tag.
template <class C>
Listener make_listener(const std::shared_ptr<C>& owner, void (C::*method)(const SignalArgs&),
                       std::string name) {
    C* self = owner.get();
    return Listener{ListenerKey{self, name}, name,
                    [self, method](const SignalArgs& args) { (self->*method)(args); },
                    std::weak_ptr<const void>(owner)};
}

// The same from inside the object (a module listening in its initialize): guarded through
// weak_from_this when the class offers it and the object is owned by a shared_ptr, else
// unguarded (the owner must unlisten before it dies).
template <class C>
Listener make_listener(C* self, void (C::*method)(const SignalArgs&), std::string name) {
    std::optional<std::weak_ptr<const void>> guard;
    if constexpr (requires { self->weak_from_this(); }) {
        // An object not (yet) owned by a shared_ptr has nothing to guard with.
        if (auto weak = self->weak_from_this(); !weak.expired())
            guard = std::weak_ptr<const void>(weak);
    }
    return Listener{ListenerKey{self, name}, name,
                    [self, method](const SignalArgs& args) { (self->*method)(args); },
                    std::move(guard)};
}

} // namespace vantrel
