#include "gui/tree/root_node.h"
#include "gui/tree/testing/recording_tree_view.h"
#include "io/svg_format.h"
#include "kernel/elements/testing/store_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::ElementPtr;
using elements::LaserOperation;
using elements::testing::red;
using ::testing::ElementsAre;

class TreeTest : public elements::testing::StoreTest {
protected:
    TreeTest() { io::register_svg_loader(*kernel); }

    ElementPtr add_square(double x, std::optional<geom::Color> stroke = red) {
        auto e = square(x, 0, 100);
        e->stroke = stroke;
        store->add_elem(e);
        return e;
    }
    TreeItem branch(std::size_t index) { return view.child(view.root(), index); }
    // Five squares in their operation, the fourth selected, and no other operation.
    std::vector<ElementPtr> five_squares_fourth_selected() {
        store->clear_operations();
        std::vector<ElementPtr> squares;
        for (int i = 0; i < 5; ++i)
            squares.push_back(add_square(200.0 * i));
        store->classify(squares);
        store->set_selected(std::vector<ElementPtr>{squares[3]});
        return squares;
    }

    testing::RecordingTreeView view;
    testing::RecordingTreeHost host;
    RootNode tree{view, *store, host};
};

// The steps read the store as it is at each one. A store changed between them never leaves the
// tree pointing past its lists: an element added where the steps have yet to read is read, and
// the tree is the store's; elements removed from a list already read leave a tree that is not
// taken for the store's, so the next rebuild makes it anew.
TEST_F(TreeTest, AStoreChangedDuringTheStepsGivesATreeTakenForNoLongerCurrent) {
    for (const bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "added");
        store->clear_all();
        const auto squares = five_squares_fourth_selected();
        tree.start_rebuild();
        EXPECT_FALSE(tree.continue_rebuild(3));
        if (removed)
            store->remove_elements({squares.begin(), squares.end()});
        else
            add_square(2000);
        while (!tree.continue_rebuild(3)) {
        }
        EXPECT_EQ(tree.refresh_if_current(true), !removed);
        tree.rebuild_tree();
        EXPECT_TRUE(tree.refresh_if_current(true)) << "whole and unchanged";
        RootNode fresh(view, *store, host);
        fresh.rebuild_tree();
        EXPECT_EQ(tree.labels(), fresh.labels());
    }
}

TEST_F(TreeTest, AnEmptyDesignShowsTheThreeBranchesWithNoChildren) {
    store->clear_operations();
    tree.rebuild_tree();
    EXPECT_EQ(view.entry(view.root()).text, "Project");
    EXPECT_THAT(view.texts(view.root()), ElementsAre("Operations", "Elements", "Files"));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(view.entry(branch(i)).children.empty());
}

// A large design fills in steps: the branches at once, the elements a few at a time, the
// selection once whole. Asked again meanwhile, the same store gives the same tree, so the
// rebuild under way is the answer; a changed store is not.
TEST_F(TreeTest, ARebuildInStepsEndsAsTheWholeTreeDoes) {
    const auto squares = five_squares_fourth_selected();
    tree.start_rebuild();
    EXPECT_TRUE(tree.rebuilding());
    EXPECT_TRUE(tree.rebuilding_current());
    EXPECT_TRUE(view.entry(branch(1)).children.empty());
    // No node of a selected element yet is no reason to rebuild.
    tree.select_in_tree_by_selected();
    EXPECT_EQ(host.rebuilds, 0);
    int steps = 0;
    while (!tree.continue_rebuild(2))
        ++steps;
    EXPECT_EQ(steps, 4) << "5 operation and 5 element nodes, two a step";
    EXPECT_FALSE(tree.rebuilding());
    EXPECT_EQ(view.entry(branch(1)).children.size(), 5u);
    EXPECT_EQ(view.selection(), std::vector<TreeItem>{tree.element_node(*squares[3])->item});
    const std::size_t whole = tree.node_count();
    tree.rebuild_tree();
    EXPECT_EQ(tree.node_count(), whole);

    tree.start_rebuild();
    store->add_elem(square(2000, 0, 100));
    EXPECT_FALSE(tree.rebuilding_current());
}

