#pragma once
// What dropping one tree node on another does to the store: elements into operations, and
// elements or operations into a new order. Called under the model lock.
#include "gui/tree/node.h"
#include "kernel/elements/elemental.h"

namespace vantrel::gui {

// True when the store changed. Downwards and upwards compare the two nodes' places among
// their siblings before the move; exactly the dragged entry moves, never an equal one.
bool apply_drop(elements::Elemental& store, const Node& dragged, const Node& target);

} // namespace vantrel::gui
