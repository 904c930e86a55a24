#include "gui/unsaved_design.h"

namespace vantrel::gui {

void UnsavedDesign::loaded(std::uint64_t revision, bool was_empty) {
    if (was_empty)
        kept_at_ = revision;
}

bool UnsavedDesign::unsaved(std::uint64_t revision, bool empty) const {
    return revision != kept_at_ && !empty;
}

} // namespace vantrel::gui
