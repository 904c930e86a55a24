#include "console/console.h"
#include "gui/render/draw_mode.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/frame/testing/in_chinese.h"
#include "gui/wx/frame/tree_panel.h"
#include "gui/wx/text.h"
#include "kernel/pipe.h"
#include "platform/geom/path_data.h"

#include <cstdlib>
#include <fmt/format.h>
#include <set>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace vantrel::gui::testing {
namespace {

using elements::ElementPtr;

class TreePanelTest : public GuiFixture {
protected:
    void before_start() override { console::register_console(*kernel); }

    TreePanel& loaded_tree() {
        auto& frame = open_frame();
        auto design = elements::elements_of(*device);
        design->clear_operations();
        EXPECT_TRUE(frame.load(std::string(VANTREL_TESTDATA) + "/two_red_paths.svg"));
        auto& tree = *frame.frame()->tree();
        // The load's own signals rebuild the tree once more: let them pass first.
        EXPECT_TRUE(pump_until([&] { return tree.labels().size() == 11; }));
        pump_for(std::chrono::milliseconds(300));
        return tree;
    }
    std::shared_ptr<elements::Elemental> design() { return elements::elements_of(*device); }
    static std::vector<wxTreeItemId> children(const TreePanel& tree, const wxTreeItemId& item) {
        std::vector<wxTreeItemId> out;
        wxTreeItemIdValue cookie;
        for (auto c = tree.GetFirstChild(item, cookie); c.IsOk();
             c = tree.GetNextChild(item, cookie))
            out.push_back(c);
        return out;
    }
    void send(TreePanel& tree, wxEventType type, const wxTreeItemId& item) {
        wxTreeEvent event(type, &tree, item);
        tree.ProcessWindowEvent(event);
    }
    // Saves the screen while a menu is open (the menu is its own top-level window).
    static void screenshot(const std::string& name) {
        std::filesystem::path folder = VANTREL_SCREENS_DIR;
        std::filesystem::create_directories(folder);
        std::string command = "import -window root '" + (folder / (name + ".png")).string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(TreePanelTest, ALoadedDesignIsShownInTheThreeBranchesInItsColours) {
    auto& tree = loaded_tree();
    auto branches = children(tree, tree.GetRootItem());
    ASSERT_EQ(branches.size(), 3u);
    EXPECT_EQ(utf8(tree.GetItemText(branches[0])), "Operations");
    EXPECT_EQ(utf8(tree.GetItemText(branches[1])), "Elements");
    EXPECT_EQ(utf8(tree.GetItemText(branches[2])), "Files");
    auto ops = children(tree, branches[0]);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(tree.GetChildrenCount(ops[0]), 2u);
    auto elements = children(tree, branches[1]);
    ASSERT_EQ(elements.size(), 2u);
    for (const auto& e : elements) {
        EXPECT_EQ(tree.GetItemTextColour(e), wxColour(255, 0, 0));
        EXPECT_GE(tree.GetItemImage(e), 0);
    }
    EXPECT_EQ(tree.GetChildrenCount(branches[2]), 3u);

    // Icons off: no item has one.
    frame_module->toggle_draw_mode(DRAW_MODE_ICONS);
    frame_module->rebuild_tree();
    for (const auto& e : children(tree, children(tree, tree.GetRootItem())[1]))
        EXPECT_EQ(tree.GetItemImage(e), -1);
}

TEST_F(TreePanelTest, TheTreeAndTheDesignShareOneSelection) {
    auto& tree = loaded_tree();
    auto elements_branch = children(tree, tree.GetRootItem())[1];
    auto elements = children(tree, elements_branch);
    tree.SelectItem(elements[1]);
    auto all = design()->elems();
    EXPECT_TRUE(all[1]->deco.selected);
    EXPECT_FALSE(all[0]->deco.emphasized);

    // Selecting the branch emphasizes every element.
    tree.UnselectAll();
    tree.SelectItem(elements_branch);
    EXPECT_EQ(design()->count_elems({.emphasized = true}), 2u);

    // Back: a selection made elsewhere (the scene, the console) shows in the tree.
    design()->set_selected(std::vector<ElementPtr>{all[0]});
    ASSERT_TRUE(pump_until([&] { return tree.IsSelected(children(tree, elements_branch)[0]); }));
    EXPECT_FALSE(tree.IsSelected(children(tree, elements_branch)[1]));
    EXPECT_EQ(tree.GetItemBackgroundColour(children(tree, elements_branch)[0]),
              wxColour(0, 255, 255));
}

TEST_F(TreePanelTest, DraggingAnElementOntoAnOperationPutsItThere) {
    auto& tree = loaded_tree();
    auto extra = elements::Element::make(geom::Path{});
    extra->values.set("id", "extra");
    design()->add_elem(extra);
    ASSERT_TRUE(pump_until(
        [&] { return children(tree, children(tree, tree.GetRootItem())[1]).size() == 3; }));
    auto branches = children(tree, tree.GetRootItem());
    auto op = children(tree, branches[0])[0];
    send(tree, wxEVT_TREE_BEGIN_DRAG, children(tree, branches[1])[2]);
    send(tree, wxEVT_TREE_END_DRAG, op);
    auto first_op = design()->ops().front();
    ASSERT_EQ(first_op->children.size(), 3u);
    EXPECT_EQ(first_op->children.front(), extra);
    ASSERT_TRUE(pump_until([&] {
        auto b = children(tree, tree.GetRootItem());
        return tree.GetChildrenCount(children(tree, b[0])[0]) == 3;
    }));
}

// A long branch gets items as far as the pane shows them: the branch below the pane's end
// keeps its first page until its last item is scrolled into view.
TEST_F(TreePanelTest, ALongBranchGetsItsNextPageOnceItsLastItemIsInView) {
    auto& tree = loaded_tree();
    tree.root()->set_page(5);
    std::vector<ElementPtr> squares;
    for (int i = 0; i < 120; ++i) {
        auto e = elements::Element::make(
            geom::parse_path(fmt::format("M{},0 h100 v100 h-100 z", 200 * i)));
        e->stroke = geom::Color::from_rgb(255, 0, 0);
        squares.push_back(e);
    }
    design()->add_elems(squares);
    design()->classify(squares);
    const auto made = [&] { return children(tree, children(tree, tree.GetRootItem())[1]).size(); };
    ASSERT_TRUE(pump_until([&] {
        return tree.root()->elements_branch().children.size() == 122 && !tree.root()->rebuilding();
    }));
    // The operation's items fill the pane; the "Elements" branch ends below it.
    pump_for(std::chrono::milliseconds(300));
    const std::size_t first = made();
    EXPECT_LT(first, 122u);
    EXPECT_GT(tree.GetChildrenCount(children(tree, children(tree, tree.GetRootItem())[0])[0]), 5u);
    tree.EnsureVisible(children(tree, children(tree, tree.GetRootItem())[1]).back());
    ASSERT_TRUE(pump_until([&] { return made() > first; }));
    screenshot("tree_long_branch_scrolled");
}

// A large design's tree starts only once the scene has drawn its picture: its slices between
// the picture's would hold back each one of them.
TEST_F(TreePanelTest, ALargeDesignsTreeWaitsForTheScenesPicture) {
    auto& tree = loaded_tree();
    bool drawing = true;
    tree.hold_fill_while([&] { return drawing; });
    std::vector<ElementPtr> squares;
    for (int i = 0; i < 6'000; ++i)
        squares.push_back(elements::Element::make(
            geom::parse_path(fmt::format("M{},0 h10 v10 h-10 z", 20 * (i % 100)))));
    design()->add_elems(squares);
    pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(tree.root()->elements_branch().children.size(), 2u);
    drawing = false;
    EXPECT_TRUE(pump_until([&] {
        return tree.root()->elements_branch().children.size() == 6'002 &&
               !tree.root()->rebuilding();
    }));
    tree.hold_fill_while({});
}

TEST_F(TreePanelTest, ActivatingAnElementOpensItsPropertyWindow) {
    auto& tree = loaded_tree();
    auto e = children(tree, children(tree, tree.GetRootItem())[1])[0];
    send(tree, wxEVT_TREE_ITEM_ACTIVATED, e);
    EXPECT_TRUE(device->find("window", "PathProperty"));
}

TEST_F(TreePanelTest, TheSelectionsMenuOpensAndItsRemoveTakesTheSelectionAway) {
    auto& tree = loaded_tree();
    auto all = design()->elems();
    design()->set_selected(std::vector<ElementPtr>{all[0]});
    pump_for(std::chrono::milliseconds(50));
    MainFrame* frame = frame_module->frame();
    frame->Raise();
    frame->WarpPointer(400, 300);
    pump_for(std::chrono::milliseconds(200));

    // While the menu is open: a screenshot, then the first item ("Remove: ...") by keys.
    bool shot = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        screenshot("tree_context_menu");
        shot = true;
        wxUIActionSimulator keys;
        keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
    });
    timer.StartOnce(700);
    // The scene's right click on the selection: the menu opens once its event has returned.
    static_cast<TreeHooks&>(tree).create_menu(all[0]);
    ASSERT_TRUE(pump_until([&] { return shot && design()->elems().size() == 1; }));
    EXPECT_EQ(design()->elems().front(), all[1]);
    pump_for(std::chrono::milliseconds(200));
    screenshot("tree_after_remove");
}

// The elements' labels run far past the narrow pane: the pane scrolls sideways with a bar that
// stands (it takes room from the items), and scrolled to its end the longest label ends in view.
TEST_F(TreePanelTest, LabelsWiderThanThePaneScrollIntoViewWithAStandingBar) {
    auto& tree = loaded_tree();
    const auto element = children(tree, children(tree, tree.GetRootItem())[1])[1];
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(element, label, true));
    ASSERT_GT(label.GetRight(), tree.GetClientSize().x) << "the label fits: no case";
    EXPECT_LT(tree.GetClientSize().y, tree.GetSize().y) << "the bar is an overlay";
    tree.Scroll(tree.GetScrollRange(wxHORIZONTAL), 0);
    pump_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(tree.GetBoundingRect(element, label, true));
    EXPECT_LE(label.GetRight(), tree.GetClientSize().x);
    screenshot("tree_long_labels_scrolled");
}

// A label cut at the pane's edge shows whole in a tooltip, but the tooltip under the pointer
// goes when the context menu opens and none comes while it is open: it stood over the menu's
// first items.
TEST_F(TreePanelTest, TheLabelsTooltipNeverStandsOverTheContextMenu) {
    auto& tree = loaded_tree();
    const auto operation = children(tree, children(tree, tree.GetRootItem())[0])[0];
    const auto tooltip_of = [&](const wxTreeItemId& item) {
        wxTreeEvent event(wxEVT_TREE_ITEM_GETTOOLTIP, &tree, item);
        tree.ProcessWindowEvent(event);
        return event.IsAllowed() ? utf8(event.GetToolTip()) : std::string("(none)");
    };
    EXPECT_EQ(tooltip_of(operation), "Cut 600mm/s 1000ppi");
    EXPECT_EQ(tooltip_of(tree.GetRootItem()), "(none)") << "a label that fits has none";

    // The pointer rests on the cut label until its tooltip shows, then the right click.
    MainFrame* frame = frame_module->frame();
    frame->Raise();
    wxRect label;
    ASSERT_TRUE(tree.GetBoundingRect(operation, label, true));
    tree.WarpPointer(label.GetLeft() + 20, label.GetTop() + label.GetHeight() / 2);
    pump_for(std::chrono::milliseconds(200));
    tree.SetToolTip(wx_text(tooltip_of(operation)));
    pump_for(std::chrono::milliseconds(1500));
    screenshot("tree_label_tooltip");

    bool shown = false;
    std::string while_open;
    bool tip_while_open = true;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        screenshot("tree_context_menu_without_tooltip");
        shown = true;
        tip_while_open = tree.GetToolTip() != nullptr;
        while_open = tooltip_of(operation);
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
    });
    timer.StartOnce(700);
    send(tree, wxEVT_TREE_ITEM_RIGHT_CLICK, operation);
    ASSERT_TRUE(pump_until([&] { return shown; }));
    EXPECT_FALSE(tip_while_open);
    EXPECT_EQ(while_open, "(none)");
    // Closed, the menu leaves the tooltips as they were.
    pump_for(std::chrono::milliseconds(200));
    EXPECT_EQ(tooltip_of(operation), "Cut 600mm/s 1000ppi");
}

