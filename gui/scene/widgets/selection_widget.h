#pragma once
// The selection box: it joins the hit chain only when a press falls inside the selection's
// bounds, picks a move or scale tool by where the pointer hovers (5-pixel bands along the
// edges), runs it while dragging, and draws the dotted box with its guide lines to the bed's
// edges and its four measurements.
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

#include <optional>

namespace vantrel::gui {

enum class SelectionTool {
    move,
    west,
    east,
    north,
    south,
    south_east,
    north_west,
    north_east,
    south_west
};

// Pixels from an edge within which the pointer takes that edge.
inline constexpr double SELECTION_BAND_PIXELS = 5.0;

class SelectionWidget final : public Widget {
public:
    SelectionWidget(Scene& scene, const SceneContext& context);

    Hit hit() const override;
    bool contains(double x, double y) const override;
    Response event(const PositionRecord& window_pos, const PositionRecord& space_pos,
                   std::string_view event_type) override;
    void draw(Canvas& canvas) override;

    SelectionTool tool() const { return tool_; }
    // True from the first step of the move tool until the button that began it is released.
    bool moving() const { return moving_; }

private:
    void take_bounds();
    void choose_tool(const PositionRecord& at);
    void scale_step(const PositionRecord& at);
    void move_step(double dx, double dy);

    Scene& scene_;
    SceneContext context_;
    SelectionTool tool_ = SelectionTool::move;
    std::optional<Cursor> cursor_;
    std::optional<double> save_width_, save_height_;
    bool uniform_ = true;
    bool moving_ = false;
};

} // namespace vantrel::gui
