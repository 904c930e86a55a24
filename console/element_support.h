#pragma once
// What the element, shape, style and transform families share: the store behind a line, the
// emphasized elements, the names listings show, and listings that stream without holding the
// model for their whole length.
#include "console/command_table.h"
#include "kernel/elements/elemental.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::console {

// Names in listings are the item's text form cut to this many characters, then "...".
inline constexpr std::size_t LISTED_NAME_LENGTH = 50;

// The text cut to LISTED_NAME_LENGTH characters (UTF-8 code points, never half of one).
std::string cut_name(std::string_view text);
// An element's or operation's name as the listings show it.
std::string listed_name(const elements::Element& element);
std::string listed_name(const elements::LaserOperation& operation);

// The line's element store; null after answering "There is no element store.".
elements::Elemental* store_or_answer(CommandContext& ctx);
// The emphasized elements in store order.
std::vector<elements::ElementPtr> emphasized_elements(const elements::Elemental& store);

// Sends one line per element of the store, `line(index, element)` giving its text, between
// listing rules and under a heading. The lines are made in chunks under the model lock and
// sent with the line's own hold on it released, so a listing of a large design never keeps
// the GUI or a server waiting for all of it.
void stream_element_listing(
    CommandContext& ctx, const elements::Elemental& store, std::string_view heading,
    const std::function<std::string(std::size_t, const elements::Element&)>& line);

// The active device redraws the design.
void refresh_scene(CommandContext& ctx);

} // namespace vantrel::console