// The control gets a page of each parent's children, the next page when asked: the nodes, the
// labels and the lookups hold the whole design from the start, and a late item takes the
// selection, colours and icon an early one would have had.
TEST_F(TreeTest, ChildrenPastAPageGetItemsOnlyWhenShown) {
    const auto squares = five_squares_fourth_selected();
    tree.set_page(2);
    tree.rebuild_tree();
    Node& elements = tree.elements_branch();
    EXPECT_EQ(elements.children.size(), 5u);
    EXPECT_EQ(view.entry(branch(1)).children.size(), 2u);
    EXPECT_EQ(tree.element_node(*squares[3])->item, nullptr);
    EXPECT_EQ(tree.nodes_of(squares[4].get()).size(), 2u);
    EXPECT_EQ(tree.labels().size(), 3u + 1 + 5 + 5) << "branches, operation, elements";
    EXPECT_TRUE(view.selection().empty());
    // The branch and the operation wait for more.
    EXPECT_EQ(tree.partly_shown().size(), 2u);

    // Shown the next page, the selected element's item is selected as it is made.
    store->set_selected(std::vector<ElementPtr>{squares[3]});
    tree.select_in_tree_by_selected();
    EXPECT_EQ(host.rebuilds, 0);
    EXPECT_TRUE(tree.show_more(elements));
    ASSERT_EQ(view.entry(branch(1)).children.size(), 4u);
    TreeItem late = view.entry(branch(1)).children[3];
    EXPECT_EQ(tree.node_of(late), tree.element_node(*squares[3]));
    EXPECT_EQ(view.selection(), std::vector<TreeItem>{late});
    EXPECT_EQ(view.entry(late).background, TREE_CYAN);
    EXPECT_EQ(view.entry(late).colour, 0xFF0000u);
    EXPECT_TRUE(view.entry(late).has_icon);
    EXPECT_TRUE(tree.show_more(elements));
    EXPECT_FALSE(tree.show_more(elements));
    EXPECT_EQ(view.entry(branch(1)).children.size(), 5u);
    EXPECT_EQ(tree.partly_shown().size(), 1u);

    // A rename reaches a node without an item too.
    squares[4]->values.set("id", "last");
    tree.on_element_update(squares[4].get());
    const auto labels = tree.labels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "last"), 2);
}

TEST_F(TreeTest, ALoadedFileIsShownUnderEveryBranchInItsStrokeColour) {
    store->clear_operations();
    auto loaded = store->load(std::string(VANTREL_TESTDATA) + "/two_red_paths.svg");
    ASSERT_TRUE(loaded);
    store->classify(loaded->elements);
    tree.rebuild_tree();
    auto ops = view.entry(branch(0)).children;
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(view.entry(ops[0]).children.size(), 2u);
    EXPECT_EQ(view.entry(ops[0]).colour, 0xFF0000u);
    auto elements = view.entry(branch(1)).children;
    ASSERT_EQ(elements.size(), 2u);
    for (TreeItem e : elements) {
        EXPECT_EQ(view.entry(e).colour, 0xFF0000u);
        EXPECT_TRUE(view.entry(e).has_icon);
    }
    auto files = view.entry(branch(2)).children;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_THAT(view.entry(files[0]).text, ::testing::HasSubstr("two_red_paths.svg"));
    EXPECT_EQ(view.entry(files[0]).children.size(), 2u);
}

TEST_F(TreeTest, AnElementInTwoOperationsHasANodeInEach) {
    store->clear_operations();
    auto e = add_square(0);
    auto a = LaserOperation::make({{"operation", Value("Cut")}});
    auto b = LaserOperation::make({{"operation", Value("Cut")}});
    a->children = {e};
    b->children = {e};
    store->add_ops({a, b});
    tree.rebuild_tree();
    ASSERT_TRUE(tree.nodes_of(e.get()));
    EXPECT_EQ(tree.nodes_of(e.get()).size(), 3u);
    EXPECT_FALSE(tree.nodes_of(nullptr));
}

TEST_F(TreeTest, IconsAreLeftOutWhenTheDrawModeSaysSo) {
    add_square(0);
    tree.rebuild_tree(false);
    for (const auto& entry : view.entries())
        EXPECT_FALSE(entry->has_icon) << entry->text;
}

TEST_F(TreeTest, AnIconIsRenderedOnceAndDroppedWhenTheElementIsAltered) {
    auto e = add_square(0);
    tree.rebuild_tree();
    auto first = e->deco.icon;
    ASSERT_TRUE(first);
    tree.rebuild_tree();
    EXPECT_EQ(e->deco.icon, first);
    store->altered(e);
    EXPECT_FALSE(e->deco.icon);
}

TEST_F(TreeTest, SelectingABranchOrOperationEmphasizesItsMembers) {
    auto a = add_square(0), b = add_square(200);
    store->classify({a, b});
    tree.rebuild_tree();
    view.click(branch(1));
    tree.on_selection_changed();
    EXPECT_EQ(store->count_elems({.emphasized = true}), 2u);
    EXPECT_EQ(store->count_elems({.selected = true}), 0u);
    EXPECT_EQ(host.redraws, 1);

    view.click(view.entry(branch(1)).children[1]);
    tree.on_selection_changed();
    EXPECT_TRUE(b->deco.selected);
    EXPECT_FALSE(a->deco.emphasized);
    EXPECT_EQ(view.entry(view.entry(branch(1)).children[1]).background, TREE_CYAN);

    view.click(view.entry(branch(0)).children[0]);
    tree.on_selection_changed();
    EXPECT_EQ(store->count_elems({.emphasized = true}), 2u);
    EXPECT_EQ(store->count_op({.selected = true}), 1u);
}

