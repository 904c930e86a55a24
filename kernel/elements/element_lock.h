#pragma once
// The one rule for a locked element, for the console, the context menu and the scene: the
// raster wizard locks what it made, and a locked element is moved, never turned, scaled or
// reset.
namespace vantrel::elements {

class Element;

// Whether the element's value "lock" is set ("true" or "1", in any case).
bool is_locked(const Element& element);

} // namespace vantrel::elements
