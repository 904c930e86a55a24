#pragma once
// For the loaders' tests: a store on a kernel, a channel whose lines are kept, and loading a
// text written to a temporary file.
#include "kernel/channels.h"
#include "kernel/elements/testing/store_test.h"
#include "kernel/testing/own_temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <string>

namespace vantrel::io::testing {

class LoaderTest : public elements::testing::StoreTest {
protected:
    LoaderTest() {
        kernel->add_watcher("load", lines.watcher());
        options.channel = &kernel->channel("load");
    }
    ~LoaderTest() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // The text as a file of that name in a folder of this test's own.
    std::filesystem::path file(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder);
        const auto p = folder / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    elements::LoadResult load(const elements::Loader& loader, const std::filesystem::path& p) {
        auto outcome = loader.load(*kernel, p, options);
        if (!std::holds_alternative<elements::LoadResult>(outcome))
            ADD_FAILURE() << "no result for " << p;
        return std::get<elements::LoadResult>(std::move(outcome));
    }

    // Loading `text` as `name` through the store with only `loader` registered fails with a
    // FileError naming the file whose reason holds `says`, and the store keeps what it had.
    void expect_refused(std::shared_ptr<const elements::Loader> loader, const std::string& name,
                        const std::string& text, const std::string& says) {
        store->add_elem(square(0, 0, 10));
        kernel->register_class("load", "Loader", elements::loader_entry("Loader", loader));
        const auto p = file(name, text);
        try {
            store->load(p, options);
            ADD_FAILURE() << "loaded " << name;
        } catch (const elements::FileError& error) {
            EXPECT_THAT(error.reason(), ::testing::HasSubstr(says));
            EXPECT_EQ(error.path(), p.string());
        }
        EXPECT_EQ(store->count_elems(), 1u);
    }

    CaptureWatcher lines;
    elements::LoadOptions options;
    const std::filesystem::path folder = vantrel::testing::own_temp_folder("vantrel_io_");
};

} // namespace vantrel::io::testing
