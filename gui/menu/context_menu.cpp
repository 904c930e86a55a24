/*
 * Builds the right-click menu of a tree node as a MenuTree of labelled items whose actions run
 * later. create_menu counts the emphasized elements shown by nodes of the clicked type and notes
 * whether the element is locked. It then picks the item builders by node type: operations,
 * elements (plus image items for an image element node), or branches and files. Actions capture
 * raw pointers to the store and host and copies of what else they need, so the store and host must
 * outlive the menu. Most actions either write a console line or edit the store and then ask the
 * host for a rebuild.
 */
#include "gui/menu/context_menu.h"

#include "gui/menu/menu_actions.h"
#include "gui/tree/node.h"
#include "gui/window_names.h"
#include "kernel/base/errors.h"
#include "kernel/elements/element_lock.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/printf.h>
#include <fstream>
#include <numbers>

namespace vantrel::gui {

using elements::Elemental;
using elements::ElementPtr;
using elements::OperationPtr;

namespace {

// True only for a non-null element the store lists now; actions call it because the element may be
// gone by the time the item is chosen.
bool listed(const Elemental& store, const ElementPtr& element) {
    auto all = store.elems();
    return element && std::find(all.begin(), all.end(), element) != all.end();
}

// Every kind: converting or rasterising works on operations the store does not list.
bool listed(const Elemental& store, const OperationPtr& op) {
    auto all = store.operation_slots();
    return op && std::find(all.begin(), all.end(), op) != all.end();
}

// MenuItem fields in order: label, kind, checked, action, children; only submenus carry children
// and only radio items a checked state.
MenuItem submenu(std::string label, std::vector<MenuItem> items) {
    return MenuItem{std::move(label), MenuKind::Submenu, false, {}, std::move(items)};
}

MenuItem item(std::string label, std::function<void()> action) {
    return MenuItem{std::move(label), MenuKind::Normal, false, std::move(action), {}};
}

MenuItem radio(std::string label, bool checked, std::function<void()> action) {
    return MenuItem{std::move(label), MenuKind::Radio, checked, std::move(action), {}};
}

// The last path component, for example 'design.svg' for 'jobs/design.svg'.
std::string base_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// What a failed reload says, translated when the menu is built: its action may run after the
// model (and its translator) is gone.
struct ReloadTexts {
    std::string title, could_not, missing, unreadable;
};

// Why a file cannot be read, or nothing when it can.
std::optional<std::string> unreadable(const std::filesystem::path& path, const ReloadTexts& texts) {
    // The error_code overload keeps a bad path from throwing; a missing path and a directory both
    // give the 'missing' text.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return fmt::sprintf(texts.missing, path.string());
    // Opening is the only readability probe; nothing is read.
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        return fmt::sprintf(texts.unreadable, path.string());
    return std::nullopt;
}

} // namespace

// Snapshot taken when the menu is built: the clicked node, store and host, how many emphasized
// nodes share the clicked node's type, and whether its element is locked.
struct ContextMenuModel::Context {
    const Node& node;
    Elemental& store;
    MenuHost& host;
    std::size_t selection_count;
    bool locked;
};

// The generator is shared so that the Duplicate actions, which copy the pointer, keep it alive
// after the model is gone and all draw from one seeded sequence.
ContextMenuModel::ContextMenuModel(RootNode& tree, MenuHost& host, std::uint32_t seed)
    : tree_(tree)
    , host_(host)
    , random_(std::make_shared<std::mt19937>(seed)) {}

// A null element gives an empty menu; otherwise the element's node in the tree decides what is
// offered.
MenuTree ContextMenuModel::create_menu(const ElementPtr& element) {
    if (!element)
        return {};
    auto lock = elements::lock_model();
    return create_menu(tree_.element_node(*element));
}

MenuTree ContextMenuModel::create_menu(const Node* node) {
    if (!node || node->type == NODE_ROOT)
        return {};
    auto lock = elements::lock_model();
    Elemental& store = tree_.store();
    std::size_t count = 0;
    // Counts nodes, not elements: two emphasized elements, each shown once under the elements
    // branch and once under an operation, give 2 for a right-click on an element node.
    for (const auto& e : store.elems({.emphasized = true}))
        if (const auto nodes = tree_.nodes_of(e.get()))
            count += static_cast<std::size_t>(std::count_if(
                nodes.begin(), nodes.end(), [&](const Node* n) { return n->type == node->type; }));
    auto element = node->element();
    // A node without an element counts as unlocked.
    bool locked = element && elements::is_locked(*element);
    Context context{*node, store, host_, count, locked};

    MenuTree menu;
    switch (node->type) {
    case NODE_OPERATION:
        operation_items(menu, context);
        break;
    case NODE_ELEMENT:
    case NODE_OPERATION_ELEMENT:
        element_items(menu, context);
        // Image items are added only for the element node itself, never for its entry under an
        // operation.
        if (node->type == NODE_ELEMENT && element && element->is_image())
            image_items(menu, context);
        break;
    default:
        branch_items(menu, context);
        break;
    }
    return menu;
}

void ContextMenuModel::operation_items(MenuTree& menu, const Context& c) {
    Elemental* store = &c.store;
    MenuHost* host = &c.host;
    OperationPtr op = c.node.operation();
    // Uses the operations selected when the item is chosen, not the emphasized ones the other
    // actions use.
    menu.push_back(item(tr("Execute Job"), [store, host] {
        std::vector<Value> selected;
        for (const auto& each : store->ops({.selected = true}))
            selected.emplace_back(each);
        host->open_window(window_names::JobInfo, Value::list(std::move(selected)));
    }));
    menu.push_back(item(tr("Clear All"), [store, host] {
        {
            auto lock = elements::lock_model();
            for (const auto& each : store->ops({.emphasized = true}))
                each->children.clear();
        }
        host->request_rebuild();
    }));
    menu.push_back(
        item(fmt::sprintf(tr("Remove: %s"), first_code_points(c.node.label(), 10)), [store, host] {
            host->console("operation delete");
            store->set_selected(std::vector<ElementPtr>{});
            host->request_rebuild();
        }));
    // Offered only when the clicked operation has more than one child, but it reverses every
    // emphasized operation.
    if (c.node.children.size() > 1)
        menu.push_back(item(tr("Reverse Layer Order"), [store, host] {
            {
                auto lock = elements::lock_model();
                for (const auto& each : store->ops({.emphasized = true}))
                    std::reverse(each->children.begin(), each->children.end());
            }
            host->request_rebuild();
        }));
    std::vector<MenuItem> convert;
    // The label is translated, but the stored kind is the untranslated word.
    for (const char* kind : {"Raster", "Engrave", "Cut", "Image"})
        convert.push_back(item(fmt::sprintf(tr("Convert %s"), tr(kind)),
                               [store, host, op, word = std::string(kind)] {
                                   {
                                       auto lock = elements::lock_model();
                                       // A removed operation is left untouched and no property
                                       // update is sent.
                                       if (!listed(*store, op))
                                           return;
                                       op->operation = word;
                                   }
                                   host->property_update(Value(op));
                               }));
    menu.push_back(submenu(tr("Convert Operation"), std::move(convert)));
    menu.push_back(item(tr("Duplicate Operation"), [store, op] {
        auto lock = elements::lock_model();
        if (!listed(*store, op))
            return;
        auto copy = op->copy();
        // The children are assigned from the source after copy().
        copy->children = op->children;
        store->add_op(copy);
    }));
    // Read when the menu is built, so the Passes and Step submenus follow the kind at that moment,
    // not after a later Convert.
    const std::string& kind = op->operation;
    if (kind == "Image" || kind == "Engrave" || kind == "Cut") {
        std::vector<MenuItem> passes;
        // n = 1 gets its own singular label.
        for (int n = 1; n <= 9; ++n)
            passes.push_back(
                item(n == 1 ? tr("Add 1 pass.") : fmt::sprintf(tr("Add %d passes."), n),
                     [store, host, op, n] {
                         if (!listed(*store, op))
                             return;
                         add_passes(*op, n);
                         host->request_rebuild();
                     }));
        menu.push_back(submenu(tr("Passes"), std::move(passes)));
    }
    if (kind == "Raster" || kind == "Image") {
        std::vector<MenuItem> steps;
        // The radio mark shows raster_step as it was when the menu was built.
        for (int n = 1; n <= 9; ++n)
            steps.push_back(
                radio(fmt::sprintf(tr("Step %d"), n), op->raster_step == n, [store, host, op, n] {
                    {
                        auto lock = elements::lock_model();
                        if (!listed(*store, op))
                            return;
                        op->raster_step = n;
                    }
                    host->property_update(Value(op));
                }));
        menu.push_back(submenu(tr("Step"), std::move(steps)));
        // Translated now so the warning needs no translator when the action runs.
        std::string title = tr("Make Raster Image");
        menu.push_back(item(title, [store, host, op, title] {
            try {
                if (!listed(*store, op))
                    return;
                rasterize_into_operation(*store, op);
            } catch (const Error& error) {
                host->warn(title, error.what());
                return;
            }
            host->request_rebuild();
        }));
    }
}

void ContextMenuModel::element_items(MenuTree& menu, const Context& c) {
    Elemental* store = &c.store;
    MenuHost* host = &c.host;
    const Node& node = c.node;
    ElementPtr element = node.element();
    if (node.type == NODE_ELEMENT) {
        menu.push_back(item(fmt::sprintf(tr("Remove: %s"), first_code_points(node.label(), 10)),
                            [store, host] {
                                host->console("element delete");
                                store->set_selected(std::vector<ElementPtr>{});
                                host->request_rebuild();
                            }));
    } else {
        // Exactly the entry clicked: the operation may hold the element more than once.
        OperationPtr op = node.parent ? node.parent->operation() : nullptr;
        std::size_t index = node.index_in_parent();
        menu.push_back(item(fmt::sprintf(tr("Remove: %s"), first_code_points(node.label(), 10)),
                            [store, host, op, index, element] {
                                {
                                    auto lock = elements::lock_model();
                                    if (!listed(*store, op))
                                        return;
                                    auto& list = op->children;
                                    // Erases at the saved index if that slot still holds the
                                    // element, otherwise its first occurrence. With children [A,
                                    // B, A] and the second A clicked, index 2 is erased; if B was
                                    // removed meanwhile, index 2 is out of range and the first A
                                    // goes.
                                    if (index < list.size() && list[index] == element)
                                        list.erase(list.begin() +
                                                   static_cast<std::ptrdiff_t>(index));
                                    else if (auto at = std::find(list.begin(), list.end(), element);
                                             at != list.end())
                                        list.erase(at);
                                }
                                store->set_selected(std::vector<ElementPtr>{});
                                host->request_rebuild();
                            }));
    }
    // Shown only when more than one node of the clicked type is emphasized.
    if (c.selection_count > 1)
        menu.push_back(item(fmt::sprintf(tr("Remove: %d objects"), c.selection_count),
                            [host] { host->console("element delete"); }));
    std::vector<MenuItem> duplicate;
    for (int n = 1; n <= 9; ++n)
        duplicate.push_back(
            item(fmt::sprintf(tr("Make %d copies."), n), [store, host, n, random = random_] {
                duplicate_emphasized(*store, n, *random);
                host->request_rebuild();
            }));
    menu.push_back(submenu(tr("Duplicate"), std::move(duplicate)));
    // Scale, Rotate, Outline and Flip are offered only for an unlocked element node, not for its
    // entry under an operation.
    if (node.type != NODE_ELEMENT || c.locked)
        return;

    std::vector<MenuItem> scale;
    for (int i = 1; i <= 24; ++i) {
        // Factors run from 6 down to 0.25: i = 4 gives 1.5, labelled 'Scale 150%'; i = 24 gives
        // 0.25, labelled 25%.
        double factor = 6.0 / i;
        scale.push_back(item(fmt::sprintf(tr("Scale %.0f%%"), 600.0 / i), [store, host, factor] {
            // Read when the item is chosen; without a centre the line carries only the two
            // factors.
            auto centre = store->center();
            std::string line = fmt::format("scale {:.6f} {:.6f}", factor, factor);
            if (centre)
                line += fmt::format(" {:.6f} {:.6f}", centre->x, centre->y);
            host->console(line);
        }));
    }
    menu.push_back(submenu(tr("Scale"), std::move(scale)));
    std::vector<MenuItem> rotate;
    for (int degrees : {45, 90, 180}) {
        double radians = degrees * std::numbers::pi / 180.0;
        rotate.push_back(item(
            fmt::sprintf(tr("Rotate  %.0f"), static_cast<double>(degrees)), [store, host, radians] {
                // Rotates about the centre of the store's bounds at the time of the click, or
                // about 0,0 when there are none; 90 degrees is written as 1.570796rad.
                auto box = store->get_bounds();
                double cx = box ? (box->min_x + box->max_x) / 2 : 0.0;
                double cy = box ? (box->min_y + box->max_y) / 2 : 0.0;
                host->console(fmt::format("rotate {:.6f}rad {:.6f} {:.6f}", radians, cx, cy));
            }));
    }
    menu.push_back(submenu(tr("Rotate"), std::move(rotate)));
    std::vector<MenuItem> outline;
    for (int n = 1; n <= 3; ++n)
        outline.push_back(item(fmt::sprintf(tr("Outline  %d"), n),
                               [host, n] { host->console(fmt::format("outline {} cm", n)); }));
    menu.push_back(submenu(tr("Outline"), std::move(outline)));
    menu.push_back(submenu(tr("Flip"), {item(tr("Flip x"), [host] { host->console("flip x"); }),
                                        item(tr("Flip y"), [host] { host->console("flip y"); })}));
}

void ContextMenuModel::image_items(MenuTree& menu, const Context& c) {
    Elemental* store = &c.store;
    MenuHost* host = &c.host;
    // Non-null here, since create_menu calls image_items only for an image element.
    ElementPtr image = c.node.element();
    std::vector<MenuItem> steps;
    for (int n = 1; n <= 9; ++n)
        steps.push_back(radio(fmt::sprintf(tr("Step %d"), n), image_step_checked(*image, n),
                              [store, host, image, n] {
                                  if (!listed(*store, image))
                                      return;
                                  // Changing the step asks for a redraw, not a tree rebuild.
                                  set_image_step(*store, image, n);
                                  host->property_update(Value(image));
                                  host->request_redraw();
                              }));
    menu.push_back(submenu(tr("Step"), std::move(steps)));
    menu.push_back(item(tr("Actualize Pixels"), [host] { host->console("image resample"); }));
    if (!c.locked) {
        std::vector<MenuItem> divide;
        for (int n = 2; n <= 9; ++n)
            divide.push_back(
                item(fmt::sprintf(tr("Divide Into %d Images"), n), [store, host, image, n] {
                    {
                        auto lock = elements::lock_model();
                        if (!listed(*store, image))
                            return;
                        make_rgba(*image);
                    }
                    // make_rgba runs first, under the lock. Then 0..255 is split into n equal
                    // bands with one threshold line each: n = 4 gives 0–63.75, 63.75–127.5,
                    // 127.5–191.25 and 191.25–255.
                    const double band = 255.0 / n;
                    for (int i = 0; i < n; ++i)
                        host->console(fmt::format("image threshold {:.6f} {:.6f}", i * band,
                                                  i * band + band));
                }));
        menu.push_back(submenu(tr("ZDepth Divide"), std::move(divide)));
    }
    std::vector<MenuItem> edits;
    // Unlocking is offered only on a locked image and dividing only on an unlocked one; the other
    // image edits are always listed.
    if (c.locked)
        edits.push_back(
            item(tr("Unlock Manipulations"), [host] { host->console("image unlock"); }));
    const std::pair<const char*, const char*> image_lines[] = {
        {"Dither to 1 bit", "image dither"},
        {"Invert Image", "image invert"},
        {"Mirror Horizontal", "image mirror"},
        {"Flip Vertical", "image flip"},
        {"Rotate CW", "image cw"},
        {"Rotate CCW", "image ccw"},
        {"Save output.png", "image save output.png"},
    };
    // Labels are translated at build time; the console lines are fixed.
    for (const auto& [label, line] : image_lines)
        edits.push_back(item(tr(label), [host, line = std::string(line)] { host->console(line); }));
    menu.push_back(submenu(tr("Image"), std::move(edits)));
    std::vector<MenuItem> wizard, apply;
    // The script list is taken from the host when the menu is built; each script gives one wizard
    // item and one apply item.
    for (const auto& name : host_.raster_scripts()) {
        wizard.push_back(item(fmt::sprintf(tr("RasterWizard: %s"), name),
                              [host, name] { host->console("window open RasterWizard " + name); }));
        apply.push_back(item(fmt::sprintf(tr("Apply: %s"), name), [host, name] {
            host->console("image wizard " + name);
            host->console("");
        }));
    }
    menu.push_back(submenu(tr("RasterWizard"), std::move(wizard)));
    menu.push_back(submenu(tr("Apply Raster Script"), std::move(apply)));
}

void ContextMenuModel::branch_items(MenuTree& menu, const Context& c) {
    Elemental* store = &c.store;
    MenuHost* host = &c.host;
    const Node& node = c.node;
    switch (node.type) {
    case NODE_OPERATION_BRANCH:
        menu.push_back(item(tr("Clear All"), [host] { host->console("operation * delete"); }));
        if (node.children.size() > 1)
            menu.push_back(item(tr("Reverse Layer Order"), [store, host] {
                // Reverses the whole operation list, not only the emphasized operations, and hands
                // it back to the store in the new order.
                auto list = store->ops();
                std::reverse(list.begin(), list.end());
                store->reorder_operations(list);
                host->request_rebuild();
            }));
        menu.push_back(item(tr("Refresh Classification"), [store, host] {
            reclassify(*store);
            host->request_rebuild();
        }));
        menu.push_back(item(tr("Set Other/Blue/Red Classify"), [store] { store->load_default(); }));
        menu.push_back(item(tr("Set Basic Classification"), [store] { store->load_default2(); }));
        menu.push_back(item(tr("Add Operation"),
                            [store] { store->add_op(elements::LaserOperation::make()); }));
        return;
    case NODE_ELEMENTS_BRANCH:
        menu.push_back(item(tr("Clear All"), [host] { host->console("element * delete"); }));
        if (node.children.size() > 1)
            menu.push_back(item(tr("Reverse Layer Order"), [store, host] {
                auto list = store->elems();
                std::reverse(list.begin(), list.end());
                store->reorder_elements(list);
                host->request_rebuild();
            }));
        // The same reclassification as the operation branch's Refresh item.
        menu.push_back(item(tr("Reclassify Operations"), [store, host] {
            reclassify(*store);
            host->request_rebuild();
        }));
        return;
    case NODE_FILES_BRANCH:
        menu.push_back(item(tr("Clear All"), [store, host] {
            store->clear_files();
            host->request_rebuild();
        }));
        return;
    case NODE_FILE_FILE: {
        // A file node without a path gets an empty one, so it has Remove but no Reload.
        std::string path = node.filepath() ? *node.filepath() : std::string();
        menu.push_back(item(fmt::sprintf(tr("Remove: %s"), first_code_points(node.label(), 10)),
                            [store, host, path] {
                                // Removes the file entry by the path captured at build time, then
                                // clears the selection.
                                store->remove_files({path});
                                store->set_selected(std::vector<ElementPtr>{});
                                host->request_rebuild();
                            }));
        ReloadTexts texts{tr("Reload"), tr("Could not reload: %s"),
                          tr("%s is not a file that exists."), tr("%s cannot be read.")};
        if (!path.empty())
            menu.push_back(
                item(fmt::sprintf(tr("Reload %s"), base_name(path)), [store, host, path, texts] {
                    // Clearing first would lose the design to a file that is gone or unreadable.
                    if (auto why = unreadable(path, texts)) {
                        host->warn(texts.title, fmt::sprintf(texts.could_not, *why));
                        return;
                    }
                    // Keeps the current design so it can be put back if loading fails.
                    std::vector<ElementPtr> elements;
                    std::vector<OperationPtr> operations;
                    {
                        auto lock = elements::lock_model();
                        elements = store->elems();
                        operations = store->operation_slots();
                        store->clear_elements_and_operations();
                    }
                    // On failure, whatever the store holds after the load is cleared before the
                    // saved operations and elements are added back.
                    if (!host->load(path)) {
                        auto lock = elements::lock_model();
                        store->clear_elements_and_operations();
                        store->add_ops(operations);
                        store->add_elems(elements);
                    }
                    // The tree is rebuilt whether the load succeeded or the design was restored.
                    host->request_rebuild();
                }));
        return;
    }
    // Other node types get an empty menu.
    default:
        return;
    }
}

} // namespace vantrel::gui
