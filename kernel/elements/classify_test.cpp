/*
 * Tests how the store classifies elements into operations, its default operation, the start-up
 * helpers, and how cut operations are saved and booted through a settings store. The live
 * operations here are the cuts: classify adds every element to each of them, and when there are
 * none it starts a cut from the first stroked element. PersistedOperations backs the device with a
 * memory store and boots a second device on the same store; a file-backed version is built only
 * when the wx store is available. The ClassifyingCommit cases build two identical worlds and check
 * that committing a prepared design ends the same as a plain commit followed by classify.
 */
#include "kernel/elements/startup_support.h"
#include "kernel/elements/testing/store_test.h"
#include "kernel/memory_store.h"
#include "platform/geom/parse_error.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#ifdef VANTREL_HAVE_WX_STORE
#include "kernel/store_wx/wx_config_store.h"
#endif

namespace vantrel::elements {
namespace {

using testing::blue;
using testing::red;
using testing::StoreTest;

// Booting with no settings store gives one red cut at 600 mm/s and 1000 ppi, holding every element
// added before the boot.
TEST_F(StoreTest, TheDefaultOperationIsARedCutAt600HoldingEveryElement) {
    auto a = square(0, 0, 10), b = square(20, 0, 10);
    store->add_elems({a, b});
    store->boot(); // no settings store: the default
    ASSERT_EQ(store->ops().size(), 1u);
    auto cut = store->ops().front();
    EXPECT_EQ(cut->operation, "Cut");
    EXPECT_EQ(cut->color, red);
    EXPECT_EQ(cut->speed, 600.0);
    EXPECT_EQ(cut->children, std::vector<ElementPtr>({a, b}));
    EXPECT_EQ(cut->text(), "Cut 600mm/s 1000ppi");
}

// Classify does not skip elements an operation already holds: two calls leave a twice in each cut,
// and the engrave between them gets nothing.
TEST_F(StoreTest, ClassifyingTwiceDuplicatesIntoEveryLiveOperation) {
    auto cut1 = LaserOperation::make({{"operation", Value("Cut")}});
    auto cut2 = LaserOperation::make({{"operation", Value("Cut")}});
    auto engrave = LaserOperation::make({{"operation", Value("Engrave")}});
    store->add_ops({cut1, engrave, cut2});
    auto a = square(0, 0, 10);
    store->classify({a});
    store->classify({a});
    EXPECT_EQ(cut1->children, std::vector<ElementPtr>({a, a}));
    EXPECT_EQ(cut2->children, std::vector<ElementPtr>({a, a}));
    EXPECT_TRUE(engrave->children.empty()) << "only cut operations are live";
}

// Elements before the first stroked one (one plain square and one with no stroke colour) are left
// out. The stroked path and the element after it go into the new red cut, and one operation-added
// signal is sent.
TEST_F(StoreTest, WithoutOperationsTheFirstStrokedElementStartsACutOfItsColour) {
    auto none = square(0, 0, 10), stroked = path("M0,0 L5,5", red), later = square(5, 5, 5);
    auto unvalued = path("M0,0 L1,1", geom::Color::none());
    store->classify({none, unvalued, stroked, later});
    ASSERT_EQ(store->ops().size(), 1u);
    auto op = store->ops().front();
    EXPECT_EQ(op->color, red);
    EXPECT_EQ(op->speed, 600.0);
    EXPECT_EQ(op->children, std::vector<ElementPtr>({stroked, later}));
    EXPECT_EQ(signals_of(SIGNAL_OPERATION_ADDED), 1u);
}

TEST_F(StoreTest, StartUpPathTransformAndAutoRun) {
    // A path added this way gets a blue stroke; path data that fails to parse throws and adds no
    // element.
    auto e = add_path_element(*store, "M0,0 L1000,0 M0,500 L1000,500");
    EXPECT_EQ(e->stroke, blue);
    EXPECT_THROW(add_path_element(*store, "M0,0 L10"), geom::ParseError);
    EXPECT_EQ(store->count_elems(), 1u) << "bad path data adds nothing";

    e->matrix = geom::Matrix::scaling(2, 2);
    // The translation is applied after the element's 2x scaling, so the 10 is not scaled:
    // (2,0,0,2,10,0) rather than a translation of 20.
    transform_elements(*store, "translate(10,0)");
    EXPECT_EQ(e->matrix, geom::Matrix(2, 0, 0, 2, 10, 0)) << "applied after the element's own";
    // An unknown transform throws before anything is changed, so the matrix stays as it was.
    EXPECT_THROW(transform_elements(*store, "twist(3)"), geom::ParseError);
    EXPECT_EQ(e->matrix, geom::Matrix(2, 0, 0, 2, 10, 0));

    // With the blue element in place, the auto-run gives one blue cut at the requested 25 mm/s
    // that holds it.
    auto live = operations_for_auto(*store, 25.0);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->color, blue);
    EXPECT_EQ(live[0]->speed, 25.0);
    EXPECT_EQ(live[0]->children, std::vector<ElementPtr>({e}));
}

// --- the live operations in the settings store ---

class PersistedOperations : public StoreTest {
protected:
    // A MemoryStore lets the test read back what finalize writes, and lets reboot share the same
    // settings.
    PersistedOperations()
        : StoreTest(std::make_shared<MemoryStore>()) {}
    SettingsStore& config() { return *kernel->store(); }
    // A second store on the same settings, booted as at the next start.
    std::shared_ptr<Elemental> reboot() {
        // The new device shares this fixture's settings store; it is kept in devices so that it
        // outlives the store it returns.
        auto next = std::make_shared<Device>(nullptr, 0, kernel->store());
        register_elemental(*next);
        auto booted = next->using_as<Elemental>("module", Elemental::instance_name);
        booted->boot();
        devices.push_back(next);
        return booted;
    }
    std::vector<std::shared_ptr<Device>> devices;
};

TEST_F(PersistedOperations, FinalizeAndBootRoundTripTheCutOperations) {
    auto cut = LaserOperation::make({{"operation", Value("Cut")},
                                     {"speed", Value(35.5)},
                                     {"power", Value(400.0)},
                                     {"passes_custom", Value(true)},
                                     {"passes", Value(3)},
                                     {"output", Value(false)}});
    cut->color = geom::Color::from_rgb(0, 128, 255);
    auto engrave = LaserOperation::make({{"operation", Value("Engrave")}});
    store->add_ops({cut, engrave});
    // Finalizing on the close channel is what writes the live operations to the settings.
    store->finalize(kernel->channel("close"));

    EXPECT_EQ(config().read_text("operations/0/operation"), "Cut");
    // Colour (0,128,255) with full alpha is stored as the integer 0xff0080ff; output false is
    // stored as 0.
    EXPECT_EQ(config().read_int("operations/0/color"), 0xff0080ffLL);
    EXPECT_EQ(config().read_int("operations/0/output"), 0);
    EXPECT_FALSE(config().has_group("operations/1")) << "only live operations are written";
    EXPECT_FALSE(config().has_entry("operations/0/_status_value"));

    // Boot resets the speed to 600 but keeps power, colour, output and the passes settings; the
    // disabled output shows as a "(Disabled)" prefix in the text.
    auto back = reboot()->ops();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->speed, 600.0) << "boot resets the speed";
    EXPECT_EQ(back[0]->power, 400.0);
    EXPECT_EQ(back[0]->color, cut->color);
    EXPECT_FALSE(back[0]->output);
    EXPECT_TRUE(back[0]->passes_custom);
    EXPECT_EQ(back[0]->passes, 3);
    EXPECT_EQ(back[0]->text(), "(Disabled) Cut 600mm/s 400ppi passes: 3");
}

