#pragma once
// The present transform of a canvas with the ones saved under it: what push, pop and concat
// do on every canvas that maps points itself.
#include "platform/geom/matrix.h"

#include <vector>

namespace vantrel::gui {

class TransformStack {
public:
    const geom::Matrix& current() const { return current_; }
    void push() { saved_.push_back(current_); }
    // An unmatched pop keeps the present transform.
    void pop() {
        if (saved_.empty())
            return;
        current_ = saved_.back();
        saved_.pop_back();
    }
    void concat(const geom::Matrix& m) { current_ = current_ * m; }

private:
    geom::Matrix current_;
    std::vector<geom::Matrix> saved_;
};

} // namespace vantrel::gui
