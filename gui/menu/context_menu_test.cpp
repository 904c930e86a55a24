/*
 * Exercises ContextMenuModel on a store fixture: each test fills the store, rebuilds the tree,
 * builds a menu for a node or an element and checks its labels in order, then runs items and
 * checks either the console lines the recording host keeps or the store's new state. The fixture's
 * tree and menu share one host. The last two tests call the step helpers directly.
 */
#include "gui/menu/context_menu.h"
#include "gui/menu/menu_actions.h"
#include "gui/menu/testing/recording_menu_host.h"
#include "gui/tree/testing/recording_tree_view.h"
#include "kernel/elements/testing/store_test.h"

#include <cstdio>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel::gui {
namespace {

using elements::ElementPtr;
using elements::LaserOperation;
using elements::OperationPtr;
using elements::testing::red;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A node as a rebuild makes it, for objects the store does not list.
Node node_of(Node& parent, NodeObject object, NodeType type, std::string name) {
    // The node only gets a parent pointer and is not put among the parent's children, so the tree
    // never lists it and it lives only as long as the caller's copy.
    Node node;
    node.parent = &parent;
    node.object = std::move(object);
    node.type = type;
    node.name = std::move(name);
    return node;
}

class MenuTest : public elements::testing::StoreTest {
protected:
    // The store starts with no operations, so the one a test adds is children[0] of the operations
    // branch.
    MenuTest() { store->clear_operations(); }

    ElementPtr add_square(double x, double size = 100) {
        auto e = square(x, 0, size);
        e->stroke = red;
        store->add_elem(e);
        return e;
    }
    // A white RGB picture of width by height pixels; being RGB, it lets the divide test see the
    // conversion to RGBA.
    ElementPtr add_image(int width = 4, int height = 3) {
        auto picture = std::make_shared<const image::Image>(image::Image::from_pixels(
            cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255)), image::Mode::rgb));
        auto e = elements::Element::make(elements::ImagePayload{picture, std::nullopt});
        store->add_elem(e);
        return e;
    }
    OperationPtr add_op(std::vector<ElementPtr> children, const char* kind = "Cut") {
        auto op = LaserOperation::make({{"operation", Value(kind)}});
        // Children are set directly, not by classification, so a list may hold one element twice,
        // as two tests need.
        op->children = std::move(children);
        store->add_op(op);
        return op;
    }
    MenuTree menu_of(const ElementPtr& e) {
        // The rebuild gives the element its node under "Elements" before the menu is asked;
        // selecting just this element makes the Remove item name it instead of counting.
        tree.rebuild_tree(false);
        store->set_selected(std::vector<ElementPtr>{e});
        return menu.create_menu(e);
    }
    MenuTree menu_of(const Node& node) { return menu.create_menu(&node); }
    void choose(const MenuTree& items, const std::vector<std::string>& path) {
        const MenuItem* item = find_item(items, path);
        // An ASSERT in a void helper returns only from the helper, so a missing item fails the
        // test while the test body goes on.
        ASSERT_NE(item, nullptr) << path.back();
        ASSERT_TRUE(item->action);
        item->action();
    }

    testing::RecordingTreeView view;
    testing::RecordingMenuHost host;
    RootNode tree{view, *store, host};
    // Seed 7 makes the copies' random stroke colours the same on every run.
    ContextMenuModel menu{tree, host, 7};
};

TEST_F(MenuTest, TheRootAndAnElementWithoutANodeGetNoMenu) {
    tree.rebuild_tree(false);
    EXPECT_TRUE(menu.create_menu(&tree.root()).empty());
    // The cast picks the node overload; a bare nullptr would match both overloads.
    EXPECT_TRUE(menu.create_menu(static_cast<const Node*>(nullptr)).empty());
    EXPECT_TRUE(menu.create_menu(ElementPtr()).empty());
    // A square never added to the store has no node, so its menu is empty.
    EXPECT_TRUE(menu.create_menu(square(0, 0, 1)).empty());
}

