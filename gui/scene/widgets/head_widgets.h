#pragma once
// Where the head is and has been: the red reticle at the device's head position (window
// pixels) and the blue segments of the laser path's ring (scene units).
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

#include <vector>

namespace vantrel::gui {

// The last head moves, as segment starts and ends; the main frame owns it on the GUI thread.
struct LaserPath {
    static constexpr std::size_t size = 1000;
    std::vector<geom::Point> starts = std::vector<geom::Point>(size);
    std::vector<geom::Point> ends = std::vector<geom::Point>(size);
    std::size_t index = 0;

    void clear() { *this = LaserPath(); }
};

inline constexpr double RETICLE_DIAMETER = 10.0;

class ReticleWidget final : public Widget {
public:
    ReticleWidget(Scene& scene, const SceneContext& context);
    void draw(Canvas& canvas) override;

private:
    Scene& scene_;
    SceneContext context_;
};

class LaserPathWidget final : public Widget {
public:
    LaserPathWidget(Scene& scene, const SceneContext& context, const LaserPath& path);
    void draw(Canvas& canvas) override;

private:
    Scene& scene_;
    SceneContext context_;
    const LaserPath& path_;
};

} // namespace vantrel::gui
