// The store's work on operations and files: restoring and persisting the live operations,
// the default operation, classification, and loading and saving through the registry.
#include "kernel/device.h"
#include "kernel/elements/design_loads.h"
#include "kernel/elements/elemental.h"
#include "kernel/preferences.h"
#include "platform/geom/ascii_case.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace vantrel::elements {
namespace {

// Preferences group holding one numbered sub-group per live operation; finalize writes it and boot
// reads it back.
constexpr const char* operations_group = "operations";

// Sub-groups in index order ("2" before "10"); names that are not indices go last, by name.
std::vector<std::string> in_index_order(std::vector<std::string> names) {
    // Parses the whole name as a decimal integer; an empty name, a non-number or trailing
    // characters such as "3a" give nullopt.
    auto index = [](const std::string& n) -> std::optional<long long> {
        long long v = 0;
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
        if (n.empty() || ec != std::errc() || end != n.data() + n.size())
            return std::nullopt;
        return v;
    };
    // Two indices compare by value, so "2" precedes "10"; an index precedes any non-index; two
    // non-indices compare as strings. The sort is stable, so "07" and "7", both 7, keep their
    // input order.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        auto ia = index(a), ib = index(b);
        if (ia && ib)
            return *ia < *ib;
        if (ia || ib)
            return ia.has_value();
        return a < b;
    });
    return names;
}

OperationPtr default_cut() {
    auto op = LaserOperation::make({{"operation", Value("Cut")}});
    op->color = geom::Color::from_rgb(255, 0, 0);
    op->speed = 600.0;
    return op;
}

// Collects the entries of one registry kind whose payload holds exactly a T that is non-null;
// any_cast on a pointer yields null for another type, so such entries are skipped rather than
// thrown on.
template <class T>
std::vector<std::pair<std::string, T>> entries_of(Device& root, const char* kind) {
    std::vector<std::pair<std::string, T>> out;
    for (auto& [name, entry] : root.registry().entries(kind))
        if (auto p = std::any_cast<T>(&entry.payload); p && *p)
            out.emplace_back(name, *p);
    return out;
}

