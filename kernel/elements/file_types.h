#pragma once
// The contract between the element store and the loaders and savers registered on the kernel
// under the kinds "load" and "save". A registry entry carries its loader or saver object as
// payload (a std::shared_ptr<const Loader> or std::shared_ptr<const Saver>); they keep no
// state between calls and run on the caller's thread.
#include "kernel/base/errors.h"
#include "kernel/elements/element.h"
#include "kernel/elements/laser_operation.h"
#include "kernel/elements/load_budget.h"
#include "kernel/registry.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel {
class Device;
class Channel;
} // namespace vantrel

namespace vantrel::elements {

struct FileType {
    std::string description;             // "Scalable Vector Graphics"
    std::vector<std::string> extensions; // lower case, without the dot: "svg"
    std::string mime_type;               // "image/svg+xml"
};

struct LoadOptions {
    std::optional<double> svg_ppi;
    Channel* channel = nullptr; // where a loader may report; may be null
    // Told the fraction done (0 to 1) as a loader goes, on the loading thread; may be empty.
    std::function<void(double)> progress;
    // Set from any thread to stop the load: loaders poll it, the load throws Cancelled and the
    // store stays as it was. May be null.
    const std::atomic<bool>* cancel = nullptr;
    // The most the load may build, in bytes (load_budget.h): a loader counts what it makes
    // against it and refuses the file once the count passes it. When none is given the store
    // takes the setting `load_memory_limit` and the file's size (load_budget_for), and a
    // loader called alone the least budget.
    std::optional<std::size_t> memory_budget;
    // Where the budget came from, for the refusal (LoadBudgetLimit::source).
    std::string memory_budget_source;

    LoadBudget budget() const {
        return LoadBudget(memory_budget.value_or(least_load_budget_bytes), memory_budget_source);
    }
    void report(double fraction) const {
        if (progress)
            progress(fraction);
    }
    // Throws Cancelled once the flag is set.
    void poll_cancel() const {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw Cancelled();
    }
};

// The vertical extent of a loaded design in scene units. A design with nothing drawable has
// none, and then nobody moves the plot origin for it.
struct YExtent {
    double min_y = 0.0;
    double max_y = 0.0;
};

struct LoadResult {
    std::vector<ElementPtr> elements;
    std::optional<std::vector<OperationPtr>> ops; // replace the store's operations when given
    std::optional<std::string> note;              // replaces the note when given
    std::string pathname;
    std::string basename;
    std::optional<YExtent> extent;
};

// A loader's answer: the file is not there (the search stops), the loader passes (the next
// one tries), or the result. A damaged file throws, with the reason as message.
struct FileNotFound {};
struct LoadDeclined {};
using LoadOutcome = std::variant<FileNotFound, LoadDeclined, LoadResult>;

class Loader {
public:
    virtual ~Loader() = default;
    virtual std::vector<FileType> load_types() const = 0;
    // `kernel` is the root device: loaders read bed_width and bed_height from it.
    virtual LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                             const LoadOptions& options) const = 0;
};

class Saver {
public:
    virtual ~Saver() = default;
    virtual std::vector<FileType> save_types() const = 0;
    virtual std::vector<std::string> versions() const { return {"default"}; }
    virtual void save(Device& kernel, std::ostream& out, std::string_view version) const = 0;
    // Writes beside the target first and renames at the end, so a save that fails half-way
    // leaves the file that was there.
    virtual void save(Device& kernel, const std::filesystem::path& path,
                      std::string_view version) const;
};

// Registry entries carrying the object.
ClassEntry loader_entry(std::string class_name, std::shared_ptr<const Loader> loader);
ClassEntry saver_entry(std::string class_name, std::shared_ptr<const Saver> saver);

// A failure of a loader or saver, naming the file and the reason.
class FileError : public Error {
public:
    FileError(std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_, reason_;
};

} // namespace vantrel::elements
