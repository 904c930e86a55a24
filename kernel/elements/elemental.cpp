/*
 * Implements the store that holds the elements, the cut and other operations, the loaded files'
 * element lists, a note and the selection bounds, each read or changed under the model lock. Every
 * change is announced through signal, which counts the revision, marks design edits for the
 * signals that are not view-only, and forwards to the device. Selection, emphasis and highlight
 * are flags in each item's decorations. Emphasis drives the selection bounds, which
 * validate_bounds rebuilds from boxes cached per matrix. Removal first nulls slots, then announces
 * the removed items, then compacts with purge_unset; a removal that leaves no element counts a
 * scene emptying on the root device.
 */
#include "kernel/elements/elemental.h"

#include "kernel/device.h"
#include "kernel/elements/design_loads.h"
#include "kernel/kernel.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::elements {
namespace {

bool passes(const StoreDecor& d, const ItemFilter& f) {
    // A filter field left unset accepts either state, so {.emphasized = true} keeps the emphasized
    // items whatever their selection or highlight.
    return (!f.selected || d.selected == *f.selected) &&
           (!f.emphasized || d.emphasized == *f.emphasized) &&
           (!f.highlighted || d.highlighted == *f.highlighted);
}

Value bounds_value(const std::optional<Bounds>& b) {
    if (!b)
        return Value();
    // Four numbers in the order validate_bounds builds them: min x, min y, max x, max y. A null
    // Value means no bounds.
    return Value::list({(*b)[0], (*b)[1], (*b)[2], (*b)[3]});
}

// The store's signals that tell of the design itself, not of how it is looked at.
bool changes_design(std::string_view code) {
    // These signals change only how the design is viewed, so they still count a revision but do
    // not reach design_edited.
    for (const char* view_only : {SIGNAL_SELECTED, SIGNAL_HIGHLIGHTED, SIGNAL_EMPHASIZED,
                                  SIGNAL_SELECTED_BOUNDS, SIGNAL_REBUILD_TREE})
        if (code == view_only)
            return false;
    return true;
}

const void* identity(const Item& item) {
    // The address of whichever pointer the item holds, so items are compared by identity rather
    // than by content.
    return std::visit([](const auto& p) -> const void* { return p.get(); }, item);
}

} // namespace

Elemental::Elemental()
    : Module(instance_name) {}
Elemental::~Elemental() = default;

Device& Elemental::root() const {
    return device()->device_root();
}

void Elemental::attach(Device& device, const std::string& name, Channel& channel) {
    // When the root is a Kernel, the kernel is pointed at this store, and elements_of looks there
    // first.
    if (auto* kernel = dynamic_cast<Kernel*>(&device.device_root()))
        kernel->set_elements(shared_from_this());
    Module::attach(device, name, channel);
}

void Elemental::detach(Device& device, Channel& channel) {
    Module::detach(device, channel);
    // The pointer is cleared only if it still names this store, so detaching an older store leaves
    // a newer one in place.
    if (auto* kernel = dynamic_cast<Kernel*>(&device.device_root()))
        if (kernel->elements().get() == this)
            kernel->set_elements(nullptr);
}

void Elemental::signal(const char* code, std::vector<Value> values) {
    // Every signal counts, view-only ones included.
    revision_.fetch_add(1, std::memory_order_relaxed);
    if (changes_design(code))
        design_edited();
    if (auto* d = device())
        d->signal(code, std::move(values));
}

void Elemental::release_cache(std::shared_ptr<RenderCache> cache) {
    if (!cache)
        return;
    // Toolkit resources belong to the GUI thread; a console loop may get here on a scheduler
    // thread.
    if (auto* d = device())
        if (auto* kernel = dynamic_cast<Kernel*>(&d->device_root())) {
            // The cache moves into the task, which keeps it alive until release runs there.
            // Without a kernel, release runs at once on the calling thread.
            kernel->run_later([cache = std::move(cache)] { cache->release(); });
            return;
        }
    cache->release();
}

// --- decorations ---

template <class P>
void Elemental::set_flag(const P& item, bool StoreDecor::*flag, bool on, const char* code,
                         bool recompute) {
    if (!item)
        return;
    auto lock = lock_model();
    // The signal below fires even when the flag already had the value; only the bounds
    // recomputation depends on an actual change.
    const bool changed = item->deco.*flag != on;
    item->deco.*flag = on;
    signal(code, {Value(item)});
    // Only a change of emphasis can move the selection bounds.
    if (recompute && changed)
        recompute_bounds();
}

