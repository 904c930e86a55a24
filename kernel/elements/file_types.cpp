#include "kernel/elements/file_types.h"

#include <fmt/format.h>
#include <fstream>
#include <random>
#include <system_error>

namespace vantrel::elements {

FileError::FileError(std::string path, std::string reason)
    : Error(fmt::format("{}: {}", path, reason))
    , path_(std::move(path))
    , reason_(std::move(reason)) {}

void Saver::save(Device& kernel, const std::filesystem::path& path,
                 std::string_view version) const {
    namespace fs = std::filesystem;
    std::random_device seed;
    const fs::path temp =
        path.parent_path() / fmt::format(".{}.{:08x}.tmp", path.filename().string(), seed());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw FileError(path.string(), "the file cannot be written");
        try {
            save(kernel, out, version);
            out.flush();
            if (!out)
                throw FileError(path.string(), "writing the file failed");
        } catch (...) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw FileError(path.string(), ec.message());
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
