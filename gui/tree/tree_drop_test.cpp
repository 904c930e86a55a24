#include "gui/tree/root_node.h"
#include "gui/tree/testing/recording_tree_view.h"
#include "kernel/elements/testing/store_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::ElementPtr;
using elements::LaserOperation;
using elements::OperationPtr;

// Four elements 1..4; operation A holds 1, 2, 3 and operation B holds 4.
class DropTest : public elements::testing::StoreTest {
public:
    DropTest() {
        store->clear_operations();
        for (int i = 0; i < 4; ++i) {
            e.push_back(square(i * 200, 0, 100));
            e.back()->values.set("id", std::to_string(i + 1));
        }
        store->add_elems(e);
        a = LaserOperation::make({{"operation", Value("Cut")}});
        b = LaserOperation::make({{"operation", Value("Cut")}});
        a->children = {e[0], e[1], e[2]};
        b->children = {e[3]};
        store->add_ops({a, b});
        tree.rebuild_tree(false);
    }
    Node* element(int n) { return tree.elements_branch().children.at(n - 1); }
    Node* op(int index) { return tree.operations_branch().children.at(index); }
    Node* in_op(int index, int n) { return op(index)->children.at(n); }
    bool drag(Node* from, Node* to) {
        if (!tree.begin_drag(from->item))
            return false;
        return tree.end_drag(to->item);
    }
    static std::string ids(const std::vector<ElementPtr>& list) {
        std::string out;
        for (const auto& x : list)
            out += *x->values.find("id");
        return out;
    }

    std::vector<ElementPtr> e;
    OperationPtr a, b;
    testing::RecordingTreeView view;
    testing::RecordingTreeHost host;
    RootNode tree{view, *store, host};
};

struct DropCase {
    const char* name;
    std::function<bool(DropTest&)> drop;
    bool changed;
    const char* elements; // the store's order after
    const char* op_a;
    const char* op_b;
};

class DropTable : public DropTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, ChangesTheStoreByTheDropTable) {
    const auto& c = GetParam();
    EXPECT_EQ(c.drop(*this), c.changed);
    EXPECT_EQ(ids(store->elems()), c.elements);
    EXPECT_EQ(ids(a->children), c.op_a);
    EXPECT_EQ(ids(b->children), c.op_b);
    EXPECT_EQ(host.rebuilds, c.changed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DropTable,
    ::testing::Values(
        DropCase{"FirstElementOntoThirdGoesAfterIt",
                 [](DropTest& t) { return t.drag(t.element(1), t.element(3)); }, true, "2314",
                 "123", "4"},
        DropCase{"FourthElementOntoSecondGoesBeforeIt",
                 [](DropTest& t) { return t.drag(t.element(4), t.element(2)); }, true, "1423",
                 "123", "4"},
        DropCase{"ElementOntoOperationGoesFirstAndStaysElsewhere",
                 [](DropTest& t) { return t.drag(t.element(2), t.op(1)); }, true, "1234", "123",
                 "24"},
        DropCase{"ElementOntoAnOperationsEntryGoesBeforeIt",
                 [](DropTest& t) { return t.drag(t.element(4), t.in_op(0, 1)); }, true, "1234",
                 "1423", "4"},
        DropCase{"OperationEntryOntoAnotherOperationMovesToItsEnd",
                 [](DropTest& t) { return t.drag(t.in_op(0, 0), t.op(1)); }, true, "1234", "23",
                 "41"},
        DropCase{"OperationEntryWithinItsOperationReorders",
                 [](DropTest& t) { return t.drag(t.in_op(0, 2), t.in_op(0, 0)); }, true, "1234",
                 "312", "4"},
        DropCase{"OperationEntryIntoAnotherOperationGoesBeforeTheTarget",
                 [](DropTest& t) { return t.drag(t.in_op(0, 1), t.in_op(1, 0)); }, true, "1234",
                 "13", "24"},
        DropCase{"ElementOntoTheElementsBranchDoesNothing",
                 [](DropTest& t) { return t.drag(t.element(1), &t.tree.elements_branch()); }, false,
                 "1234", "123", "4"},
        DropCase{"ABranchCannotBeDragged",
                 [](DropTest& t) { return t.drag(&t.tree.elements_branch(), t.op(0)); }, false,
                 "1234", "123", "4"},
        DropCase{"ANodeOntoItselfDoesNothing",
                 [](DropTest& t) { return t.drag(t.element(1), t.element(1)); }, false, "1234",
                 "123", "4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropTest, OperationsReorderAndFileNodesCannotBeDragged) {
    EXPECT_TRUE(drag(op(1), op(0)));
    EXPECT_EQ(store->ops(), (std::vector<OperationPtr>{b, a}));
    EXPECT_FALSE(tree.begin_drag(tree.files_branch().item));
    EXPECT_FALSE(tree.end_drag(op(0)->item));
}

TEST_F(DropTest, AnElementDroppedOnTheOperationsBranchIsClassified) {
    auto blue = square(0, 400, 10);
    blue->stroke = elements::testing::blue;
    store->add_elem(blue);
    tree.rebuild_tree(false);
    EXPECT_TRUE(drag(tree.element_node(*blue), &tree.operations_branch()));
    EXPECT_EQ(a->children.back(), blue);
    EXPECT_EQ(b->children.back(), blue);
}

} // namespace
} // namespace vantrel::gui
