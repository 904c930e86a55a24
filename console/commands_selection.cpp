// Choosing what the other commands act on: element and operation, each with its listing, index
// toggles, "*", "~", "!", and the words that delete, copy, merge and split.
#include "console/console.h"
#include "console/element_support.h"
#include "console/listing.h"
#include "console/parsers.h"
#include "kernel/device.h"

#include <fmt/format.h>
#include <unordered_set>

namespace vantrel::console {
namespace {

using elements::Elemental;
using elements::ElementPtr;
using elements::Item;
using elements::OperationPtr;

// Widens a list of element or operation pointers into the generic Item list that set_selected
// takes.
template <class P> std::vector<Item> as_items(const std::vector<P>& list) {
    return std::vector<Item>(list.begin(), list.end());
}

// The words every selection command shares; false when the word is none of them.
template <class P>
bool select_by_word(CommandContext& ctx, Elemental& store, const std::vector<P>& all,
                    const std::string& word, std::string_view kind_all) {
    // Returns true for each of "*", "~" and "!", so the caller skips the index and named-word
    // checks for that word.
    if (word == "*") {
        ctx.out(fmt::format("Selecting all {}.", kind_all));
        store.set_selected(as_items(all));
    } else if (word == "~") {
        ctx.out("Invert selection.");
        // The inversion is taken against the emphasized flag, not the selected one. For example,
        // with items 0, 1 and 2 and only 1 emphasized, items 0 and 2 become the selection.
        std::vector<P> rest;
        for (const auto& item : all)
            if (!item->deco.emphasized)
                rest.push_back(item);
        store.set_selected(as_items(rest));
    } else if (word == "!") {
        ctx.out("Select none");
        store.set_selected(std::vector<Item>{});
    } else {
        // False hands the word back to the caller, which tries it as an index and then as a named
        // word.
        return false;
    }
    return true;
}

// Toggles the n-th item; false when the word is no whole number.
// An element toggles on its selection, an operation on its emphasis.
template <class P>
bool toggle_by_index(CommandContext& ctx, Elemental& store, const std::vector<P>& all,
                     const std::string& word, std::string_view kind,
                     bool elements::StoreDecor::*chosen) {
    auto index = parse_integer(word);
    // A word that is not a whole number is not consumed here, so it can still match a named word
    // such as "copy".
    if (!index)
        return false;
    // A number outside the list is still consumed and answered here, so it never reaches the named
    // words. For example, with 3 items both "5" and "-1" print "index … out of range".
    if (*index < 0 || static_cast<std::size_t>(*index) >= all.size()) {
        ctx.out(fmt::format("index {} out of range", *index));
        return true;
    }
    const P& item = all[static_cast<std::size_t>(*index)];
    // The member pointer only decides the direction of the toggle: selected for elements,
    // emphasized for operations. Both flags are then switched together either way.
    const bool deselect = item->deco.*chosen;
    ctx.out(fmt::format("{} {} {} called {}", deselect ? "Deselecting" : "Selecting", kind, *index,
                        listed_name(*item)));
    if (deselect) {
        store.unemphasize(item);
        store.unselect(item);
    } else {
        store.emphasize(item);
        store.select(item);
    }
    return true;
}

// Clones each emphasized element and adds all the clones in one call. Each clone is then selected
// and emphasized; this function leaves the originals' flags as they were.
void copy_elements(Elemental& store) {
    std::vector<ElementPtr> copies;
    for (const auto& e : emphasized_elements(store))
        copies.push_back(e->clone());
    store.add_elems(copies);
    for (const auto& copy : copies) {
        store.select(copy);
        store.emphasize(copy);
    }
}

// Only the paths are merged, and only they are removed: a picture or text that happens to be
// emphasized has no geometry to give and stays as it is.
void merge_elements(Elemental& store) {
    std::vector<ElementPtr> paths;
    for (const auto& e : emphasized_elements(store))
        if (e->is_path())
            paths.push_back(e);
    // Without at least one emphasized path, nothing is created or removed.
    if (paths.empty())
        return;
    auto merged = elements::Element::make(geom::Path{});
    // Style is drawn from every emphasized element, not just the paths. The first element with a
    // stroke value gives the stroke, and the first with a fill that has a value gives the fill, so
    // an emphasized text earlier in the list can colour the merged path.
    for (const auto& e : emphasized_elements(store)) {
        if (!merged->stroke && e->has_stroke_value())
            merged->stroke = e->stroke;
        if (!merged->fill && e->fill && e->fill->has_value())
            merged->fill = e->fill;
    }
    // Each path is appended after passing through its own matrix, so parts with different matrices
    // keep their scene positions in the merged shape.
    for (const auto& e : paths)
        merged->path()->append(e->path()->transformed(e->matrix));
    store.remove_elements(paths);
    store.add_elem(merged);
    store.emphasize(merged);
}

// Each subpath of each emphasized path becomes a new element carrying the parent's stroke, fill
// and width. The parent's matrix is baked into the geometry first. The parent stays in the store,
// and the parts are added without being selected or emphasized.
void split_subpaths(Elemental& store) {
    for (const auto& e : emphasized_elements(store)) {
        if (!e->is_path())
            continue;
        std::vector<ElementPtr> parts;
        geom::Path whole = e->path()->transformed(e->matrix);
        whole.drop_lone_moves();
        for (auto& sub : whole.subpaths()) {
            auto part = elements::Element::make(std::move(sub));
            part->stroke = e->stroke;
            part->fill = e->fill;
            part->stroke_width = e->stroke_width;
            parts.push_back(std::move(part));
        }
        store.add_elems(parts);
    }
}

void element_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    // The listing marks emphasized elements with "* ".
    if (args.empty()) {
        return stream_element_listing(
            ctx, *store, "Graphical Elements:", [](std::size_t i, const elements::Element& e) {
                return fmt::format("{}: {}{}", i, e.deco.emphasized ? "* " : "", listed_name(e));
            });
    }
    for (const auto& word : args) {
        // Each word sees what the words before it made of the store.
        const auto all = store->elems();
        // Words are tried in a fixed order: the shared words, then an index, then the named words
        // below.
        if (select_by_word(ctx, *store, all, word, "elements") ||
            toggle_by_index(ctx, *store, all, word, "item", &elements::StoreDecor::selected))
            continue;
        const std::string lower = ascii_lower(word);
        if (lower == "delete" || lower == "remove") {
            ctx.out("deleting.");
            // Deletion acts on the emphasized elements, then signals the console's device, if
            // there is one, to refresh the scene.
            store->remove_elements(emphasized_elements(*store));
            if (Device* own = ctx.console.device())
                own->signal("refresh_scene", {Value(0)});
        } else if (lower == "copy") {
            copy_elements(*store);
        } else if (lower == "merge") {
            merge_elements(*store);
        } else if (lower == "subpath") {
            split_subpaths(*store);
        } else if (lower == "classify") {
            store->classify(emphasized_elements(*store));
        } else if (lower == "declassify") {
            store->remove_elements_from_operations(emphasized_elements(*store));
        } else if (lower == "reclassify") {
            // Reclassify drops the elements from every operation before classifying them again.
            const auto chosen = emphasized_elements(*store);
            store->remove_elements_from_operations(chosen);
            store->classify(chosen);
        } else {
            // Any word left over is answered as a failed integer, because an index is the only
            // other form accepted.
            ctx.out(fmt::format("Value Error: {} is not an integer", word));
        }
    }
}

void operation_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    // Unlike the element listing, this listing marks operations whose selected flag is set.
    if (args.empty()) {
        Listing listing(ctx.out);
        ctx.out("Operations:");
        std::size_t i = 0;
        for (const auto& op : store->ops())
            ctx.out(fmt::format("{}: {}{}", i++, op->deco.selected ? "* " : "", listed_name(*op)));
        return;
    }
    for (const auto& word : args) {
        const auto all = store->ops();
        if (select_by_word(ctx, *store, all, word, "operations") ||
            toggle_by_index(ctx, *store, all, word, "operation", &elements::StoreDecor::emphasized))
            continue;
        const std::string lower = ascii_lower(word);
        if (lower == "delete") {
            ctx.out("Deleting.");
            // Deletes the emphasized operations; unlike element deletion, no refresh signal is
            // sent.
            store->remove_operations(store->ops({.emphasized = true}));
        } else if (lower == "copy") {
            // Copies the emphasized operations the same way copy_elements clones elements: added
            // together, then each selected and emphasized.
            std::vector<OperationPtr> copies;
            for (const auto& op : store->ops({.emphasized = true}))
                copies.push_back(op->copy());
            store->add_ops(copies);
            for (const auto& copy : copies) {
                store->select(copy);
                store->emphasize(copy);
            }
        } else {
            ctx.out(fmt::format("Value Error: {} is not an integer", word));
        }
    }
}

} // namespace

void register_selection_commands(CommandTable& table) {
    table.add("element", element_command);
    table.add("operation", operation_command);
}

} // namespace vantrel::console