TEST_F(TreeTest, TheDesignsSelectionIsShownInTheTreeWithoutBeingReadBack) {
    auto a = add_square(0), b = add_square(200);
    tree.rebuild_tree();
    store->set_selected(std::vector<ElementPtr>{b});
    tree.select_in_tree_by_selected();
    auto elements = view.entry(branch(1)).children;
    EXPECT_FALSE(view.entry(elements[0]).selected);
    EXPECT_TRUE(view.entry(elements[1]).selected);
    EXPECT_TRUE(b->deco.selected);

    // A rebuild keeps the design's selection in the tree.
    tree.rebuild_tree();
    EXPECT_TRUE(view.entry(view.entry(branch(1)).children[1]).selected);

    // An element added since the last rebuild asks for a new one.
    add_square(400);
    tree.select_in_tree_by_selected();
    EXPECT_EQ(host.rebuilds, 1);
}

TEST_F(TreeTest, ARightClickSelectsTheClickedNodeUnlessItIsAlreadyEmphasized) {
    auto a = add_square(0), b = add_square(200);
    tree.rebuild_tree();
    store->set_selected(std::vector<ElementPtr>{a});
    Node& second = *tree.element_node(*b);
    tree.select_for_menu(second);
    EXPECT_TRUE(b->deco.selected);
    EXPECT_FALSE(a->deco.emphasized);

    store->set_selected(std::vector<ElementPtr>{a, b});
    tree.select_for_menu(second);
    EXPECT_TRUE(a->deco.emphasized);
}

TEST_F(TreeTest, ActivationOpensThePropertyWindowOfTheObjectsKind) {
    auto e = add_square(0);
    auto picture = elements::Element::make(elements::ImagePayload{});
    store->add_elem(picture);
    store->classify({e});
    tree.rebuild_tree();
    tree.activated_node(tree.element_node(*e));
    tree.activated_node(tree.element_node(*picture));
    tree.activated_node(&tree.operations_branch());
    tree.activated_node(tree.operations_branch().children.at(0));
    ASSERT_EQ(host.opened.size(), 3u);
    EXPECT_EQ(host.opened[0].first, "PathProperty");
    EXPECT_EQ(host.opened[0].second.object_as<elements::Element>(), e);
    EXPECT_EQ(host.opened[1].first, "ImageProperty");
    EXPECT_EQ(host.opened[2].first, "OperationProperty");
}

TEST_F(TreeTest, AnUpdateRenamesEveryNodeOfTheObject) {
    auto e = add_square(0);
    store->classify({e});
    tree.rebuild_tree();
    e->values.set("id", "outline");
    tree.on_element_update(e.get());
    for (Node* node : tree.nodes_of(e.get()))
        EXPECT_EQ(view.entry(node->item).text, "outline");
    tree.on_element_update(nullptr);
}

// Asked again over the same objects (a load's signals after its end, a changed text), the
// tree keeps its items and takes the texts anew; other objects or icons need a rebuild.
TEST_F(TreeTest, TheSameObjectsRefreshTheItemsInsteadOfARebuild) {
    store->clear_operations();
    auto e = add_square(0);
    store->classify({e});
    EXPECT_FALSE(tree.refresh_if_current(true)) << "nothing built yet";
    tree.rebuild_tree();
    const int clears = view.clears;
    e->values.set("id", "outline");
    EXPECT_TRUE(tree.refresh_if_current(true));
    EXPECT_EQ(view.clears, clears);
    for (Node* node : tree.nodes_of(e.get()))
        EXPECT_EQ(view.entry(node->item).text, "outline");
    EXPECT_FALSE(tree.refresh_if_current(false));
    add_square(200);
    EXPECT_FALSE(tree.refresh_if_current(true));
    EXPECT_EQ(view.clears, clears);
}

// A node keeps its children and text off itself while it has none; a copy (a test's made
// node, a rebuild's reset) must still own its own and leave the original's alone.
TEST(TreeNode, CopiesOwnTheirChildrenAndText) {
    Node a, b;
    Node parent;
    parent.name = "Operations";
    parent.children.push_back(&a);
    Node copy = parent;
    copy.children.push_back(&b);
    copy.name = "Elements";
    EXPECT_EQ(parent.children.list(), std::vector<Node*>{&a});
    EXPECT_EQ(copy.children.list(), (std::vector<Node*>{&a, &b}));
    EXPECT_EQ(parent.label(), "Operations");
    EXPECT_EQ(copy.label(), "Elements");
    copy = Node{};
    EXPECT_TRUE(copy.children.empty());
    EXPECT_TRUE(copy.name.empty());
    EXPECT_EQ(copy.label(), "");
    EXPECT_EQ(parent.children.size(), 1u);
    // An empty text is no text: the node shows its element's label instead.
    parent.name = std::string();
    EXPECT_TRUE(parent.name.empty());
    EXPECT_EQ(parent.filepath(), nullptr);
}

TEST(TreeLabel, LongTextsAreCutAtWholeCharacters) {
    EXPECT_EQ(first_code_points("héllo wörld", 7), "héllo w");
    EXPECT_EQ(first_code_points("abc", 10), "abc");
    EXPECT_EQ(first_code_points("日本語テキスト", 2), "日本");
}

} // namespace
} // namespace vantrel::gui
