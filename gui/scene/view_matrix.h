#pragma once
// The view's affine matrix under the toolkit's naming (PreScale, PostTranslate, ...), kept in
// the geometry library's Matrix so the scene and the renderer stay free of the toolkit. Only
// gui/wx/ turns it into the toolkit's own matrix.
//
// Pre-operations act on the points before the present map (M = M * T); post-operations act on
// the points the present map produces (M = T * M). A post-operation of a singular matrix (a
// zero scale) has no inverse to work through and leaves the matrix as it is.
#include "platform/geom/bbox.h"
#include "platform/geom/matrix.h"
#include "platform/geom/point.h"

#include <string>

namespace vantrel::gui {

class ViewMatrix {
public:
    ViewMatrix() = default;
    explicit ViewMatrix(const geom::Matrix& m)
        : m_(m) {}

    const geom::Matrix& matrix() const { return m_; }

    void Reset() { m_ = geom::Matrix(); }

    void PostScale(double sx, double sy, double ax = 0.0, double ay = 0.0);
    void PostScale(double s) { PostScale(s, s); }
    void PostTranslate(double px, double py);
    void PostRotate(double radians, double rx = 0.0, double ry = 0.0);

    void PreScale(double sx, double sy, double ax = 0.0, double ay = 0.0);
    void PreScale(double s) { PreScale(s, s); }
    void PreTranslate(double px, double py);
    void PreRotate(double radians, double rx = 0.0, double ry = 0.0);

    double GetScaleX() const { return m_.a; }
    double GetScaleY() const { return m_.d; }
    double GetSkewX() const { return m_.b; }
    double GetSkewY() const { return m_.c; }
    double GetTranslateX() const { return m_.e; }
    double GetTranslateY() const { return m_.f; }

    geom::Point TransformPoint(geom::Point p) const { return m_.apply(p); }
    // The point under the inverse map; a singular matrix gives the point back unchanged.
    geom::Point InverseTransformPoint(geom::Point p) const;

    // "[m11, m12, 0,\n m21, m22, 0,\n x, y, 1]", six decimals each.
    std::string to_string() const;

    bool operator==(const ViewMatrix&) const = default;

private:
    // Applies t after the present map, going through the inverse as the toolkit would, so a
    // singular matrix stays as it is.
    void post(const geom::Matrix& t);

    geom::Matrix m_;
};

// The view that fits box (in the units the view maps from) into a window of that size in
// pixels: the box grown by buffer times its width (height) on each side, its centre on the
// window's centre, scaled by the smaller of the two scales with lock, else by each on its axis.
// A box of no width (height) takes the scale 100 on that axis; a zero scale is not applied.
ViewMatrix fitted_view(const geom::BBox& box, geom::Point window_size, double buffer = 0.0,
                       bool lock = true);

} // namespace vantrel::gui
