#pragma once
// The element store, opened on the kernel as "Elemental": the elements (drawing order, last
// on top), the operations that group them for cutting, the files they came from, the project
// note and the bounds of the current selection. Every change is announced as a kernel signal.
//
// Every operation takes the model lock (model_lock.h) for its whole length; callers that read
// elements or operations they got from here, or change them in place, hold it too. Signals are
// queued under it and delivered later, so listeners see the state after the change.
//
// A removed item leaves an empty slot until purge_unset(); the listings skip empty slots. Only
// operations of kind "Cut" are live: listed, registered in bulk and classified into.
#include "kernel/elements/element.h"
#include "kernel/elements/file_types.h"
#include "kernel/elements/laser_operation.h"
#include "kernel/elements/model_lock.h"
#include "kernel/module.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel::elements {

// Kernel signal codes of the store (no device prefix).
inline constexpr const char* SIGNAL_SELECTED = "selected";
inline constexpr const char* SIGNAL_HIGHLIGHTED = "highlighted";
inline constexpr const char* SIGNAL_EMPHASIZED = "emphasized";
inline constexpr const char* SIGNAL_MODIFIED = "modified";
inline constexpr const char* SIGNAL_ALTERED = "altered";
inline constexpr const char* SIGNAL_ELEMENT_ADDED = "element_added";
inline constexpr const char* SIGNAL_ELEMENT_REMOVED = "element_removed";
inline constexpr const char* SIGNAL_OPERATION_ADDED = "operation_added";
inline constexpr const char* SIGNAL_OPERATION_REMOVED = "operation_removed";
inline constexpr const char* SIGNAL_SELECTED_BOUNDS = "selected_bounds";
inline constexpr const char* SIGNAL_REBUILD_TREE = "rebuild_tree";
// The project's note changed (a load, a new design, an edit); no payload.
inline constexpr const char* SIGNAL_NOTE = "note";

// A listing filter: a flag given keeps only the items whose flag equals it.
struct ItemFilter {
    std::optional<bool> selected = std::nullopt;
    std::optional<bool> emphasized = std::nullopt;
    std::optional<bool> highlighted = std::nullopt;
};

// [xmin, ymin, xmax, ymax] in scene units; a drag may leave them unordered until
// ensure_positive_bounds().
using Bounds = std::array<double, 4>;

// What the store's load answers: the elements added, the path, its base name and the
// design's vertical extent (none when nothing in it is drawable).
struct StoreLoadResult {
    std::vector<ElementPtr> elements;
    std::string pathname;
    std::string basename;
    std::optional<YExtent> extent;
};

using Item = std::variant<ElementPtr, OperationPtr>;

// A design read and made ready for the store off the model lock (Elemental::prepare_design):
// its elements registered, and every list the store keeps of them (the listing, the file's, the
// signal's, each operation's children) already filled. Its commit only moves them in, so the
// turn that holds the model lock stays short however large the design; the store is touched
// by nothing until then.
struct PreparedDesign {
    LoadResult read;
    std::vector<ElementPtr> listed;
    std::vector<ElementPtr> filed;
    std::vector<Value> announced;
    // The commit classifies the elements; one ready list per live operation expected.
    bool classify = false;
    std::vector<std::vector<ElementPtr>> classified;
};

class Elemental : public Module, public Bootable {
public:
    static constexpr const char* instance_name = "Elemental";

    Elemental();
    ~Elemental() override;

    std::string repr() const override { return "Elemental()"; }

    // Puts the store on the kernel (its `elements`) before the base attach.
    void attach(Device& device, const std::string& name, Channel& channel) override;
    void detach(Device& device, Channel& channel) override;
    // Writes the live operations to operations/<index>/<field>; nothing without a store.
    void finalize(Channel& channel) override;
    // Restores the stored cut operations (speed 600.0), or the default one when none is stored.
    void boot() override;