void Elemental::register_item(const ElementPtr& e) {
    // Resets every decoration to its default, so an item registered again starts unselected,
    // without cache, icon or cached box.
    if (e)
        e->deco = StoreDecor{};
}
void Elemental::register_item(const OperationPtr& op) {
    if (op)
        op->deco = StoreDecor{};
}

template <class P> void Elemental::unregister_any(const P& item) {
    if (!item)
        return;
    // Each unset step below goes through set_flag, so each one signals even for a flag already
    // off. Only an emphasized item triggers a bounds recomputation, and modified then drops the
    // cached box.
    release_cache(std::move(item->deco.cache));
    item->deco.cache.reset();
    item->deco.icon.reset();
    unselect(item);
    unemphasize(item);
    unhighlight(item);
    modified(item);
}
void Elemental::unregister_item(const ElementPtr& e) {
    unregister_any(e);
}
void Elemental::unregister_item(const OperationPtr& op) {
    unregister_any(op);
}

void Elemental::select(const ElementPtr& e) {
    set_flag(e, &StoreDecor::selected, true, SIGNAL_SELECTED, false);
}
void Elemental::select(const OperationPtr& op) {
    set_flag(op, &StoreDecor::selected, true, SIGNAL_SELECTED, false);
}
void Elemental::unselect(const ElementPtr& e) {
    set_flag(e, &StoreDecor::selected, false, SIGNAL_SELECTED, false);
}
void Elemental::unselect(const OperationPtr& op) {
    set_flag(op, &StoreDecor::selected, false, SIGNAL_SELECTED, false);
}
void Elemental::highlight(const ElementPtr& e) {
    set_flag(e, &StoreDecor::highlighted, true, SIGNAL_HIGHLIGHTED, false);
}
void Elemental::highlight(const OperationPtr& op) {
    set_flag(op, &StoreDecor::highlighted, true, SIGNAL_HIGHLIGHTED, false);
}
void Elemental::unhighlight(const ElementPtr& e) {
    set_flag(e, &StoreDecor::highlighted, false, SIGNAL_HIGHLIGHTED, false);
}
void Elemental::unhighlight(const OperationPtr& op) {
    set_flag(op, &StoreDecor::highlighted, false, SIGNAL_HIGHLIGHTED, false);
}
void Elemental::emphasize(const ElementPtr& e) {
    set_flag(e, &StoreDecor::emphasized, true, SIGNAL_EMPHASIZED, true);
}
void Elemental::emphasize(const OperationPtr& op) {
    set_flag(op, &StoreDecor::emphasized, true, SIGNAL_EMPHASIZED, true);
}
void Elemental::unemphasize(const ElementPtr& e) {
    set_flag(e, &StoreDecor::emphasized, false, SIGNAL_EMPHASIZED, true);
}
void Elemental::unemphasize(const OperationPtr& op) {
    set_flag(op, &StoreDecor::emphasized, false, SIGNAL_EMPHASIZED, true);
}

// The selection bounds are recomputed against the stored ones rather than cleared first, so
// a move of several elements announces the new bounds once, and only when they changed.
void Elemental::modified(const ElementPtr& e) {
    if (!e)
        return;
    auto lock = lock_model();
    // The cached box is checked only against the matrix, so a geometry edit under the same matrix
    // would otherwise keep a stale box.
    e->deco.bounds.reset();
    if (e->deco.emphasized)
        recompute_bounds();
    signal(SIGNAL_MODIFIED, {Value(e)});
}
void Elemental::modified(const OperationPtr& op) {
    if (!op)
        return;
    auto lock = lock_model();
    op->deco.bounds.reset();
    signal(SIGNAL_MODIFIED, {Value(op)});
}

void Elemental::altered(const ElementPtr& e) {
    if (!e)
        return;
    auto lock = lock_model();
    release_cache(std::move(e->deco.cache));
    e->deco.cache.reset();
    e->deco.icon.reset();
    e->deco.bounds.reset();
    // Recomputed whether or not the element is emphasized; this is skipped while a removal defers
    // it.
    recompute_bounds();
    signal(SIGNAL_ALTERED, {Value(e)});
}
void Elemental::altered(const OperationPtr& op) {
    if (!op)
        return;
    auto lock = lock_model();
    release_cache(std::move(op->deco.cache));
    op->deco.cache.reset();
    op->deco.icon.reset();
    op->deco.bounds.reset();
    // Operations never enter the selection bounds, which take in only elements, but the bounds are
    // still revalidated directly.
    validate_bounds();
    signal(SIGNAL_ALTERED, {Value(op)});
}