TEST_F(MenuTest, AnOperationsMenuHoldsItsItemsInOrder) {
    auto a = add_square(0), b = add_square(200);
    add_op({a, b});
    tree.rebuild_tree(false);
    auto items = menu_of(*tree.operations_branch().children[0]);
    EXPECT_THAT(labels_of(items),
                ElementsAre("Execute Job", "Clear All", "Remove: Cut 20mm/s", "Reverse Layer Order",
                            "Convert Operation", "Duplicate Operation", "Passes"));
    EXPECT_THAT(labels_of(find_item(items, {"Convert Operation"})->items),
                ElementsAre("Convert Raster", "Convert Engrave", "Convert Cut", "Convert Image"));
    // The Passes submenu runs from one pass to nine.
    EXPECT_EQ(find_item(items, {"Passes"})->items.front().label, "Add 1 pass.");
    EXPECT_EQ(find_item(items, {"Passes"})->items.back().label, "Add 9 passes.");
}

TEST_F(MenuTest, ARasterOperationOffersStepsAndItsPictureButNoPasses) {
    auto a = add_square(0);
    auto op = add_op({a}, "Raster");
    op->raster_step = 3;
    tree.rebuild_tree(false);
    // The store does not list a raster operation; its node is made here as a rebuild would.
    Node node = node_of(tree.operations_branch(), op, NODE_OPERATION, op->text());
    auto items = menu_of(node);
    // Against a Cut operation, a raster operation loses Reverse Layer Order and Passes and gains
    // Step and Make Raster Image.
    EXPECT_THAT(labels_of(items),
                ElementsAre("Execute Job", "Clear All", ::testing::StartsWith("Remove: Raster"),
                            "Convert Operation", "Duplicate Operation", "Step",
                            "Make Raster Image"));
    const auto& steps = find_item(items, {"Step"})->items;
    ASSERT_EQ(steps.size(), 9u);
    // With raster_step 3, only the third of the nine Step items is checked.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(steps[n - 1].checked, n == 3) << n;
}

TEST_F(MenuTest, AnElementsMenuHoldsItsItemsAndTheScaleList) {
    auto a = add_square(0);
    a->values.set("id", "a-long-element-name");
    auto items = menu_of(a);
    // The Remove label keeps the first ten characters of the id: "a-long-element-name" becomes
    // "a-long-ele".
    EXPECT_THAT(labels_of(items), ElementsAre("Remove: a-long-ele", "Duplicate", "Scale", "Rotate",
                                              "Outline", "Flip"));
    // The list is 6/n for n = 1 to 24 as a rounded percentage: 6/1 gives 600%, 6/7 gives 86%, 6/24
    // gives 25%.
    EXPECT_THAT(
        labels_of(find_item(items, {"Scale"})->items),
        ElementsAreArray({"Scale 600%", "Scale 300%", "Scale 200%", "Scale 150%", "Scale 120%",
                          "Scale 100%", "Scale 86%",  "Scale 75%",  "Scale 67%",  "Scale 60%",
                          "Scale 55%",  "Scale 50%",  "Scale 46%",  "Scale 43%",  "Scale 40%",
                          "Scale 38%",  "Scale 35%",  "Scale 33%",  "Scale 32%",  "Scale 30%",
                          "Scale 29%",  "Scale 27%",  "Scale 26%",  "Scale 25%"}));
    EXPECT_THAT(labels_of(find_item(items, {"Rotate"})->items),
                ElementsAre("Rotate  45", "Rotate  90", "Rotate  180"));
    EXPECT_THAT(labels_of(find_item(items, {"Outline"})->items),
                ElementsAre("Outline  1", "Outline  2", "Outline  3"));
}

TEST_F(MenuTest, TheSelectionsMenuCountsItsObjectsAndTheEmptySceneHasNone) {
    auto a = add_square(0), b = add_square(200);
    tree.rebuild_tree(false);
    store->set_selected(std::vector<ElementPtr>{a, b});
    auto items = menu.create_menu(a);
    // With two objects selected, the Remove item, second in the menu, counts them, and choosing it
    // writes a console line rather than changing the store itself.
    EXPECT_EQ(items.at(1).label, "Remove: 2 objects");
    choose(items, {"Remove: 2 objects"});
    EXPECT_THAT(host.lines, ElementsAre("element delete"));
    // A right click where nothing is: no element, no menu.
    EXPECT_TRUE(menu.create_menu(ElementPtr()).empty());
}

