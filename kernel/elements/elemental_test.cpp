#include "kernel/elements/design_loads.h"
#include "kernel/elements/testing/store_test.h"
#include "platform/geom/path_data.h"

#include <gtest/gtest.h>

namespace vantrel::elements {
namespace {

using testing::StoreTest;

OperationPtr op_of(std::string kind) {
    return LaserOperation::make({{"operation", Value(kind)}});
}

TEST_F(StoreTest, AddOpsStoresEveryKindButListsAndRegistersOnlyCuts) {
    auto cut = op_of("Cut");
    auto engrave = op_of("Engrave");
    cut->deco.selected = engrave->deco.selected = true; // register resets the flags
    store->add_ops({cut, engrave});

    EXPECT_EQ(store->ops(), std::vector<OperationPtr>({cut}));
    EXPECT_EQ(store->operation_slots(), std::vector<OperationPtr>({cut, engrave}));
    EXPECT_FALSE(cut->deco.selected);
    EXPECT_TRUE(engrave->deco.selected);
    EXPECT_EQ(signals_of(SIGNAL_OPERATION_ADDED), 1u);
}

// "Direct" members are selected and emphasized, members found inside a nested list only
// emphasized; everything else loses both.
struct SelectionCase {
    const char* name;
    bool a_direct, a_nested, b_direct;
    bool a_selected, a_emphasized, b_selected, b_emphasized;
};

class SetSelected : public StoreTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SetSelected, MarksDirectAndNestedMembers) {
    const auto& c = GetParam();
    auto a = square(0, 0, 10), b = square(20, 0, 10), other = square(40, 0, 10);
    store->add_elems({a, b, other});
    store->set_selected(std::vector<ElementPtr>{other}); // state to be replaced
    std::vector<Item> direct, nested;
    if (c.a_direct)
        direct.push_back(a);
    if (c.a_nested)
        nested.push_back(a);
    if (c.b_direct)
        direct.push_back(b);
    store->set_selected(direct, nested);
    EXPECT_EQ(a->deco.selected, c.a_selected);
    EXPECT_EQ(a->deco.emphasized, c.a_emphasized);
    EXPECT_EQ(b->deco.selected, c.b_selected);
    EXPECT_EQ(b->deco.emphasized, c.b_emphasized);
    EXPECT_FALSE(other->deco.selected || other->deco.emphasized);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetSelected,
                         ::testing::Values(SelectionCase{"nested_only_emphasizes", false, true,
                                                         false, false, true, false, false},
                                           SelectionCase{"direct_selects_and_emphasizes", true,
                                                         false, false, true, true, false, false},
                                           SelectionCase{"direct_and_nested", true, true, true,
                                                         true, true, true, true},
                                           SelectionCase{"nothing_clears", false, false, false,
                                                         false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, RemovingAnElementTakesItOutOfEveryOperationAndItsSlotAtOnce) {
    auto a = square(0, 0, 10), b = square(20, 0, 10);
    store->add_elems({a, b});
    auto first = op_of("Cut"), second = op_of("Cut");
    store->add_ops({first, second});
    store->classify({a, b});
    store->set_selected(std::vector<ElementPtr>{a});

    store->remove_elements({a});

    EXPECT_EQ(store->element_slots(), std::vector<ElementPtr>({b}));
    EXPECT_EQ(first->children, std::vector<ElementPtr>({b}));
    EXPECT_EQ(second->children, std::vector<ElementPtr>({b}));
    EXPECT_EQ(signals_of(SIGNAL_ELEMENT_REMOVED), 1u);
    EXPECT_FALSE(store->bounds());
}

// The Files branch lists a file's elements from here: a removed element that stayed listed
// would be offered to menus and property windows though the design no longer has it. The file
// itself stays, and a copy removed leaves the original listed.
TEST_F(StoreTest, RemovedElementsLeaveTheirFilesListsButTheFilesStay) {
    auto a = square(0, 0, 10), b = square(20, 0, 10), c = square(40, 0, 10);
    auto load = [&](std::vector<ElementPtr> list, const char* path) {
        LoadResult read;
        read.elements = std::move(list);
        read.pathname = path;
        store->commit_design(std::move(read));
    };
    load({a, b}, "art.svg");
    load({c}, "other.svg");
    store->remove_elements({a, b->clone()});
    using Files = std::map<std::string, std::vector<ElementPtr>>;
    EXPECT_EQ(store->files(), (Files{{"art.svg", {b}}, {"other.svg", {c}}}));
    store->clear_elements();
    EXPECT_EQ(store->files(), (Files{{"art.svg", {}}, {"other.svg", {}}}));
}

// Deleting a copy must not take the original out of its operations: the copy equals it in
// every field, and only identity tells them apart.
TEST_F(StoreTest, RemovingACopyKeepsTheOriginalInItsOperations) {
    auto original = square(0, 0, 10);
    store->add_elem(original);
    store->load_default();
    auto copy = original->clone();
    store->add_elem(copy);
    store->classify({copy});

    store->remove_elements({copy});

    EXPECT_EQ(store->elems(), std::vector<ElementPtr>({original}));
    EXPECT_EQ(store->ops().front()->children, std::vector<ElementPtr>({original}));
}

TEST_F(StoreTest, RemovedOperationsLeaveNoSlot) {
    auto a = op_of("Cut"), b = op_of("Cut"), c = op_of("Cut");
    store->add_ops({a, b, c});
    store->remove_operations({b});
    EXPECT_EQ(store->operation_slots(), std::vector<OperationPtr>({a, c}));
    EXPECT_EQ(store->get_op(1), c);
    EXPECT_EQ(store->get_op(2), nullptr);
    EXPECT_EQ(store->get_elem(0), nullptr);
    EXPECT_EQ(signals_of(SIGNAL_OPERATION_REMOVED), 1u);
}

TEST_F(StoreTest, FiltersKeepOnlyItemsWhoseFlagMatches) {
    auto a = square(0, 0, 10), b = square(20, 0, 10), c = square(40, 0, 10);
    store->add_elems({a, b, c});
    store->highlight(a);
    store->highlight(c);
    store->set_selected(std::vector<ElementPtr>{c});

    EXPECT_EQ(store->elems({.highlighted = true}), std::vector<ElementPtr>({a, c}));
    EXPECT_EQ(store->elems({.highlighted = false}), std::vector<ElementPtr>({b}));
    EXPECT_EQ(store->elems({.selected = true, .highlighted = true}), std::vector<ElementPtr>({c}));
    EXPECT_EQ(store->count_elems({.emphasized = false}), 2u);
    EXPECT_EQ(store->get_elem(1, {.highlighted = true}), c);
    EXPECT_EQ(store->first_element({.selected = true}), c);
    EXPECT_TRUE(store->has_emphasis());
}

TEST_F(StoreTest, SelectionBoundsAreSignalledOnlyWhenTheyChange) {
    auto a = square(0, 0, 10);
    store->add_elem(a);
    store->validate_bounds();
    EXPECT_EQ(signals_of(SIGNAL_SELECTED_BOUNDS), 0u) << "nothing before, nothing now";

    store->emphasize(a);
    EXPECT_EQ(store->bounds(), (Bounds{0, 0, 10, 10}));
    store->validate_bounds();
    EXPECT_EQ(signals_of(SIGNAL_SELECTED_BOUNDS), 1u);

    store->unemphasize(a);
    EXPECT_FALSE(store->bounds());
    ASSERT_EQ(signals_of(SIGNAL_SELECTED_BOUNDS), 2u);
    EXPECT_TRUE(capture.last(SIGNAL_SELECTED_BOUNDS)->front().is_none());
}

// The selection's bounds keep a box only for what they take in: an element moved or redrawn
// while it was not in them is measured afresh when it comes in.
TEST_F(StoreTest, AnElementChangedOutsideTheSelectionBoundsIsMeasuredAfreshInThem) {
    auto a = square(0, 0, 10);
    store->add_elem(a);
    store->emphasize(a);
    EXPECT_EQ(store->bounds(), (Bounds{0, 0, 10, 10}));
    store->unemphasize(a);
    a->matrix = geom::Matrix::translation(30, 0);
    store->emphasize(a);
    EXPECT_EQ(store->bounds(), (Bounds{30, 0, 40, 10}));
    store->unemphasize(a);
    *a->path() = geom::parse_path("M0,0 h20 v20 h-20 z");
    store->modified(a);
    store->emphasize(a);
    EXPECT_EQ(store->bounds(), (Bounds{30, 0, 50, 20}));
    // A copy starts with no box of its own and measures itself.
    auto b = a->clone();
    b->matrix = geom::Matrix::translation(100, 100);
    store->add_elem(b);
    store->unemphasize(a);
    store->emphasize(b);
    EXPECT_EQ(store->bounds(), (Bounds{100, 100, 120, 120}));
}

TEST_F(StoreTest, MoveSelectedShiftsTheBoundsAndSignalsThemOnce) {
    auto a = square(0, 0, 10), b = square(20, 0, 10);
    store->add_elems({a, b});
    store->set_selected(std::vector<ElementPtr>{a, b});
    capture.clear();

    store->move_selected(10, 0);

    EXPECT_EQ(store->bounds(), (Bounds{10, 0, 40, 10}));
    EXPECT_EQ(signals_of(SIGNAL_SELECTED_BOUNDS), 1u);
    EXPECT_EQ(signals_of(SIGNAL_MODIFIED), 2u);
    EXPECT_EQ(a->matrix, geom::Matrix::translation(10, 0));
}

TEST_F(StoreTest, AClickInsideTheSelectionKeepsItEvenUnderAnotherElement) {
    auto below = square(0, 0, 100), above = square(40, 40, 20);
    store->add_elems({below, above});
    store->set_selected(std::vector<ElementPtr>{below});

    store->set_selected_by_position({50, 50});
    EXPECT_TRUE(below->deco.selected);
    EXPECT_FALSE(above->deco.selected);

    store->set_selected(std::vector<ElementPtr>{});
    store->set_selected_by_position({50, 50});
    EXPECT_TRUE(above->deco.selected) << "the topmost element under the point";

    store->set_selected_by_position({500, 500});
    EXPECT_EQ(store->count_elems({.selected = true}), 0u);
}

// The two box rules differ under rotation: the selection bounds map the untransformed box's
// corners, the click test uses the tight box of the rotated geometry.
TEST_F(StoreTest, BoundsUseMappedCornersAndClicksUseTheTransformedBox) {
    auto circle = path("M100,0 A100,100 0 0,1 -100,0 A100,100 0 0,1 100,0 Z");
    circle->matrix = geom::Matrix::rotation(std::acos(-1.0) / 4);
    store->add_elem(circle);

    auto box = store->get_bounds();
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->max_x, 100 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(circle->transformed_bbox()->max_x, 100, 1e-9);

    store->set_selected_by_position({120, 0}); // inside the corners' box, outside the circle's
    EXPECT_FALSE(circle->deco.selected);
    store->set_selected_by_position({99, 0});
    EXPECT_TRUE(circle->deco.selected);
    EXPECT_NEAR((*store->bounds())[2], 100 * std::sqrt(2.0), 1e-9);
}

TEST_F(StoreTest, ADesignWithNothingDrawableHasNoExtent) {
    EXPECT_FALSE(store->get_bounds());
    auto text = Element::make(TextPayload{"hello"});
    store->add_elems({text, path("")});
    EXPECT_FALSE(store->get_bounds());
    EXPECT_FALSE(Elemental::bounding_box(*text));
}

TEST_F(StoreTest, UnregisterSignalsEachFlagOnceAndReleasesTheCache) {
    struct Cache : RenderCache {
        int* released;
        explicit Cache(int* r)
            : released(r) {}
        void release() override { ++*released; }
    };
    int released = 0;
    auto a = square(0, 0, 10);
    store->add_elem(a);
    a->deco.cache = std::make_shared<Cache>(&released);
    capture.clear();

    store->clear_elements();

    EXPECT_EQ(released, 1);
    EXPECT_FALSE(a->deco.cache);
    for (auto code : {SIGNAL_SELECTED, SIGNAL_EMPHASIZED, SIGNAL_HIGHLIGHTED, SIGNAL_MODIFIED,
                      SIGNAL_ELEMENT_REMOVED})
        EXPECT_EQ(signals_of(code), 1u) << code;
    // An item never registered unregisters harmlessly.
    store->unregister_item(op_of("Engrave"));
}

TEST_F(StoreTest, ClearAllEmptiesEverything) {
    store->add_elem(square(0, 0, 10));
    store->load_default();
    store->set_note("note");
    store->clear_all();
    EXPECT_TRUE(store->element_slots().empty());
    EXPECT_TRUE(store->operation_slots().empty());
    EXPECT_FALSE(store->note());
    EXPECT_TRUE(store->files().empty());
}

// A plotter takes its origin afresh for a scene that was emptied: every way of emptying it
// counts once, a removal that leaves something does not.
TEST_F(StoreTest, EveryEmptyingOfTheSceneIsCounted) {
    auto a = square(0, 0, 10), b = square(20, 0, 10);
    store->add_elems({a, b});
    store->remove_elements({a});
    EXPECT_EQ(scene_emptyings(*kernel), 0u);
    store->remove_elements({b});
    EXPECT_EQ(scene_emptyings(*kernel), 1u);
    store->add_elem(square(0, 0, 10));
    store->clear_all();
    EXPECT_EQ(scene_emptyings(*kernel), 2u);
    store->clear_all(); // nothing left to remove
    EXPECT_EQ(scene_emptyings(*kernel), 2u);
}

TEST_F(StoreTest, ANoteThatChangesIsSignalledOnce) {
    // An open notes window follows the loaded file's note instead of keeping the old text.
    store->set_note("first");
    store->set_note("first");
    store->set_note("second");
    store->clear_note();
    store->clear_note();
    EXPECT_EQ(signals_of(SIGNAL_NOTE), 3u);
}

// A saved design is compared against this number: looking at the design (selecting,
// emphasizing, highlighting) must not count as a change, every change of it must.
TEST_F(StoreTest, TheDesignRevisionMovesWithTheDesignAndNotWithTheSelection) {
    auto a = square(0, 0, 10);
    std::uint64_t last = store->design_revision();
    const auto moved = [&] {
        const bool moved = store->design_revision() != last;
        last = store->design_revision();
        return moved;
    };
    store->add_elem(a);
    EXPECT_TRUE(moved()) << "added";
    store->set_selected(std::vector<ElementPtr>{a});
    store->highlight(a);
    store->unhighlight(a);
    EXPECT_FALSE(moved()) << "selected and highlighted";
    EXPECT_NE(store->revision(), last) << "the drawing still redraws";
    store->move_selected(5, 0);
    EXPECT_TRUE(moved()) << "moved";
    store->altered(a);
    EXPECT_TRUE(moved()) << "altered";
    store->set_note("note");
    EXPECT_TRUE(moved()) << "note";
    store->design_edited();
    EXPECT_TRUE(moved()) << "a field edited in a window";
    store->clear_all();
    EXPECT_TRUE(moved()) << "cleared";
}

TEST_F(StoreTest, TheStoreIsFoundFromAnyDeviceOfTheRoot) {
    EXPECT_EQ(elements_of(*kernel), store);
}

TEST_F(StoreTest, ReorderTakesOnlyTheListedItemsInAnotherOrder) {
    auto a = square(0, 0, 1), b = square(2, 0, 1), c = square(4, 0, 1);
    store->add_elems({a, b, c});
    EXPECT_TRUE(store->reorder_elements({c, a, b}));
    EXPECT_EQ(store->elems(), (std::vector<ElementPtr>{c, a, b}));
    // A missing, doubled or foreign element changes nothing.
    EXPECT_FALSE(store->reorder_elements({c, a}));
    EXPECT_FALSE(store->reorder_elements({c, c, a}));
    EXPECT_FALSE(store->reorder_elements({c, a, square(0, 0, 1)}));
    EXPECT_EQ(store->elems(), (std::vector<ElementPtr>{c, a, b}));

    auto cut1 = op_of("Cut");
    auto raster = op_of("Raster");
    auto cut2 = op_of("Cut");
    store->clear_operations();
    store->add_ops({cut1, raster, cut2});
    EXPECT_TRUE(store->reorder_operations({cut2, cut1}));
    EXPECT_EQ(store->operation_slots(), (std::vector<OperationPtr>{cut2, raster, cut1}));
}

} // namespace
} // namespace vantrel::elements