TEST_F(PersistedOperations, StoredGroupsAreFilteredAndMissingFieldsReadAsZero) {
    // Group 0 is an engrave and groups 1 to 10 are cuts. Groups 2 and 10 get different passes so
    // the read order can be checked, and group 1's speed of 300 is written only to be reset.
    config().write_text("operations/0/operation", "Engrave");
    config().write_text("operations/1/operation", "Cut");
    config().write_int("operations/1/speed", 300);
    for (int i = 2; i <= 10; ++i)
        config().write_text("operations/" + std::to_string(i) + "/operation", "Cut");
    config().write_int("operations/10/passes", 10);
    config().write_int("operations/2/passes", 2);

    // Missing fields read as zero or false, the speed is always 600 after boot, and groups are
    // read in numeric order (2 before 10, where a text sort would put 10 first). The boot sends
    // one rebuild-tree signal.
    store->boot();
    auto live = store->ops();
    ASSERT_EQ(live.size(), 10u) << "the Engrave group is dropped";
    EXPECT_FALSE(live[0]->output) << "a missing entry is false, not the default true";
    EXPECT_EQ(live[0]->power, 0.0);
    EXPECT_EQ(live[0]->passes, 0);
    EXPECT_EQ(live[0]->speed, 600.0);
    EXPECT_EQ(live[1]->passes, 2) << "groups in index order: 2 before 10";
    EXPECT_EQ(live[9]->passes, 10);
    EXPECT_EQ(capture.of(SIGNAL_REBUILD_TREE).size(), 1u);
}