    // --- decorations and item signals ---
    // A new item's store decoration; touches only the item, so a design made ready off the
    // store (prepare_design) registers its elements the same way.
    static void register_item(const ElementPtr& e);
    static void register_item(const OperationPtr& op);
    void unregister_item(const ElementPtr& e);
    void unregister_item(const OperationPtr& op);
    void select(const ElementPtr& e);
    void select(const OperationPtr& op);
    void unselect(const ElementPtr& e);
    void unselect(const OperationPtr& op);
    void highlight(const ElementPtr& e);
    void highlight(const OperationPtr& op);
    void unhighlight(const ElementPtr& e);
    void unhighlight(const OperationPtr& op);
    void emphasize(const ElementPtr& e);
    void emphasize(const OperationPtr& op);
    void unemphasize(const ElementPtr& e);
    void unemphasize(const OperationPtr& op);
    // The matrix changed.
    void modified(const ElementPtr& e);
    void modified(const OperationPtr& op);
    // The geometry or style changed: the render cache and icon are dropped too.
    void altered(const ElementPtr& e);
    void altered(const OperationPtr& op);

    // Holds back the selection bounds over a run of changes (modified, altered, removals):
    // they are computed once, when the last such guard ends. Made under the model lock.
    class BoundsDeferral {
    public:
        explicit BoundsDeferral(Elemental& store)
            : store_(store) {
            ++store_.bounds_deferred_;
        }
        ~BoundsDeferral() {
            if (--store_.bounds_deferred_ == 0)
                store_.recompute_bounds();
        }
        BoundsDeferral(const BoundsDeferral&) = delete;
        BoundsDeferral& operator=(const BoundsDeferral&) = delete;

    private:
        Elemental& store_;
    };

    // --- listing ---
    std::vector<OperationPtr> ops(const ItemFilter& filter = {}) const;
    std::vector<ElementPtr> elems(const ItemFilter& filter = {}) const;
    std::vector<Item> items(const ItemFilter& filter = {}) const;
    ElementPtr first_element(const ItemFilter& filter = {}) const;
    bool has_emphasis() const;
    std::size_t count_elems(const ItemFilter& filter = {}) const;
    std::size_t count_op(const ItemFilter& filter = {}) const;
    // Null past the end ("index %d out of range" is the caller's answer).
    OperationPtr get_op(std::size_t index, const ItemFilter& filter = {}) const;
    ElementPtr get_elem(std::size_t index, const ItemFilter& filter = {}) const;
    // Every operation slot, empty ones and kinds other than "Cut" included.
    std::vector<OperationPtr> operation_slots() const;
    std::vector<ElementPtr> element_slots() const;
    // The element slots and the files as the store holds them, copied nothing: for a reader
    // that goes over a large design in steps. Valid only while the caller holds the model lock.
    const std::vector<ElementPtr>& element_slots_in_place() const { return elements_; }
    const std::map<std::string, std::vector<ElementPtr>>& files_in_place() const { return files_; }
    // A number that changes with every change the store announces: a reader that went over the
    // design in steps reads it again only when this moved. Code that changes an element in
    // place without telling the store is not seen here.
    std::uint64_t revision() const { return revision_.load(std::memory_order_relaxed); }
    // The same for the design alone: elements, operations, their fields and the note, not
    // what is selected, emphasized or highlighted. What a saved file is compared against.
    std::uint64_t design_revision() const {
        return design_revision_.load(std::memory_order_relaxed);
    }
    // A field of an element or operation changed in place, announced by its editor (a
    // property window) rather than by the store.
    void design_edited() { design_revision_.fetch_add(1, std::memory_order_relaxed); }

    // --- adding, clearing, removing ---
    void add_op(const OperationPtr& op);
    // Stores all, registers only the "Cut" ones, signals once with the list.
    void add_ops(const std::vector<OperationPtr>& list);
    void add_elem(const ElementPtr& e);
    void add_elems(const std::vector<ElementPtr>& list);
    void clear_operations();
    void clear_elements();
    void clear_files();
    void clear_note();
    void clear_elements_and_operations();
    void clear_all();
    // Each loaded file's path with those of its elements the store still holds.
    std::map<std::string, std::vector<ElementPtr>> files() const;
    void remove_files(const std::vector<std::string>& paths);
    // Each slot holding that very object (identity, never an equal-looking copy).
    void remove_elements(const std::vector<ElementPtr>& list);
    void remove_operations(const std::vector<OperationPtr>& list);
    void remove_elements_from_operations(const std::vector<ElementPtr>& list);
    void purge_unset();
    // The listed elements (operations: the live ones) put in the given order. `order` must hold
    // exactly the listed items, by identity; anything else changes nothing and gives false.
    bool reorder_elements(const std::vector<ElementPtr>& order);
    bool reorder_operations(const std::vector<OperationPtr>& order);

