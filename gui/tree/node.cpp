#include "gui/tree/node.h"

#include <algorithm>

namespace vantrel::gui {

const void* Node::identity() const {
    return object.address();
}

std::string Node::label() const {
    if (!name.empty())
        return name;
    auto e = element();
    return e ? element_label(*e) : name.str();
}

std::size_t Node::index_in_parent() const {
    if (!parent)
        return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<std::size_t>(it - parent->children.begin());
}

std::string first_code_points(const std::string& text, std::size_t max_code_points) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a character starts one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == max_code_points)
            return text.substr(0, i);
    }
    return text;
}

std::string element_label(const elements::Element& element) {
    // Long path data would make every item as wide as the data; the item shows the start.
    constexpr std::size_t longest = 80;
    if (const std::string* id = element.values.find("id"); id && !id->empty())
        return first_code_points(*id, longest);
    return first_code_points(element.repr(), longest);
}

} // namespace vantrel::gui
