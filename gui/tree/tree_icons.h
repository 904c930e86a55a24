#pragma once
// The 20 x 20 pictures of the tree's element items. An element's icon is kept in its store
// decoration until the element is altered, so a rebuild does not render it again, nor three
// times for the three places an element is shown.
#include "kernel/elements/element.h"
#include "platform/image/image.h"

#include <memory>

namespace vantrel::gui {

inline constexpr int TREE_ICON_SIZE = 20;

// A picture squeezed to 20 x 20; a path drawn fitted into 20 x 20 with its aspect kept.
// Null for a text, an element without bounds, or one that cannot be drawn. Called under the
// model lock (it writes the element's decoration).
std::shared_ptr<const image::Image> element_icon(elements::Element& element);

} // namespace vantrel::gui