// --- listing ---

std::vector<OperationPtr> Elemental::ops(const ItemFilter& filter) const {
    auto lock = lock_model();
    std::vector<OperationPtr> out;
    for (const auto& op : operations_)
        if (op && op->is_cut() && passes(op->deco, filter))
            out.push_back(op);
    return out;
}

std::vector<ElementPtr> Elemental::elems(const ItemFilter& filter) const {
    auto lock = lock_model();
    std::vector<ElementPtr> out;
    out.reserve(elements_.size());
    for (const auto& e : elements_)
        if (e && passes(e->deco, filter))
            out.push_back(e);
    return out;
}

std::vector<Item> Elemental::items(const ItemFilter& filter) const {
    auto lock = lock_model();
    std::vector<Item> out;
    // Operations come before elements. The lock is held across both listings, which lock again
    // recursively, so both come from the same state.
    for (auto& op : ops(filter))
        out.emplace_back(std::move(op));
    for (auto& e : elems(filter))
        out.emplace_back(std::move(e));
    return out;
}

ElementPtr Elemental::first_element(const ItemFilter& filter) const {
    auto lock = lock_model();
    for (const auto& e : elements_)
        if (e && passes(e->deco, filter))
            return e;
    return nullptr;
}

bool Elemental::has_emphasis() const {
    return first_element({.emphasized = true}) != nullptr;
}

std::size_t Elemental::count_elems(const ItemFilter& filter) const {
    auto lock = lock_model();
    return std::count_if(elements_.begin(), elements_.end(),
                         [&](const ElementPtr& e) { return e && passes(e->deco, filter); });
}

std::size_t Elemental::count_op(const ItemFilter& filter) const {
    return ops(filter).size();
}

OperationPtr Elemental::get_op(std::size_t index, const ItemFilter& filter) const {
    auto list = ops(filter);
    // Builds the whole filtered list on every call.
    return index < list.size() ? list[index] : nullptr;
}

ElementPtr Elemental::get_elem(std::size_t index, const ItemFilter& filter) const {
    auto lock = lock_model();
    for (const auto& e : elements_)
        if (e && passes(e->deco, filter) && index-- == 0)
            return e;
    return nullptr;
}

std::vector<OperationPtr> Elemental::operation_slots() const {
    auto lock = lock_model();
    // A raw copy of the slots, which may include nulled slots if called while a removal is under
    // way on the same thread.
    return operations_;
}

std::vector<ElementPtr> Elemental::element_slots() const {
    auto lock = lock_model();
    return elements_;
}

// --- adding, clearing, removing ---

void Elemental::add_op(const OperationPtr& op) {
    if (!op)
        return;
    auto lock = lock_model();
    operations_.push_back(op);
    register_item(op);
    signal(SIGNAL_OPERATION_ADDED, {Value(op)});
}

void Elemental::add_ops(const std::vector<OperationPtr>& list) {
    auto lock = lock_model();
    std::vector<Value> added;
    for (const auto& op : list) {
        if (!op)
            continue;
        operations_.push_back(op);
        // Every non-null operation is stored and announced, but decorations are reset only for cut
        // ones.
        if (op->is_cut())
            register_item(op);
        added.emplace_back(op);
    }
    // A single signal carries the whole list, and it is sent even when nothing was added.
    signal(SIGNAL_OPERATION_ADDED, {Value::list(std::move(added))});
}

void Elemental::add_elem(const ElementPtr& e) {
    if (!e)
        return;
    auto lock = lock_model();
    elements_.push_back(e);
    register_item(e);
    signal(SIGNAL_ELEMENT_ADDED, {Value(e)});
}

void Elemental::add_elems(const std::vector<ElementPtr>& list) {
    auto lock = lock_model();
    std::vector<Value> added;
    added.reserve(list.size());
    elements_.reserve(elements_.size() + list.size());
    for (const auto& e : list) {
        if (!e)
            continue;
        elements_.push_back(e);
        register_item(e);
        added.emplace_back(e);
    }
    signal(SIGNAL_ELEMENT_ADDED, {Value::list(std::move(added))});
}