TEST_F(MenuTest, ALockedImageOffersOnlyItsUnlockAndPictureItems) {
    auto picture = add_image();
    picture->values.set("lock", "True");
    auto items = menu_of(picture);
    // A locked image's menu holds no Scale, Rotate, Outline or Flip, and its Image submenu starts
    // with Unlock Manipulations.
    EXPECT_THAT(labels_of(items),
                ElementsAre(::testing::StartsWith("Remove: "), "Duplicate", "Step",
                            "Actualize Pixels", "Image", "RasterWizard", "Apply Raster Script"));
    EXPECT_EQ(find_item(items, {"Image"})->items.front().label, "Unlock Manipulations");
    EXPECT_THAT(labels_of(find_item(items, {"RasterWizard"})->items),
                ElementsAre("RasterWizard: Gold", "RasterWizard: Simple"));
}

TEST_F(MenuTest, ConsoleItemsWriteTheirLines) {
    // A 1000-unit square at the origin has its centre at (500, 500), the point each transform line
    // names; numbers come with six decimals, and 90 degrees is written as 1.570796 radians.
    auto a = add_square(0, 1000);
    auto items = menu_of(a);
    choose(items, {"Scale", "Scale 50%"});
    choose(items, {"Rotate", "Rotate  90"});
    choose(items, {"Outline", "Outline  2"});
    choose(items, {"Flip", "Flip y"});
    EXPECT_THAT(host.lines,
                ElementsAre("scale 0.500000 0.500000 500.000000 500.000000",
                            "rotate 1.570796rad 500.000000 500.000000", "outline 2 cm", "flip y"));
}

TEST_F(MenuTest, DividingAnImageWritesOneThresholdLinePerBand) {
    auto picture = add_image();
    auto items = menu_of(picture);
    choose(items, {"ZDepth Divide", "Divide Into 3 Images"});
    // Three bands split 0 to 255 in steps of 85: 0–85, 85–170 and 170–255.
    EXPECT_THAT(host.lines, ElementsAre("image threshold 0.000000 85.000000",
                                        "image threshold 85.000000 170.000000",
                                        "image threshold 170.000000 255.000000"));
    EXPECT_EQ(picture->image()->image->mode(), image::Mode::rgba);
    choose(items, {"Apply Raster Script", "Apply: Gold"});
    // The wizard line follows the three threshold lines, and an empty console line comes after it.
    EXPECT_EQ(host.lines.at(3), "image wizard Gold");
    EXPECT_EQ(host.lines.at(4), "");
}

TEST_F(MenuTest, TwoCopiesOfThreeElementsAreSixMovedInTwoColours) {
    auto a = add_square(0), b = add_square(200), c = add_square(400);
    add_op({a, b, c});
    tree.rebuild_tree(false);
    store->set_selected(std::vector<ElementPtr>{a, b, c});
    // Selecting the three makes them the emphasized elements that the duplicate copies, so two
    // copies give six new elements.
    choose(menu.create_menu(a), {"Duplicate", "Make 2 copies."});
    auto all = store->elems();
    ASSERT_EQ(all.size(), 9u);
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 3; ++i) {
            // Copies come set by set after the originals: indices 3 to 5 are the first set, 6 to 8
            // the second.
            const auto& copy = all[3 + k * 3 + i];
            // 196.8505 scene units is the 5 mm step, so the second set is moved twice as far.
            EXPECT_NEAR(copy->matrix.e, 196.8505 * (k + 1), 1e-9);
            EXPECT_NEAR(copy->matrix.f, 196.8505 * (k + 1), 1e-9);
            EXPECT_EQ(copy->stroke, all[3 + k * 3]->stroke);
        }
    }
    EXPECT_NE(all[3]->stroke, all[6]->stroke);
    // The selection is cleared, and classification puts all six copies into the operation: 3 + 6 =
    // 9.
    EXPECT_EQ(store->count_elems({.emphasized = true}), 0u);
    EXPECT_EQ(store->ops().front()->children.size(), 9u);
}

