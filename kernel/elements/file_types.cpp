/*
 * Implements the out-of-line parts of the loader and saver contract: FileError's message, the
 * path-based save that runs the stream save inside replace_file, and the registry entries that
 * carry a loader or saver as payload.
 */
#include "kernel/elements/file_types.h"

#include "kernel/file_replace.h"

#include <fmt/format.h>

namespace vantrel::elements {

// The message reads "path: reason", while path() and reason() keep both parts apart for callers.
FileError::FileError(std::string path, std::string reason)
    : Error(fmt::format("{}: {}", path, reason))
    , path_(std::move(path))
    , reason_(std::move(reason)) {}

void Saver::save(Device& kernel, const std::filesystem::path& path,
                 std::string_view version) const {
    try {
        replace_file(path, [&](std::ostream& out) { save(kernel, out, version); });
    } catch (const ReplaceError& failure) {
        // A ReplaceError from replace_file is raised again as FileError naming the target path.
        throw FileError(path.string(), failure.what());
    }
}

ClassEntry loader_entry(std::string class_name, std::shared_ptr<const Loader> loader) {
    ClassEntry entry;
    entry.class_name = std::move(class_name);
    entry.payload = std::move(loader);
    return entry;
}

ClassEntry saver_entry(std::string class_name, std::shared_ptr<const Saver> saver) {
    ClassEntry entry;
    entry.class_name = std::move(class_name);
    entry.payload = std::move(saver);
    return entry;
}

} // namespace vantrel::elements
