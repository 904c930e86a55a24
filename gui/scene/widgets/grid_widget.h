#pragma once
// The bed: a white (or coloured, or pictured) rectangle of the device's bed size, with grid
// lines every units_convert x units_marks scene units. The lines are computed once and kept
// until the "grid" signal; "background" sets what covers the bed.
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace vantrel::gui {

// Nothing (white), a packed colour (0xAARRGGBB) or a picture stretched over the bed.
using BedBackground =
    std::variant<std::monostate, std::uint32_t, std::shared_ptr<const image::Image>>;

// More lines than this on one axis draw no grid: such a step is too fine to see and would
// keep the GUI thread busy for every frame.
inline constexpr double MAX_GRID_LINES = 10000;

class GridWidget final : public Widget {
public:
    GridWidget(Scene& scene, const SceneContext& context);

    void signal(std::string_view name, const std::vector<std::any>& args) override;
    void draw(Canvas& canvas) override;

    // The grid's segments as one path; empty when the step draws no grid.
    const geom::Path& grid();

private:
    geom::BBox bed() const;

    Scene& scene_;
    SceneContext context_;
    std::optional<geom::Path> grid_;
    BedBackground background_;
};

} // namespace vantrel::gui