void Elemental::clear_operations() {
    auto lock = lock_model();
    // Moved out, then cleared, so the member is surely empty while the old items are unregistered
    // and announced.
    auto old = std::move(operations_);
    operations_.clear();
    for (const auto& op : old) {
        if (!op)
            continue;
        unregister_item(op);
        signal(SIGNAL_OPERATION_REMOVED, {Value(op)});
    }
}

void Elemental::clear_elements() {
    auto lock = lock_model();
    auto old = std::move(elements_);
    elements_.clear();
    // The files stay listed, with none of their elements.
    for (auto& [path, list] : files_)
        list.clear();
    // With the list emptied first, each unemphasize recomputes over nothing, not over all.
    bool removed = false;
    for (const auto& e : old) {
        if (!e)
            continue;
        // Set only for a non-null slot, so clearing an already empty store counts no emptying.
        removed = true;
        unregister_item(e);
        signal(SIGNAL_ELEMENT_REMOVED, {Value(e)});
    }
    if (removed)
        note_if_emptied();
}

void Elemental::note_if_emptied() {
    // Null slots count as empty, so this also holds in the middle of a removal, before purge_unset
    // runs.
    if (std::any_of(elements_.begin(), elements_.end(), [](const ElementPtr& e) { return !!e; }))
        return;
    if (Device* owner = device())
        count_scene_emptying(owner->device_root());
}

void Elemental::clear_files() {
    auto lock = lock_model();
    files_.clear();
}

void Elemental::clear_note() {
    set_note(std::nullopt);
}

void Elemental::clear_elements_and_operations() {
    auto lock = lock_model();
    clear_elements();
    clear_operations();
}

void Elemental::clear_all() {
    auto lock = lock_model();
    clear_elements();
    clear_operations();
    clear_files();
    clear_note();
    // After clearing, no element is emphasized, so any bounds held become none and that change is
    // signalled.
    validate_bounds();
}

std::map<std::string, std::vector<ElementPtr>> Elemental::files() const {
    auto lock = lock_model();
    return files_;
}

void Elemental::remove_files(const std::vector<std::string>& paths) {
    auto lock = lock_model();
    for (const auto& p : paths)
        files_.erase(p);
}

void Elemental::recompute_bounds() {
    // While a removal defers, emphasized elements leaving the store do not each rebuild the
    // bounds; the removal validates once at its end.
    if (bounds_deferred_ > 0)
        return;
    validate_bounds();
}

void Elemental::remove_elements(const std::vector<ElementPtr>& list) {
    auto lock = lock_model();
    // One recomputation at the end instead of one per emphasized element removed.
    ++bounds_deferred_;
    struct Undefer {
        int& n;
        // Decrements on every way out, including an exception thrown from a signal, so the
        // deferral never stays on.
        ~Undefer() { --n; }
    } undefer{bounds_deferred_};
    // By address, so listing an element twice removes it once.
    std::unordered_set<const Element*> gone;
    for (const auto& e : list)
        if (e)
            gone.insert(e.get());
    // A file's list holds only what the store holds: the Files branch would otherwise offer
    // removed elements to its menus and property windows.
    for (auto& [path, loaded] : files_)
        std::erase_if(loaded, [&](const ElementPtr& e) { return gone.count(e.get()) > 0; });
    std::vector<ElementPtr> removed;
    for (auto& slot : elements_) {
        if (slot && gone.count(slot.get())) {
            removed.push_back(std::move(slot));
            // Slots are nulled in place rather than erased during the walk; purge_unset compacts
            // them afterwards.
            slot.reset();
        }
    }
    // Announced only after every removed slot is nulled, so no handler finds part of the list
    // still stored.
    for (const auto& e : removed) {
        unregister_item(e);
        signal(SIGNAL_ELEMENT_REMOVED, {Value(e)});
    }
    if (!removed.empty())
        note_if_emptied();
    // Also drops them from every operation's children and compacts both vectors.
    remove_elements_from_operations(list);
    validate_bounds();
}

void Elemental::remove_operations(const std::vector<OperationPtr>& list) {
    auto lock = lock_model();
    std::unordered_set<const LaserOperation*> gone;
    for (const auto& op : list)
        if (op)
            gone.insert(op.get());
    for (auto& slot : operations_) {
        if (slot && gone.count(slot.get())) {
            auto op = std::move(slot);
            slot.reset();
            // Each operation is unregistered and announced as its slot is nulled, one at a time.
            unregister_item(op);
            signal(SIGNAL_OPERATION_REMOVED, {Value(op)});
        }
    }
    purge_unset();
}