// The passes are the operation's own field, which a saved design keeps; its elements stay as
// they were. Adding to passes already enabled counts on from them.
TEST_F(MenuTest, PassesAreAddedToTheOperationsOwnCount) {
    auto a = add_square(0), b = add_square(200);
    auto op = add_op({a, b});
    tree.rebuild_tree(false);
    // The operation's passes were not enabled, so the count starts from 1: 1 + 2 = 3; the next
    // call adds to the enabled 3, giving 4.
    choose(menu_of(*tree.operations_branch().children[0]), {"Passes", "Add 2 passes."});
    EXPECT_EQ(op->children, (std::vector<ElementPtr>{a, b}));
    EXPECT_TRUE(op->passes_custom);
    EXPECT_EQ(op->passes, 3);
    choose(menu_of(*tree.operations_branch().children[0]), {"Passes", "Add 1 pass."});
    EXPECT_EQ(op->passes, 4);
}

TEST_F(MenuTest, DuplicateOperationSharesTheElementsAndReverseTurnsThem) {
    auto a = add_square(0), b = add_square(200);
    auto op = add_op({a, b});
    tree.rebuild_tree(false);
    store->set_selected(std::span<const elements::Item>(std::vector<elements::Item>{op}));
    auto items = menu_of(*tree.operations_branch().children[0]);
    // Both actions come from one menu built before the duplicate, and the reverse still acts on
    // the first operation.
    choose(items, {"Duplicate Operation"});
    ASSERT_EQ(store->ops().size(), 2u);
    EXPECT_EQ(store->ops()[1]->children, op->children);
    choose(items, {"Reverse Layer Order"});
    EXPECT_EQ(op->children, (std::vector<ElementPtr>{b, a}));
}

