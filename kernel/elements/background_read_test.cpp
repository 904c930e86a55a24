#include "kernel/elements/background_read.h"
#include "kernel/elements/testing/store_test.h"
#include "kernel/thread_registry.h"

#include <atomic>
#include <gtest/gtest.h>

namespace vantrel::elements {
namespace {

using testing::StoreTest;

// A loader that goes on reading, its cancel flag polled, until the test lets it finish; what it
// gives would change every part of the store: elements, operations, note and files.
class GatedLoader : public Loader {
public:
    std::vector<FileType> load_types() const override { return {{"Gated", {"gated"}, "x/y"}}; }
    LoadOutcome load(Device&, const std::filesystem::path& path,
                     const LoadOptions& options) const override {
        started = true;
        options.report(0.25);
        while (!release) {
            options.poll_cancel();
            std::this_thread::yield();
        }
        if (path.stem() == "broken")
            throw std::runtime_error("unexpected end of file");
        LoadResult r;
        r.elements = {Element::make(geom::parse_path("M0,0 L10,10"))};
        r.ops = std::vector<OperationPtr>{LaserOperation::make({{"operation", Value("Cut")}})};
        r.note = "from the file";
        r.extent = YExtent{0, 10};
        return r;
    }
    mutable std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};

class BackgroundReads : public StoreTest {
protected:
    BackgroundReads() {
        kernel->register_class("load", "Gated", loader_entry("Gated", loader));
        store->load_default();
        store->add_elem(square(0, 0, 10));
        store->set_note("before");
    }
    ~BackgroundReads() override { ThreadRegistry::instance().wait_all(); }

    // What the user sees of the store.
    std::string scene() const {
        std::string out;
        for (const auto& e : store->elems())
            out += e->repr() + ";";
        for (const auto& op : store->ops())
            out += op->repr() + "[" + std::to_string(op->children.size()) + "];";
        out += store->note().value_or("no note") + ";";
        for (const auto& [file, list] : store->files())
            out += file + ";";
        return out;
    }

    std::shared_ptr<GatedLoader> loader = std::make_shared<GatedLoader>();
};

// The dialog's Cancel may come while the loader works or just after it has finished: either
// way nothing of the file reaches the store and nothing of the store is lost.
TEST_F(BackgroundReads, ACancelLeavesTheStoreAsItWas) {
    for (const bool after_the_end : {false, true}) {
        SCOPED_TRACE(after_the_end ? "after the end" : "while reading");
        loader->release = false;
        loader->started = false;
        const std::string before = scene();
        // Made ready for a classifying commit, as the window's load does.
        BackgroundRead read(*kernel, store, "art.gated", {}, store->count_op());
        while (!loader->started)
            std::this_thread::yield();
        EXPECT_FALSE(read.wait_for(0.01));
        if (after_the_end) {
            loader->release = true;
            EXPECT_TRUE(read.wait_for(10));
        }
        read.cancel();
        EXPECT_THROW(read.take(), Cancelled);
        EXPECT_EQ(scene(), before);
    }
}

TEST_F(BackgroundReads, WhatIsReadReachesTheStoreOnlyWhenCommitted) {
    const std::string before = scene();
    BackgroundRead read(*kernel, store, "art.gated", {}, store->count_op());
    loader->release = true;
    auto result = read.take();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(read.progress(), 0.25);
    EXPECT_EQ(scene(), before);
    const auto loaded = store->commit_design(std::move(*result));
    EXPECT_EQ(loaded.basename, "art.gated");
    EXPECT_EQ(store->note(), "from the file");
    EXPECT_EQ(store->elems().size(), 2u);
    EXPECT_EQ(store->files().count("art.gated"), 1u);
    ASSERT_EQ(store->ops().size(), 1u) << "the file's operations replace the store's";
    EXPECT_EQ(store->ops().front()->children, loaded.elements) << "classified with the commit";
}

TEST_F(BackgroundReads, TakeGivesTheReadsFailureOrNothing) {
    loader->release = true;
    BackgroundRead broken(*kernel, store, "broken.gated", {});
    EXPECT_THROW(broken.take(), FileError);
    BackgroundRead unknown(*kernel, store, "art.unknown", {});
    EXPECT_FALSE(unknown.take()) << "no loader takes the file";
}

} // namespace
} // namespace vantrel::elements
