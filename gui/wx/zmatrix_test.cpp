/*
 * Checks that `ZMatrix` agrees with `geom::Matrix`: the identity stays the identity, and a general
 * matrix and a translation move points the same way in both.
 */
#include "gui/wx/zmatrix.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(ZMatrix, IdentityIsTheToolkitIdentity) {
    EXPECT_TRUE(ZMatrix(geom::Matrix()).IsIdentity());
    EXPECT_TRUE(ZMatrix().IsEqual(wxAffineMatrix2D()));
}

TEST(ZMatrix, MapsAsTheGeometryMatrixDoes) {
    geom::Matrix m(2, 0.5, -1, 3, 10, 20);
    ZMatrix z(m);
    wxPoint2DDouble p = z.TransformPoint(wxPoint2DDouble(3, 4));
    geom::Point q = m.apply({3, 4});
    EXPECT_NEAR(p.m_x, q.x, 1e-12);
    EXPECT_NEAR(p.m_y, q.y, 1e-12);
    // A pure translation sends the origin exactly to (10, 20), so exact equality holds here.
    wxPoint2DDouble origin = ZMatrix(geom::Matrix::translation(10, 20)).TransformPoint({0, 0});
    EXPECT_EQ(origin.m_x, 10);
    EXPECT_EQ(origin.m_y, 20);
}

} // namespace
} // namespace vantrel::gui
