#include "gui/unsaved_design.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// Revisions as the store gives them: every change moves the number on.
TEST(UnsavedDesign, ChangesCountFromTheLastSaveOrNewAndAnEmptyDesignLosesNothing) {
    UnsavedDesign design(5);
    EXPECT_FALSE(design.unsaved(5, false));
    EXPECT_TRUE(design.unsaved(6, false));
    EXPECT_FALSE(design.unsaved(6, true)) << "everything deleted: the file still holds it";
    design.kept(6);
    EXPECT_FALSE(design.unsaved(6, false));
    EXPECT_TRUE(design.unsaved(7, false));
}

TEST(UnsavedDesign, AFileReadIntoAnEmptySceneIsKeptAndOneAddedToADesignIsNot) {
    UnsavedDesign design(0);
    design.loaded(4, true);
    EXPECT_FALSE(design.unsaved(4, false));
    design.loaded(9, false);
    EXPECT_TRUE(design.unsaved(9, false));
    // Changed, then emptied and read again: the design is that file's.
    design.loaded(15, true);
    EXPECT_FALSE(design.unsaved(15, false));
}

} // namespace
} // namespace vantrel::gui
