/*
 * Shortens item names for listings, finds a line's element store and streams element listings in
 * chunks, so the model lock is released while lines are sent; the element, shape, style and
 * transform families share these helpers.
 */
#include "console/element_support.h"

#include "console/console.h"
#include "console/listing.h"
#include "kernel/device.h"

namespace vantrel::console {

// Counts code points by skipping continuation bytes; at the first byte of the 51st code point it
// returns the 50 before it plus "...", so a text of exactly 50 code points comes back whole.
std::string cut_name(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Continuation bytes (10xxxxxx) belong to the character before them.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            continue;
        if (characters == LISTED_NAME_LENGTH)
            return std::string(text.substr(0, at)) + "...";
        ++characters;
    }
    return std::string(text);
}

std::string listed_name(const elements::Element& element) {
    return cut_name(element.repr());
}

std::string listed_name(const elements::LaserOperation& operation) {
    return cut_name(operation.text());
}

elements::Elemental* store_or_answer(CommandContext& ctx) {
    if (!ctx.elements)
        ctx.out("There is no element store.");
    return ctx.elements.get();
}

std::vector<elements::ElementPtr> emphasized_elements(const elements::Elemental& store) {
    return store.elems({.emphasized = true});
}

void stream_element_listing(
    CommandContext& ctx, const elements::Elemental& store, std::string_view heading,
    const std::function<std::string(std::size_t, const elements::Element&)>& line) {
    constexpr std::size_t chunk = 2000;
    Listing listing(ctx.out);
    ctx.out(heading);
    const auto all = store.elems();
    std::vector<std::string> lines;
    lines.reserve(chunk);
    // Each chunk of up to 2000 lines is built under the model lock, then sent with it released;
    // 4500 elements give chunks starting at 0, 2000 and 4000.
    for (std::size_t from = 0; from < all.size(); from += chunk) {
        lines.clear();
        {
            auto model = elements::lock_model();
            for (std::size_t i = from; i < std::min(all.size(), from + chunk); ++i)
                lines.push_back(line(i, *all[i]));
        }
        ctx.console.without_model_lock([&] {
            for (const auto& text : lines)
                ctx.out(text);
        });
    }
}

void refresh_scene(CommandContext& ctx) {
    ctx.active->signal("refresh_scene");
}

} // namespace vantrel::console