TEST_F(MenuTest, MakeRasterImagePutsOnePictureInTheOperation) {
    auto a = add_square(0, 1000), b = add_square(2000, 1000);
    auto op = add_op({a, b}, "Raster");
    op->raster_step = 2;
    tree.rebuild_tree(false);
    Node node = node_of(tree.operations_branch(), op, NODE_OPERATION, op->text());
    // The squares span 0 to 3000 across and 0 to 1000 down; at step 2 the picture is 1000 / 2 =
    // 500 pixels high and sits at the origin, scaled by 2.
    choose(menu_of(node), {"Make Raster Image"});
    ASSERT_EQ(op->children.size(), 1u);
    const auto& picture = op->children[0];
    ASSERT_TRUE(picture->is_image());
    EXPECT_EQ(*picture->values.find("raster_step"), "2");
    EXPECT_EQ(picture->matrix, geom::Matrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(picture->image()->image->height(), 500);
}

TEST_F(MenuTest, ARemovedOperationIsLeftAloneByAMenuBuiltBeforeTheRemoval) {
    auto a = add_square(0);
    auto op = add_op({a, a});
    tree.rebuild_tree(false);
    auto items = menu_of(*tree.operations_branch().children[0]);
    // The menu outlives the operation: once it is removed and the tree rebuilt, the store no
    // longer lists it, and its children and kind stay as they were.
    store->remove_operations({op});
    tree.rebuild_tree(false);
    choose(items, {"Passes", "Add 1 pass."});
    choose(items, {"Convert Operation", "Convert Raster"});
    EXPECT_EQ(op->children.size(), 2u);
    EXPECT_EQ(op->operation, "Cut");
}

TEST_F(MenuTest, RemovingAnOperationsEntryTakesOutExactlyThatEntry) {
    auto a = add_square(0), b = add_square(200);
    auto op = add_op({a, b, a});
    tree.rebuild_tree(false);
    // The third entry is the element a again; removing it must leave the first a in place.
    const Node& third = *tree.operations_branch().children[0]->children[2];
    auto items = menu_of(third);
    ASSERT_EQ(items.at(0).label.rfind("Remove: ", 0), 0u);
    items.at(0).action();
    EXPECT_EQ(op->children, (std::vector<ElementPtr>{a, b}));
}

TEST_F(MenuTest, AReloadThatCannotLoadKeepsTheDesign) {
    auto a = add_square(0);
    add_op({a});
    // A folder of this process's own: other builds run this test at the same time.
    const auto folder =
        std::filesystem::temp_directory_path() / ("vantrel_menu_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto path = folder / "vantrel_menu_reload.svg";
    std::ofstream(path) << "<svg/>";
    // A file loaded earlier: its node under "Files".
    tree.rebuild_tree(false);
    // A file node is made by hand with no object and the file's path as its name; the Reload label
    // uses only the file name.
    auto file =
        std::make_unique<Node>(node_of(tree.files_branch(), {}, NODE_FILE_FILE, path.string()));
    auto items = menu_of(*file);
    EXPECT_THAT(labels_of(items),
                ElementsAre(::testing::StartsWith("Remove: "), "Reload vantrel_menu_reload.svg"));

    // The loader refuses the file, so the store keeps its element and operation.
    host.loader = [](const std::filesystem::path&) { return false; };
    choose(items, {"Reload vantrel_menu_reload.svg"});
    EXPECT_EQ(host.loads.size(), 1u);
    EXPECT_EQ(store->elems(), std::vector<ElementPtr>{a});
    EXPECT_EQ(store->ops().size(), 1u);

    // With the file gone, the action warns instead and never calls the loader, so loads stays at
    // 1.
    std::filesystem::remove(path);
    choose(items, {"Reload vantrel_menu_reload.svg"});
    EXPECT_EQ(host.loads.size(), 1u);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_THAT(host.warnings[0], ::testing::HasSubstr("is not a file that exists"));
    EXPECT_EQ(store->elems(), std::vector<ElementPtr>{a});
    std::filesystem::remove_all(folder);
}

TEST_F(MenuTest, BranchMenusHoldTheirItems) {
    auto a = add_square(0), b = add_square(200);
    add_op({a, b});
    tree.rebuild_tree(false);
    EXPECT_THAT(labels_of(menu_of(tree.operations_branch())),
                ElementsAre("Clear All", "Refresh Classification", "Set Other/Blue/Red Classify",
                            "Set Basic Classification", "Add Operation"));
    EXPECT_THAT(labels_of(menu_of(tree.elements_branch())),
                ElementsAre("Clear All", "Reverse Layer Order", "Reclassify Operations"));
    EXPECT_THAT(labels_of(menu_of(tree.files_branch())), ElementsAre("Clear All"));
    choose(menu_of(tree.elements_branch()), {"Reverse Layer Order"});
    EXPECT_EQ(store->elems(), (std::vector<ElementPtr>{b, a}));
}

TEST(ImageStep, TheCheckFollowsTheStepAndTheMatrix) {
    auto e = elements::Element::make(elements::ImagePayload{});
    // With no raster_step the step counts as 1, so Step 1 is checked and Step 2 is not.
    EXPECT_TRUE(image_step_checked(*e, 1));
    EXPECT_FALSE(image_step_checked(*e, 2));
    e->values.set("raster_step", "3");
    // With raster_step 3 the matrix entries count too: (2, 1, 1, 2) fails, while (3, 1, 1, 2)
    // passes because its first entry equals 3.
    e->matrix = geom::Matrix(2, 1, 1, 2, 0, 0);
    EXPECT_FALSE(image_step_checked(*e, 3));
    e->matrix = geom::Matrix(3, 1, 1, 2, 0, 0);
    EXPECT_TRUE(image_step_checked(*e, 3));
}

TEST(ImageStep, ANewStepReachesThePicturesOwnStep) {
    elements::Elemental store;
    auto e = elements::Element::make(elements::ImagePayload{nullptr, 2});
    // The rotation and scale are dropped and the translation kept; the payload's own step of 2
    // follows to 8 along with the value.
    e->matrix = geom::Matrix::rotation(0.5) * geom::Matrix(1, 0, 0, 1, 30, 40);
    const double e0 = e->matrix.e, f0 = e->matrix.f;
    set_image_step(store, e, 8);
    EXPECT_EQ(e->image()->raster_step, 8);
    EXPECT_EQ(*e->values.find("raster_step"), "8");
    EXPECT_EQ(e->matrix, geom::Matrix(8, 0, 0, 8, e0, f0));
}

} // namespace
} // namespace vantrel::gui
