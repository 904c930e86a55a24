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

constexpr const char* operations_group = "operations";

// Sub-groups in index order ("2" before "10"); names that are not indices go last, by name.
std::vector<std::string> in_index_order(std::vector<std::string> names) {
    auto index = [](const std::string& n) -> std::optional<long long> {
        long long v = 0;
        auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
        if (n.empty() || ec != std::errc() || end != n.data() + n.size())
            return std::nullopt;
        return v;
    };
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

template <class T>
std::vector<std::pair<std::string, T>> entries_of(Device& root, const char* kind) {
    std::vector<std::pair<std::string, T>> out;
    for (auto& [name, entry] : root.registry().entries(kind))
        if (auto p = std::any_cast<T>(&entry.payload); p && *p)
            out.emplace_back(name, *p);
    return out;
}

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

void Elemental::finalize(Channel& channel) {
    auto* d = device();
    if (!d || !d->store())
        return;
    auto lock = lock_model();
    Preferences group = d->derive(operations_group);
    group.clear_persistent();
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
    d->store()->flush();
}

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
        if (!op->is_cut())
            continue;
        op->speed = 600.0;
        kept.push_back(std::move(op));
    }
    add_ops(kept);
    signal(SIGNAL_REBUILD_TREE);
}

void Elemental::load_default() {
    auto lock = lock_model();
    clear_operations();
    add_op(default_cut());
    classify(elems());
}

void Elemental::classify(const std::vector<ElementPtr>& elements) {
    auto lock = lock_model();
    auto live = ops();
    for (const auto& op : live)
        op->children.reserve(op->children.size() + elements.size());
    for (const auto& e : elements) {
        if (!e)
            continue;
        if (!live.empty()) {
            for (const auto& op : live)
                op->children.push_back(e);
            continue;
        }
        if (!e->has_stroke_value())
            continue;
        auto op = LaserOperation::make({{"operation", Value("Cut")}});
        op->color = *e->stroke;
        op->speed = 600.0;
        op->children.push_back(e);
        add_op(op);
        live.push_back(op);
    }
}

std::optional<StoreLoadResult> Elemental::load(const std::filesystem::path& path,
                                               const LoadOptions& options) {
    auto read = read_design(path, options);
    if (!read)
        return std::nullopt;
    // The last moment a cancel may come: after this the store changes whole.
    options.poll_cancel();
    auto loaded = commit_design(std::move(*read));
    options.report(1.0);
    return loaded;
}

std::optional<LoadResult> Elemental::read_design(const std::filesystem::path& path,
                                                 const LoadOptions& options) const {
    const std::string pathname = path.string();
    const std::string lowered = geom::ascii_lower(pathname);
    Device& kernel = root();
    for (const auto& [name, loader] : entries_of<std::shared_ptr<const Loader>>(kernel, "load")) {
        for (const auto& type : loader->load_types()) {
            for (const auto& ext : type.extensions) {
                if (ext.empty() || !lowered.ends_with(geom::ascii_lower(ext)))
                    continue;
                // The loader only reads the file and the kernel's settings.
                LoadOutcome outcome;
                try {
                    options.poll_cancel();
                    outcome = loader->load(kernel, path, options);
                } catch (const FileError&) {
                    throw;
                } catch (const Cancelled&) {
                    throw;
                } catch (...) {
                    throw FileError(pathname, reason_of(std::current_exception()));
                }
                if (std::holds_alternative<FileNotFound>(outcome))
                    return std::nullopt;
                auto* result = std::get_if<LoadResult>(&outcome);
                if (!result)
                    break; // declined: the next type or loader tries
                result->pathname = pathname;
                result->basename = path.filename().string();
                return std::move(*result);
            }
        }
    }
    return std::nullopt;
}

StoreLoadResult Elemental::commit_design(LoadResult result) {
    auto lock = lock_model();
    std::erase(result.elements, nullptr);
    files_[result.pathname] = result.elements;
    add_elems(result.elements);
    if (result.ops) {
        std::erase(*result.ops, nullptr);
        clear_operations();
        add_ops(*result.ops);
    }
    if (result.note)
        note_ = result.note;
    if (result.extent)
        count_design_load(root());
    return StoreLoadResult{std::move(result.elements), std::move(result.pathname),
                           std::move(result.basename), result.extent};
}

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
