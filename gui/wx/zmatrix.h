#pragma once
// The toolkit's affine matrix built from the geometry library's: a graphics context's
// transform is made from it (CreateMatrix + ConcatTransform). The matrix maths stays in
// geom::Matrix and gui::ViewMatrix; this is only the bridge.
#include "gui/scene/view_matrix.h"
#include "platform/geom/matrix.h"

#include <wx/affinematrix2d.h>

namespace vantrel::gui {

class ZMatrix : public wxAffineMatrix2D {
public:
    ZMatrix() = default;
    explicit ZMatrix(const geom::Matrix& m) {
        Set(wxMatrix2D(m.a, m.b, m.c, m.d), wxPoint2DDouble(m.e, m.f));
    }
    explicit ZMatrix(const ViewMatrix& m)
        : ZMatrix(m.matrix()) {}
};

} // namespace vantrel::gui