// Turns a captured exception into text for FileError: what() for a std::exception, "unknown error"
// for anything else.
std::string reason_of(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// Does nothing without a device store. The group is cleared first, then each live operation is
// written to the sub-group named by its position from 0, the order boot's in_index_order reads
// back. Attributes whose names start with '_' and values that are absent or none are not written.
void Elemental::finalize(Channel& channel) {
    auto* d = device();
    if (!d || !d->store())
        return;
    auto lock = lock_model();
    Preferences group = d->derive(operations_group);
    group.clear_persistent();
    // The store's tests show ops() lists only cut operations, so other kinds are not written here.
    auto live = ops();
    for (std::size_t i = 0; i < live.size(); ++i) {
        Preferences entry = group.derive(std::to_string(i));
        for (const auto& name : live[i]->attribute_names()) {
            if (name.front() == '_')
                continue;
            auto value = live[i]->get_attr(name);
            if (value && !value->is_none())
                entry.write_persistent(name, *value);
        }
    }
}

// Without a device store, or with no saved sub-group, the red default cut is installed instead.
// Otherwise each sub-group, in index order, is loaded into a fresh operation, and the kept ones
// are added together before the tree is rebuilt.
void Elemental::boot() {
    auto* d = device();
    auto lock = lock_model();
    if (!d || !d->store()) {
        load_default();
        return;
    }
    Preferences group = d->derive(operations_group);
    auto names = in_index_order(group.derivable());
    if (names.empty()) {
        load_default();
        return;
    }
    std::vector<OperationPtr> kept;
    for (const auto& name : names) {
        auto op = LaserOperation::make();
        Preferences entry = group.derive(name);
        // A field missing from the group comes back as its type's zero (a missing `output` is
        // false, `passes` 0).
        entry.load_persistent_object(*op);
        // Sub-groups that load as a non-cut are dropped; if none is a cut, kept is empty and the
        // store ends with no operation, since load_default is not called on this path.
        if (!op->is_cut())
            continue;
        // Set after loading, so any persisted speed is replaced by 600.
        op->speed = 600.0;
        kept.push_back(std::move(op));
    }
    add_ops(kept);
    signal(SIGNAL_REBUILD_TREE);
}

// Replaces every operation with the red cut, then classifies all current elements, so each becomes
// one of its children.
void Elemental::load_default() {
    auto lock = lock_model();
    clear_operations();
    add_op(default_cut());
    classify(elems());
}

void Elemental::classify(const std::vector<ElementPtr>& elements) {
    classify(elements, {});
}

// Appends the elements from `first` onward, nulls skipped, to every live operation's children.
// `ready` holds prebuilt lists taken from the back, one per operation until they run out; later
// operations copy from `elements`. Example: elements {a without stroke, b with a blue stroke, c}
// and no live operation give a blue Cut, first at b, skipped 1, children {b, c}.
void Elemental::classify(const std::vector<ElementPtr>& elements,
                         std::vector<std::vector<ElementPtr>> ready) {
    auto lock = lock_model();
    auto live = ops();
    // With no live operation, the first element with a stroke colour starts a "Cut" of its
    // colour, which takes that element and every one after it.
    auto first = elements.begin();
    if (live.empty()) {
        first = std::find_if(elements.begin(), elements.end(),
                             [](const ElementPtr& e) { return e && e->has_stroke_value(); });
        if (first == elements.end())
            return;
        auto op = LaserOperation::make({{"operation", Value("Cut")}});
        op->color = *(*first)->stroke;
        op->speed = 600.0;
        add_op(op);
        live.push_back(op);
    }
    // Counts non-null elements before `first`, the same number of leading entries each ready list
    // must lose; ready lists come from prepare_design, which has already dropped nulls.
    const auto skipped = std::count_if(elements.begin(), first, [](const auto& e) { return e; });
    for (const auto& op : live) {
        auto& children = op->children;
        if (!ready.empty()) {
            auto list = std::move(ready.back());
            ready.pop_back();
            list.erase(list.begin(), list.begin() + skipped);
            // An empty operation takes the list's buffer whole instead of copying it.
            if (children.empty())
                children = std::move(list);
            else
                children.insert(children.end(), std::make_move_iterator(list.begin()),
                                std::make_move_iterator(list.end()));
            continue;
        }
        children.reserve(children.size() + static_cast<std::size_t>(elements.end() - first));
        for (auto it = first; it != elements.end(); ++it)
            if (*it)
                children.push_back(*it);
    }
}

// Returns nullopt when no loader took the file or a loader reported it missing. A cancel raises
// Cancelled before commit_design, so the store is left as it was; progress 1.0 is reported only
// after the commit.
std::optional<StoreLoadResult> Elemental::load(const std::filesystem::path& path,
                                               const LoadOptions& options) {
    auto read = read_design(path, options);
    if (!read)
        return std::nullopt;
    auto prepared = prepare_design(std::move(*read));
    // The last moment a cancel may come: after this the store changes whole.
    options.poll_cancel();
    auto loaded = commit_design(std::move(prepared));
    options.report(1.0);
    return loaded;
}

// Without a given memory budget, one is derived from the file's size (0 when it cannot be read)
// and the load_memory_limit setting. Loaders, their types and extensions are tried in order; an
// extension matches when it is a case-insensitive suffix of the path, so "Art.SVG" matches "svg".
std::optional<LoadResult> Elemental::read_design(const std::filesystem::path& path,
                                                 const LoadOptions& options) const {
    const std::string pathname = path.string();
    const std::string lowered = geom::ascii_lower(pathname);
    Device& kernel = root();
    LoadOptions budgeted = options;
    if (!budgeted.memory_budget) {
        std::error_code ec;
        const std::uintmax_t file_bytes = std::filesystem::file_size(path, ec);
        LoadBudgetLimit limit =
            load_budget_for(ec ? 0 : file_bytes, settings::load_memory_limit.on(kernel).get());
        budgeted.memory_budget = limit.bytes;
        budgeted.memory_budget_source = std::move(limit.source);
    }
    for (const auto& [name, loader] : entries_of<std::shared_ptr<const Loader>>(kernel, "load")) {
        for (const auto& type : loader->load_types()) {
            for (const auto& ext : type.extensions) {
                if (ext.empty() || !lowered.ends_with(geom::ascii_lower(ext)))
                    continue;
                // The loader only reads the file and the kernel's settings.
                LoadOutcome outcome;
                // FileError and Cancelled pass through unchanged; any other exception becomes a
                // FileError naming the path.
                try {
                    options.poll_cancel();
                    outcome = loader->load(kernel, path, budgeted);
                } catch (const FileError&) {
                    throw;
                } catch (const Cancelled&) {
                    throw;
                } catch (...) {
                    throw FileError(pathname, reason_of(std::current_exception()));
                }
                // A missing file ends the search across all loaders, not just this one.
                if (std::holds_alternative<FileNotFound>(outcome))
                    return std::nullopt;
                auto* result = std::get_if<LoadResult>(&outcome);
                if (!result)
                    break; // declined: the next type or loader tries
                // Overwrites whatever names the loader set with the path actually asked for.
                result->pathname = pathname;
                result->basename = path.filename().string();
                return std::move(*result);
            }
        }
    }
    return std::nullopt;
}

// Runs without the model lock. Drops null elements and operations and registers each element. When
// classify_into is given and the file brings operations, it becomes their number of cuts: ops
// {Cut, Engrave, Cut} give 2 ready copies of the element list, one per cut.
PreparedDesign Elemental::prepare_design(LoadResult result,
                                         std::optional<std::size_t> classify_into) {
    std::erase(result.elements, nullptr);
    if (result.ops) {
        std::erase(*result.ops, nullptr);
        if (classify_into)
            classify_into = std::count_if(result.ops->begin(), result.ops->end(),
                                          [](const OperationPtr& op) { return op->is_cut(); });
    }
    // New elements: nothing but this design holds them yet.
    for (const auto& e : result.elements)
        register_item(e);
    PreparedDesign design;
    design.listed = result.elements;
    design.filed = result.elements;
    design.announced.assign(result.elements.begin(), result.elements.end());
    design.classify = classify_into.has_value();
    // With no live operation the classification makes one.
    if (classify_into)
        design.classified.assign(std::max<std::size_t>(*classify_into, 1), result.elements);
    design.read = std::move(result);
    return design;
}

// Under the model lock: the file's list replaces any earlier one under the same pathname, elements
// are appended and announced, operations and note are replaced when the file gives them, and a
// load is counted only when there is an extent. Operations are replaced before classify, so the
// ready lists pair with the file's own operations.
StoreLoadResult Elemental::commit_design(PreparedDesign design) {
    auto lock = lock_model();
    LoadResult& result = design.read;
    files_[result.pathname] = std::move(design.filed);
    // Into an empty store the listing takes the prepared list whole: a new buffer beside it
    // would be one more list of the design at the load's peak.
    if (elements_.empty())
        elements_ = std::move(design.listed);
    else
        elements_.insert(elements_.end(), std::make_move_iterator(design.listed.begin()),
                         std::make_move_iterator(design.listed.end()));
    signal(SIGNAL_ELEMENT_ADDED, {Value::list(std::move(design.announced))});
    if (result.ops) {
        clear_operations();
        add_ops(*result.ops);
    }
    if (result.note)
        note_ = result.note;
    if (result.extent)
        count_design_load(root());
    if (design.classify)
        classify(result.elements, std::move(design.classified));
    return StoreLoadResult{std::move(result.elements), std::move(result.pathname),
                           std::move(result.basename), result.extent};
}

// Commits a raw result in one step, with prepare_design's default classification.
StoreLoadResult Elemental::commit_design(LoadResult result) {
    return commit_design(prepare_design(std::move(result)));
}

// Builds a file-dialog filter of description|pattern pairs joined by '|'. Example: all=true and
// one type "Scalable Vector Graphics" with {"svg", "svgz"} give "All valid
// types|*.svg;*.svgz|Scalable Vector Graphics (svg)|*.svg;*.svgz".
std::string Elemental::load_types(bool all) const {
    std::vector<std::string> parts;
    std::vector<FileType> types;
    for (const auto& [name, loader] : entries_of<std::shared_ptr<const Loader>>(root(), "load"))
        for (auto& t : loader->load_types())
            types.push_back(std::move(t));
    auto patterns = [](const std::vector<std::string>& exts) {
        std::string out;
        for (const auto& e : exts)
            out += (out.empty() ? "*." : ";*.") + e;
        return out;
    };
    if (all) {
        std::vector<std::string> every;
        for (const auto& t : types)
            every.insert(every.end(), t.extensions.begin(), t.extensions.end());
        parts.push_back("All valid types");
        parts.push_back(patterns(every));
    }
    for (const auto& t : types) {
        parts.push_back(t.description + " (" +
                        (t.extensions.empty() ? std::string() : t.extensions.front()) + ")");
        parts.push_back(patterns(t.extensions));
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "|") + p;
    return out;
}

// The first saver type whose extension is a case-insensitive suffix of the path writes the file,
// version "default", under the model lock, and true is returned; false when no saver matches.
// Exceptions other than FileError become a FileError naming the path.
bool Elemental::save(const std::filesystem::path& path) {
    const std::string pathname = path.string();
    const std::string lowered = geom::ascii_lower(pathname);
    Device& kernel = root();
    for (const auto& [name, saver] : entries_of<std::shared_ptr<const Saver>>(kernel, "save")) {
        for (const auto& type : saver->save_types()) {
            for (const auto& ext : type.extensions) {
                if (ext.empty() || !lowered.ends_with(geom::ascii_lower(ext)))
                    continue;
                auto lock = lock_model();
                try {
                    saver->save(kernel, path, "default");
                } catch (const FileError&) {
                    throw;
                } catch (...) {
                    throw FileError(pathname, reason_of(std::current_exception()));
                }
                return true;
            }
        }
    }
    return false;
}

// One description|pattern pair per type, using only the first extension: "SVG (svg)|*.svg". A type
// without extensions yields "(...)|*.".
std::string Elemental::save_types() const {
    std::string out;
    for (const auto& [name, saver] : entries_of<std::shared_ptr<const Saver>>(root(), "save"))
        for (const auto& t : saver->save_types()) {
            const std::string ext = t.extensions.empty() ? std::string() : t.extensions.front();
            out += (out.empty() ? "" : "|") + t.description + " (" + ext + ")|*." + ext;
        }
    return out;
}

} // namespace vantrel::elements