    std::optional<std::string> note() const;
    void set_note(std::optional<std::string> note);

    // --- selection ---
    // Members of `direct` are selected and emphasized; members of `nested` (found inside a
    // list of the selection) only emphasized. Everything else is unselected and unemphasized.
    void set_selected(std::span<const Item> direct, std::span<const Item> nested = {});
    void set_selected(const std::vector<ElementPtr>& direct);
    void set_selected_by_position(geom::Point point);
    // Translates every emphasized element by (dx, dy) after its own transform.
    void move_selected(double dx, double dy);

    // --- bounds ---
    std::optional<Bounds> bounds() const;
    void validate_bounds();
    std::optional<geom::Point> center() const;
    void ensure_positive_bounds();
    void update_bounds(geom::Point point);
    // The scene's drag writes the bounds directly.
    void set_bounds(std::optional<Bounds> bounds);
    // The box of every element, by the mapped-corners rule; nothing when none has a box.
    std::optional<geom::BBox> get_bounds() const;
    static std::optional<geom::BBox> bounding_box(const Element& element);
    static std::optional<geom::BBox> bounding_box(std::span<const ElementPtr> elements);

    // --- operations, classification, files ---
    // One red "Cut" at 600.0 replaces the operations and takes every element.
    void load_default();
    void load_default2() { load_default(); }
    // Appends each element to every live operation; with none, an element with a stroke
    // colour starts a "Cut" of that colour.
    void classify(const std::vector<ElementPtr>& elements);
    // Asks the registered loaders in order. Nothing for a missing file or a path no loader
    // takes. A loader that fails throws FileError and leaves the store as it was.
    std::optional<StoreLoadResult> load(const std::filesystem::path& path,
                                        const LoadOptions& options = {});
    // The two halves of load. read_design runs the loader and changes nothing: it takes no
    // model lock and may run on any thread. commit_design puts what was read into the store
    // whole, under the model lock.
    std::optional<LoadResult> read_design(const std::filesystem::path& path,
                                          const LoadOptions& options = {}) const;
    // Between the two, on the read's thread too: touches only the design. With
    // `classify_into` (the number of live operations the commit is expected to find; the
    // file's own ones count instead when it brings them) the commit also classifies the
    // elements. A wrong guess costs the commit time, never its result.
    static PreparedDesign prepare_design(LoadResult result,
                                         std::optional<std::size_t> classify_into = std::nullopt);
    StoreLoadResult commit_design(PreparedDesign design);
    StoreLoadResult commit_design(LoadResult result);
    std::string load_types(bool all = true) const;
    // True when a saver took the path; FileError when it failed.
    bool save(const std::filesystem::path& path);
    std::string save_types() const;

private:
    template <class P>
    void set_flag(const P& item, bool StoreDecor::*flag, bool on, const char* code, bool recompute);
    template <class P> void unregister_any(const P& item);
    void signal(const char* code, std::vector<Value> values = {});
    // classify, taking the `ready` lists (each equal to `elements` without its empty slots)
    // as operations' children whole instead of copying element by element.
    void classify(const std::vector<ElementPtr>& elements,
                  std::vector<std::vector<ElementPtr>> ready);
    void release_cache(std::shared_ptr<RenderCache> cache);
    // validate_bounds, unless a bulk change will do it once at its end.
    void recompute_bounds();
    // Counts an emptying of the scene when a removal left no element (model lock held).
    void note_if_emptied();
    Device& root() const;

    std::vector<OperationPtr> operations_;
    std::vector<ElementPtr> elements_;
    std::map<std::string, std::vector<ElementPtr>> files_;
    std::optional<std::string> note_;
    std::optional<Bounds> selection_bounds_;
    int bounds_deferred_ = 0;
    std::atomic<std::uint64_t> revision_ = 0;
    std::atomic<std::uint64_t> design_revision_ = 0;
};

// The store of a device's root: the kernel's `elements`, else the root's module instance
// "Elemental". Null when none is open.
std::shared_ptr<Elemental> elements_of(const Device& device);

// Registers the module "Elemental" on the kernel.
void register_elemental(Device& kernel);

} // namespace vantrel::elements