// By identity: deleting a copy of an element must not take the original out of its
// operations (the copy compares equal to it in every field).
void Elemental::remove_elements_from_operations(const std::vector<ElementPtr>& list) {
    auto lock = lock_model();
    std::unordered_set<const Element*> gone;
    for (const auto& e : list)
        if (e)
            gone.insert(e.get());
    for (const auto& op : operations_) {
        if (!op)
            continue;
        std::erase_if(op->children, [&](const ElementPtr& e) { return gone.count(e.get()) > 0; });
    }
    purge_unset();
}

void Elemental::purge_unset() {
    auto lock = lock_model();
    std::erase(operations_, nullptr);
    std::erase(elements_, nullptr);
}

namespace {

// Puts `order` into the slots that pass `listed`, when it holds exactly those slots' items.
template <class P, class Listed>
bool reorder_slots(std::vector<P>& slots, const std::vector<P>& order, Listed listed) {
    // Records the positions of listed slots and how many times each item address appears there.
    std::vector<std::size_t> places;
    std::unordered_map<const void*, int> count;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] && listed(*slots[i])) {
            places.push_back(i);
            ++count[slots[i].get()];
        }
    }
    // Every check comes before any write, so a failed reorder leaves the slots untouched. No
    // signal is sent either way.
    if (places.size() != order.size())
        return false;
    for (const auto& item : order)
        if (!item || --count[item.get()] < 0)
            return false;
    for (std::size_t k = 0; k < places.size(); ++k)
        slots[places[k]] = order[k];
    return true;
}

} // namespace

bool Elemental::reorder_elements(const std::vector<ElementPtr>& order) {
    auto lock = lock_model();
    return reorder_slots(elements_, order, [](const Element&) { return true; });
}

bool Elemental::reorder_operations(const std::vector<OperationPtr>& order) {
    auto lock = lock_model();
    return reorder_slots(operations_, order, [](const LaserOperation& op) { return op.is_cut(); });
}

std::optional<std::string> Elemental::note() const {
    auto lock = lock_model();
    return note_;
}

void Elemental::set_note(std::optional<std::string> note) {
    auto lock = lock_model();
    // An unchanged note sends no signal.
    if (note_ == note)
        return;
    note_ = std::move(note);
    signal(SIGNAL_NOTE, {});
}

// --- selection ---

void Elemental::set_selected(std::span<const Item> direct, std::span<const Item> nested) {
    auto lock = lock_model();
    std::unordered_set<const void*> in_direct, in_nested;
    for (const auto& item : direct)
        in_direct.insert(identity(item));
    for (const auto& item : nested)
        in_nested.insert(identity(item));
    // Emphasized means in either span, selected means in the direct span only. Items the store
    // does not hold are ignored.
    auto apply = [&](const auto& item) {
        const bool sel = in_direct.count(item.get()) > 0;
        const bool emph = sel || in_nested.count(item.get()) > 0;
        if (item->deco.emphasized != emph) {
            // Emphasis is set directly rather than through emphasize, so no per-item recomputation
            // happens; validate_bounds runs once at the end.
            item->deco.emphasized = emph;
            signal(SIGNAL_EMPHASIZED, {Value(item)});
        }
        if (item->deco.selected != sel) {
            if (sel)
                select(item);
            else
                unselect(item);
        }
    };
    for (const auto& e : elements_)
        if (e)
            apply(e);
    for (const auto& op : operations_)
        if (op && op->is_cut())
            apply(op);
    validate_bounds();
}

void Elemental::set_selected(const std::vector<ElementPtr>& direct) {
    std::vector<Item> items(direct.begin(), direct.end());
    // Nothing nested, so only the given elements end up emphasized.
    set_selected(items);
}

void Elemental::set_selected_by_position(geom::Point point) {
    auto lock = lock_model();
    // A point inside the current selection bounds leaves the selection as it is.
    if (selection_bounds_ && has_emphasis()) {
        const auto& b = *selection_bounds_;
        if (geom::BBox(b[0], b[1], b[2], b[3]).contains(point))
            return;
    }
    // Searched from the last stored element back, so the last one whose box contains the point
    // wins. A text has no box and is never picked, and a miss clears the selection.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const auto& e = *it;
        if (!e)
            continue;
        if (auto box = e->transformed_bbox(); box && box->contains(point)) {
            set_selected(std::vector<ElementPtr>{e});
            return;
        }
    }
    set_selected(std::vector<ElementPtr>{});
}

