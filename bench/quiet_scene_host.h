#pragma once
// What a scene drawn off-screen in a benchmark is given for its window and its tree: a window
// of a fixed size that counts refresh requests and ignores cursors, and a tree that does nothing.
#include "gui/scene/widgets/scene_host.h"

namespace vantrel::bench {

struct QuietHost final : gui::SceneHost {
    explicit QuietHost(geom::Point size)
        : size_(size) {}
    void request_refresh() override { ++refresh_requests; }
    void set_cursor(gui::Cursor) override {}
    geom::Point window_size() const override { return size_; }
    int refresh_requests = 0;

private:
    geom::Point size_;
};

struct NoTree final : gui::TreeHooks {
    void select_in_tree_by_selected() override {}
    void activate_selected_node() override {}
    void create_menu(const elements::ElementPtr&) override {}
};

} // namespace vantrel::bench
