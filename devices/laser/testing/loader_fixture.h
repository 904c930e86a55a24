#pragma once
// For the laser loaders' tests: a store on a kernel and files written to a folder of the
// test's own, removed afterwards.
#include "kernel/elements/testing/store_test.h"
#include "kernel/testing/own_temp_folder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantrel::laser::testing {

class LoaderFixture : public elements::testing::StoreTest {
protected:
    ~LoaderFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path file(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(folder);
        const auto p = folder / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    static std::string read_all(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    const std::filesystem::path folder = vantrel::testing::own_temp_folder("vantrel_laser_");
};

} // namespace vantrel::laser::testing