// Every label of a menu and its submenus, in order.
void collect_labels(const std::vector<MenuItem>& items, std::vector<std::string>& labels) {
    for (const auto& item : items) {
        labels.push_back(item.label);
        collect_labels(item.items, labels);
    }
}

TEST_F(TreePanelTest, UnderLanguageZhEveryContextMenuLabelIsTranslated) {
    auto& tree = loaded_tree();
    // A picture in a raster operation brings the image's and the raster's own items.
    auto picture = std::make_shared<const image::Image>(image::Image::from_pixels(
        cv::Mat(3, 4, CV_8UC3, cv::Scalar(255, 255, 255)), image::Mode::rgb));
    auto image = elements::Element::make(elements::ImagePayload{picture, std::nullopt});
    auto raster = elements::LaserOperation::make({{"operation", Value("Raster")}});
    raster->children = {image};
    design()->add_elem(image);
    design()->add_op(raster);
    frame_module->rebuild_tree();
    ASSERT_TRUE(pump_until([&] { return tree.root()->elements_branch().children.size() == 3; }));

    auto console = std::dynamic_pointer_cast<Pipe>(device->use("module", "Console"));
    ASSERT_TRUE(console);
    InChinese chinese(*kernel, *prompts, [&] { console->write("language zh\n"); });
    ASSERT_TRUE(chinese.switched());

    ContextMenuModel& menu = *tree.menu();
    MenuTree branch = menu.create_menu(&tree.root()->operations_branch());
    ASSERT_FALSE(branch.empty());
    EXPECT_EQ(branch.front().label, "\u5168\u90e8\u6e05\u9664") << "Clear All";

    // Every text the menus look up has its catalogue entry, for every node the tree holds.
    std::set<std::string> missing;
    menu.set_translator([&missing](const std::string& text) {
        std::string translated = tr_utf8(text);
        if (translated == text)
            missing.insert(text);
        return translated;
    });
    std::vector<const Node*> nodes{&tree.root()->root()};
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const Node* child : nodes[i]->children)
            nodes.push_back(child);
        collect_labels(menu.create_menu(nodes[i]), labels);
    }
    design()->set_selected(design()->elems());
    collect_labels(menu.create_menu(image), labels);
    EXPECT_GT(labels.size(), 60u);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

} // namespace
} // namespace vantrel::gui::testing
