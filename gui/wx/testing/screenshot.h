#pragma once
// A picture of the whole display under build/screens/, to be looked at after the run.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace vantrel::gui::testing {

inline void save_screenshot(const std::string& name) {
    const std::filesystem::path screens = VANTREL_SCREENS_DIR;
    std::filesystem::create_directories(screens);
    const std::string command =
        "import -window root '" + (screens / (name + ".png")).string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace vantrel::gui::testing
