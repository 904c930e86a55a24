#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace vantrel {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for appending, readable by its owner only (also when it already existed wider),
// and never through a symbolic link: record files hold setting values and console lines.
// Null with errno set when it cannot be opened.
OwnedFile open_owner_only_for_append(const std::filesystem::path& path);

} // namespace vantrel