void Elemental::move_selected(double dx, double dy) {
    auto lock = lock_model();
    auto moving = elems({.emphasized = true});
    // Translated after the existing matrix, so the offset is in scene units.
    for (const auto& e : moving)
        e->matrix.post_translate(dx, dy);
    // Every matrix moves before any modified call, so the first recomputation already sees the
    // final bounds and later ones find nothing new to announce.
    for (const auto& e : moving)
        modified(e);
}

// --- bounds ---

std::optional<Bounds> Elemental::bounds() const {
    auto lock = lock_model();
    return selection_bounds_;
}

void Elemental::validate_bounds() {
    auto lock = lock_model();
    geom::BBox box;
    for (const auto& e : elements_) {
        if (!e)
            continue;
        auto& d = e->deco;
        if (!d.emphasized)
            continue;
        auto& cached = d.bounds.cached;
        // Made only for emphasized elements, and rebuilt when missing or when the element's matrix
        // differs from the one it was made under.
        if (!cached || cached->matrix != e->matrix) {
            cached = std::make_unique<StoreDecor::CachedBounds>();
            cached->box = e->untransformed_bbox();
            cached->matrix = e->matrix;
        }
        if (cached->box)
            box.include(cached->box->corners_transformed(e->matrix));
    }
    std::optional<Bounds> fresh;
    if (!box.empty())
        fresh = Bounds{box.min_x, box.min_y, box.max_x, box.max_y};
    // Bounds are compared exactly and signalled only when they differ.
    if (fresh != selection_bounds_) {
        selection_bounds_ = fresh;
        signal(SIGNAL_SELECTED_BOUNDS, {bounds_value(fresh)});
    }
}

std::optional<geom::Point> Elemental::center() const {
    auto lock = lock_model();
    if (!selection_bounds_)
        return std::nullopt;
    const auto& b = *selection_bounds_;
    // Bounds (0, 0, 10, 20) give the point (5, 10).
    return geom::Point{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2};
}

void Elemental::ensure_positive_bounds() {
    auto lock = lock_model();
    if (!selection_bounds_)
        return;
    auto& b = *selection_bounds_;
    // Orders each axis, so (10, 5, 0, 0) becomes (0, 0, 10, 5). The signal is sent even when the
    // bounds were already ordered.
    b = Bounds{std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]),
               std::max(b[1], b[3])};
    signal(SIGNAL_SELECTED_BOUNDS, {bounds_value(selection_bounds_)});
}

void Elemental::update_bounds(geom::Point point) {
    auto lock = lock_model();
    // A box of zero size at the point.
    selection_bounds_ = Bounds{point.x, point.y, point.x, point.y};
    signal(SIGNAL_SELECTED_BOUNDS, {bounds_value(selection_bounds_)});
}

void Elemental::set_bounds(std::optional<Bounds> bounds) {
    auto lock = lock_model();
    // Stored without checking it against the elements; the next validate_bounds replaces it if it
    // differs.
    selection_bounds_ = bounds;
    signal(SIGNAL_SELECTED_BOUNDS, {bounds_value(selection_bounds_)});
}

std::optional<geom::BBox> Elemental::get_bounds() const {
    auto lock = lock_model();
    // Covers every element by the corners rule, whatever its selection.
    return bounding_box(std::span<const ElementPtr>(elements_));
}

std::optional<geom::BBox> Elemental::bounding_box(const Element& element) {
    return element.corners_bbox();
}

std::optional<geom::BBox> Elemental::bounding_box(std::span<const ElementPtr> elements) {
    auto lock = lock_model();
    geom::BBox box;
    for (const auto& e : elements)
        if (e)
            if (auto b = e->corners_bbox())
                box.include(*b);
    if (box.empty())
        return std::nullopt;
    return box;
}

// --- lookup ---

std::shared_ptr<Elemental> elements_of(const Device& device) {
    Device& root = device.device_root();
    // The kernel's store pointer is tried first, then a module of the store's instance name under
    // the root.
    if (auto* kernel = dynamic_cast<Kernel*>(&root))
        if (auto store = std::dynamic_pointer_cast<Elemental>(kernel->elements()))
            return store;
    return root.find_as<Elemental>("module", Elemental::instance_name);
}

void register_elemental(Device& kernel) {
    kernel.register_module(Elemental::instance_name,
                           class_entry<Elemental>(Elemental::instance_name));
}

} // namespace vantrel::elements
