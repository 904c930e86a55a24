/*
 * Defines Arc::for_each_cubic, which builds CubicBezier values and so needs segment.h complete.
 */
#pragma once
// Arc::for_each_cubic, defined after CubicBezier (included at the end of segment.h).
#include "platform/geom/segment.h"

#include <cmath>

namespace vantrel::geom {

template <class F> void Arc::for_each_cubic(F&& f, double max_slice) const {
    const int n = cubic_count(max_slice);
    if (n == 0)
        return;
    // A line-like arc becomes one cubic with its controls at thirds of the chord, so it traces the
    // segment evenly.
    if (form_->degenerate_) {
        f(CubicBezier{form_->start_, lerp(form_->start_, form_->end_, 1.0 / 3),
                      lerp(form_->start_, form_->end_, 2.0 / 3), form_->end_});
        return;
    }
    const double step = form_->delta_ / n;
    for (int i = 0; i < n; ++i) {
        const double u0 = form_->theta_ + step * i;
        // The last slice ends at theta + delta itself, so rounding in step never leaves a gap.
        const double u1 =
            i + 1 == n ? form_->theta_ + form_->delta_ : form_->theta_ + step * (i + 1);
        f(slice_cubic(u0, u1, i == 0, i + 1 == n));
    }
}

} // namespace vantrel::geom
