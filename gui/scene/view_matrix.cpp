#include "gui/scene/view_matrix.h"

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
    return fmt::format("[{:3f}, {:3f}, {:3f},\n {:3f}, {:3f}, {:3f},\n {:3f}, {:3f}, {:3f}]", m_.a,
                       m_.b, 0.0, m_.c, m_.d, 0.0, m_.e, m_.f, 1.0);
}

} // namespace vantrel::gui
