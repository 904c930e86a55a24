/*
 * A tree control double that keeps every item as an Entry owned by entries_. Each TreeItem it
 * hands out is the address of that Entry, and entry() casts it back. append links the new item
 * into its parent's children, while add_root does not. RecordingTreeHost counts rebuild and redraw
 * requests and records every window opened, with its argument, so tests can check what the model
 * asked for.
 */
#pragma once
// A tree control for tests: items in memory with their text, colours, icon and selection.
#include "gui/tree/tree_host.h"
#include "gui/tree/tree_view.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui::testing {

class RecordingTreeView final : public TreeView {
public:
    struct Entry {
        TreeItem parent = nullptr;
        std::string text;
        std::optional<TreeColour> colour;
        std::optional<TreeColour> background;
        bool has_icon = false;
        bool selected = false;
        std::vector<TreeItem> children;
    };

    // Every entry is dropped, so items handed out earlier no longer point at anything. clears lets
    // a test tell a refresh, which keeps the count, from a rebuild.
    void clear() override {
        entries_.clear();
        ++clears;
    }
    TreeItem add_root(const std::string& text) override { return add(nullptr, text); }
    TreeItem append(TreeItem parent, const std::string& text) override {
        TreeItem item = add(parent, text);
        entry(parent).children.push_back(item);
        return item;
    }
    void set_text(TreeItem item, const std::string& text) override { entry(item).text = text; }
    void set_text_colour(TreeItem item, std::optional<TreeColour> colour) override {
        entry(item).colour = colour;
    }
    void set_background(TreeItem item, std::optional<TreeColour> colour) override {
        entry(item).background = colour;
    }
    void set_icon(TreeItem item, const TreeIcon&) override { entry(item).has_icon = true; }
    void select(TreeItem item, bool selected) override { entry(item).selected = selected; }
    void expand_all() override {}
    // The result follows the order the items were made in, not the order they were selected.
    std::vector<TreeItem> selection() const override {
        std::vector<TreeItem> out;
        for (const auto& e : entries_)
            if (e->selected)
                out.push_back(e.get());
        return out;
    }

    // The cast back holds only for items this view made since its last clear.
    Entry& entry(TreeItem item) { return *static_cast<Entry*>(item); }
    const std::vector<std::unique_ptr<Entry>>& entries() const { return entries_; }
    // Null when nothing has been made since the last clear.
    TreeItem root() const { return entries_.empty() ? nullptr : entries_.front().get(); }
    // The child of `parent` at that place.
    TreeItem child(TreeItem parent, std::size_t index) { return entry(parent).children.at(index); }
    std::vector<std::string> texts(TreeItem parent) {
        std::vector<std::string> out;
        for (TreeItem c : entry(parent).children)
            out.push_back(entry(c).text);
        return out;
    }
    // Selects only this item, as a click does.
    void click(TreeItem item) {
        for (auto& e : entries_)
            e->selected = false;
        entry(item).selected = true;
    }

    int clears = 0;

private:
    // Each Entry sits behind a unique_ptr, so its address stays put as entries_ grows; that is
    // what lets the address serve as a TreeItem.
    TreeItem add(TreeItem parent, const std::string& text) {
        auto e = std::make_unique<Entry>();
        e->parent = parent;
        e->text = text;
        entries_.push_back(std::move(e));
        return entries_.back().get();
    }
    std::vector<std::unique_ptr<Entry>> entries_;
};

class RecordingTreeHost : public TreeHost {
public:
    // Only counts, and no rebuild happens, so a test reads rebuilds to see whether one was asked
    // for.
    void request_rebuild() override { ++rebuilds; }
    void request_redraw() override { ++redraws; }
    void open_window(const std::string& name, const Value& argument) override {
        opened.emplace_back(name, argument);
    }
    int rebuilds = 0;
    int redraws = 0;
    std::vector<std::pair<std::string, Value>> opened;
};

} // namespace vantrel::gui::testing
