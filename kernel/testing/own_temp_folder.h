#pragma once
// A folder in the temporary folder for the running test alone.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vantrel::testing {

// Named by the process, since other builds run the same tests at the same time, and by the
// test. A parameterised test's name holds a "/" ("Reads/3"): kept, it would make a folder inside
// a folder, and removing the inner one would leave the outer one behind.
inline std::filesystem::path own_temp_folder(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return std::filesystem::temp_directory_path() /
           (prefix + std::to_string(::getpid()) + "-" + name);
}

} // namespace vantrel::testing
