#pragma once
// The one model lock: it guards the element store, its elements and the live operations.
// Console lines, GUI handlers and server threads take it around their edits; a spooled
// operation takes it only to copy its geometry when its stream starts. It is recursive, so a
// console line that holds it may call store operations that take it again.
#include <mutex>

namespace vantrel::elements {

std::recursive_mutex& model_mutex();

using ModelLock = std::unique_lock<std::recursive_mutex>;
inline ModelLock lock_model() {
    return ModelLock(model_mutex());
}

} // namespace vantrel::elements
