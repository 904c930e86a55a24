#pragma once
// The rulers along the window's four edges, in display units, with a mark spacing of one
// significant digit near a fifteenth of the window; worked out anew at every frame.
#include "gui/scene/scene.h"
#include "gui/scene/widgets/scene_host.h"

namespace vantrel::gui {

// No ruler marks this close to the window's left edge (horizontal) or top (vertical), where
// the units' name and the other ruler sit.
inline constexpr double GUIDE_LEFT_MARGIN = 45.0;
inline constexpr double GUIDE_TOP_MARGIN = 20.0;

class GuideWidget final : public Widget {
public:
    // Declares the kernel setting show_negative_guide.
    GuideWidget(Scene& scene, const SceneContext& context);

    void signal(std::string_view name, const std::vector<std::any>& args) override {}
    void draw(Canvas& canvas) override;

private:
    Scene& scene_;
    SceneContext context_;
};

// The value rounded to one significant digit, as C's "%.1g" prints it.
double one_significant_digit(double value);

} // namespace vantrel::gui