TEST_F(PersistedOperations, WithNothingStoredBootGivesTheDefault) {
    auto back = reboot()->ops();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->text(), "Cut 600mm/s 1000ppi");
}

#ifdef VANTREL_HAVE_WX_STORE
TEST(PersistedOperationsFile, RoundTripThroughTheSettingsFile) {
    // The folder is named after the process id so that runs at the same time do not share a file.
    auto folder =
        std::filesystem::temp_directory_path() / ("vantrel-elements-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "settings.ini";
    {
        auto kernel = std::make_shared<Device>(nullptr, 0, std::make_shared<WxConfigStore>(file));
        register_elemental(*kernel);
        auto store = kernel->using_as<Elemental>("module", Elemental::instance_name);
        store->boot();
        // A non-default flag, to check that it survives the trip through the file.
        store->ops().front()->dratio_custom = true;
        store->finalize(kernel->channel("close"));
        // Flushed before the file is read, so the written text is on disk.
        kernel->store()->flush();
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[operations/0]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("operation=Cut"), std::string::npos);
    EXPECT_NE(text.str().find("speed=600"), std::string::npos);
    // Red with full alpha is 0xFFFF0000, or 4294901760, above the largest 32-bit signed int, so
    // the value has to survive as written.
    EXPECT_NE(text.str().find("color=4294901760"), std::string::npos) << "red, past 2^31";
    {
        auto kernel = std::make_shared<Device>(nullptr, 0, std::make_shared<WxConfigStore>(file));
        register_elemental(*kernel);
        auto store = kernel->using_as<Elemental>("module", Elemental::instance_name);
        store->boot();
        ASSERT_EQ(store->ops().size(), 1u);
        EXPECT_EQ(store->ops().front()->color, red);
        EXPECT_TRUE(store->ops().front()->dratio_custom);
    }
    std::filesystem::remove_all(folder);
}
#endif

// The window's load classifies with its commit, moving lists made on the read's thread into
// the operations. Whatever the operations it meets, and however wrong the guess of how many
// it would meet, the store ends as after a plain commit followed by classify.
struct ClassifyingCommitCase {
    const char* name;
    // The store's operations before the load: 'c' a cut, 'e' an engrave; a '+' after a cut
    // gives it a child of its own.
    const char* store_ops;
    // The design: 'r' a red path, 'n' one without stroke, '0' an empty slot.
    const char* design;
    // The file's own operations, as store_ops; null when it brings none.
    const char* file_ops;
    // The operation count passed to prepare_design: the cases make it right, too low, too high, or
    // zero.
    std::size_t guess;
};

class ClassifyingCommit : public ::testing::TestWithParam<ClassifyingCommitCase> {
protected:
    struct World {
        // Each world is its own device with the elemental store; clear_operations removes the
        // operations present after registration, so each case starts from its own list.
        World() {
            register_elemental(*kernel);
            store = kernel->using_as<Elemental>("module", Elemental::instance_name);
            store->clear_operations();
        }
        std::shared_ptr<Device> kernel = std::make_shared<Device>(nullptr, 0);
        std::shared_ptr<Elemental> store;
        std::vector<ElementPtr> design;
        ElementPtr own;
    };

    static std::vector<OperationPtr> operations(const char* kinds, const ElementPtr& own) {
        std::vector<OperationPtr> out;
        for (const char* k = kinds; *k; ++k) {
            // A '+' gives the last operation made the store's own element as a child; every
            // operation made here is blue.
            if (*k == '+') {
                out.back()->children.push_back(own);
                continue;
            }
            out.push_back(
                LaserOperation::make({{"operation", Value(*k == 'c' ? "Cut" : "Engrave")}}));
            out.back()->color = blue;
        }
        return out;
    }

    // Called twice for each case, so both paths start from equal stores; a '0' in the design
    // leaves a null element in its slot.
    static std::unique_ptr<World> world(const ClassifyingCommitCase& c, LoadResult& read) {
        auto w = std::make_unique<World>();
        w->own = Element::make(geom::parse_path("M0,0 h1 v1 z"));
        w->store->add_elem(w->own);
        w->store->add_ops(operations(c.store_ops, w->own));
        for (const char* k = c.design; *k; ++k) {
            ElementPtr e;
            if (*k != '0') {
                e = Element::make(geom::parse_path("M0,0 L5,5"));
                if (*k == 'r')
                    e->stroke = red;
            }
            w->design.push_back(e);
        }
        read.elements = w->design;
        // Without file_ops the read carries no operations, so the store's own operations stay.
        if (c.file_ops)
            read.ops = operations(c.file_ops, w->own);
        read.pathname = "art.svg";
        return w;
    }

    // The store in words, each element by its place in the design ("own" for the store's).
    static std::string described(const World& w) {
        // Each element is named by its place in the design, "own" for the store's element, and "?"
        // for anything else, so a stray or duplicated element shows up in the text.
        auto name = [&](const ElementPtr& e) {
            if (e == w.own)
                return std::string("own");
            auto at = std::find(w.design.begin(), w.design.end(), e);
            return at == w.design.end() ? std::string("?") : std::to_string(at - w.design.begin());
        };
        std::string out = "elements:";
        for (const auto& e : w.store->elems())
            out += " " + name(e);
        // Every operation is described, live or not, along with its children.
        for (const auto& op : w.store->operation_slots()) {
            out += "; " + op->operation + " " + op->color.to_text() + ":";
            for (const auto& e : op->children)
                out += " " + name(e);
        }
        for (const auto& [file, list] : w.store->files()) {
            out += "; " + file + ":";
            for (const auto& e : list)
                out += " " + name(e);
        }
        return out;
    }
};

// The plain world commits and then classifies; the prepared world runs prepare_design with the
// case's guess and then commits. The described stores and the numbers of loaded elements have to
// match.
TEST_P(ClassifyingCommit, EndsAsACommitFollowedByClassify) {
    const auto& c = GetParam();
    LoadResult plain_read, prepared_read;
    auto plain = world(c, plain_read);
    auto prepared = world(c, prepared_read);
    auto loaded = plain->store->commit_design(std::move(plain_read));
    plain->store->classify(loaded.elements);
    auto committed = prepared->store->commit_design(
        Elemental::prepare_design(std::move(prepared_read), c.guess));
    EXPECT_EQ(described(*prepared), described(*plain));
    EXPECT_EQ(committed.elements.size(), loaded.elements.size());
}

// In NoneLiveTheFirstStrokedStartsACut, for example, the store holds only an engrave, and the
// design has nulls and unstroked paths before its first red one; the guess is 0.
INSTANTIATE_TEST_SUITE_P(
    Loads, ClassifyingCommit,
    ::testing::Values(
        ClassifyingCommitCase{"OneLiveOperation", "c", "rrn", nullptr, 1},
        ClassifyingCommitCase{"LiveOperationsBesideAnEngrave", "cec", "rnr", nullptr, 2},
        ClassifyingCommitCase{"FewerGuessedThanLive", "ccc", "rr", nullptr, 1},
        ClassifyingCommitCase{"MoreGuessedThanLive", "c", "rr", nullptr, 3},
        ClassifyingCommitCase{"OperationsThatHoldChildrenAlready", "c+c+", "rr", nullptr, 2},
        ClassifyingCommitCase{"NoneLiveTheFirstStrokedStartsACut", "e", "n0nrnr", nullptr, 0},
        ClassifyingCommitCase{"NoneLiveAndNothingStroked", "", "nn", nullptr, 0},
        ClassifyingCommitCase{"TheFilesOwnOperationsReplaceTheStores", "c", "rr", "cce", 1},
        ClassifyingCommitCase{"TheFileBringsNoCut", "cc", "nrn", "e", 2},
        ClassifyingCommitCase{"EmptyDesign", "c", "", nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::elements
