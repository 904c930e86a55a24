/*
 * Carries out the view's matrix operations and builds fitted views. Post-operations go through
 * post, which checks for an inverse before multiplying. Pre-operations multiply on the right
 * directly, so they still apply to a singular matrix. fitted_view chains a translate, a scale and
 * a translate through the same post path.
 */
#include "gui/scene/view_matrix.h"

#include <algorithm>
#include <fmt/format.h>

namespace vantrel::gui {

void ViewMatrix::post(const geom::Matrix& t) {
    if (!m_.inverse())
        return;
    m_ = t * m_;
}

void ViewMatrix::PostScale(double sx, double sy, double ax, double ay) {
    post(geom::Matrix::scaling(sx, sy, ax, ay));
}

void ViewMatrix::PostTranslate(double px, double py) {
    post(geom::Matrix::translation(px, py));
}

void ViewMatrix::PostRotate(double radians, double rx, double ry) {
    post(geom::Matrix::rotation(radians, rx, ry));
}

void ViewMatrix::PreScale(double sx, double sy, double ax, double ay) {
    m_ = m_ * geom::Matrix::scaling(sx, sy, ax, ay);
}

void ViewMatrix::PreTranslate(double px, double py) {
    m_ = m_ * geom::Matrix::translation(px, py);
}

void ViewMatrix::PreRotate(double radians, double rx, double ry) {
    m_ = m_ * geom::Matrix::rotation(radians, rx, ry);
}

geom::Point ViewMatrix::InverseTransformPoint(geom::Point p) const {
    auto inv = m_.inverse();
    return inv ? inv->apply(p) : p;
}

std::string ViewMatrix::to_string() const {
    // {:3f} is a minimum width of three, not a precision; the f format's default precision is what
    // gives the six decimals.
    return fmt::format("[{:3f}, {:3f}, {:3f},\n {:3f}, {:3f}, {:3f},\n {:3f}, {:3f}, {:3f}]", m_.a,
                       m_.b, 0.0, m_.c, m_.d, 0.0, m_.e, m_.f, 1.0);
}

ViewMatrix fitted_view(const geom::BBox& box, geom::Point window_size, double buffer, bool lock) {
    const double grow_x = buffer * (box.max_x - box.min_x);
    const double grow_y = buffer * (box.max_y - box.min_y);
    const double left = box.min_x - grow_x, right = box.max_x + grow_x;
    const double top = box.min_y - grow_y, bottom = box.max_y + grow_y;
    // E.g. box x from 0 to 100 with buffer 0.1 grows by 10 on each side to -10..110; a 600-pixel
    // window then gives scale_x = 600 / 120 = 5.
    const double scale_x = right == left ? 100.0 : window_size.x / (right - left);
    const double scale_y = bottom == top ? 100.0 : window_size.y / (bottom - top);
    ViewMatrix view;
    // The box centre is moved to the origin first, so the scale works about that centre and the
    // last translate lands it on the window's centre.
    view.PostTranslate(-(left + right) / 2, -(top + bottom) / 2);
    if (lock) {
        const double scale = std::min(scale_x, scale_y);
        // A zero window side gives a zero scale; applying it would make the matrix singular, and
        // post would then skip the translate below.
        if (scale != 0)
            view.PostScale(scale, scale);
    } else if (scale_x != 0 && scale_y != 0) {
        view.PostScale(scale_x, scale_y);
    }
    view.PostTranslate(window_size.x / 2, window_size.y / 2);
    return view;
}

} // namespace vantrel::gui
