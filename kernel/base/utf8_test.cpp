/*
 * Each input is checked for its repaired text and for the character count of that repair.
 */
#include "kernel/base/utf8.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(Utf8, BrokenSequencesBecomeReplacementCharactersAndAreCounted) {
    struct Case {
        std::string in, out;
        std::size_t characters;
    };
    // The surrogate row gives three replacements: the lead is refused, and neither following byte
    // can start a sequence.
    const std::vector<Case> cases = {
        {"IN;", "IN;", 3},
        {"\xff\xfeIN;", "\xEF\xBF\xBD\xEF\xBF\xBDIN;", 5},
        {"\xc3\xa9t\xc3", "\xc3\xa9t\xEF\xBF\xBD", 3}, // a sequence cut short at the end
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3}, // a surrogate
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid_utf8(c.in), c.out);
        EXPECT_EQ(code_points(valid_utf8(c.in)), c.characters);
    }
}

} // namespace
} // namespace vantrel
