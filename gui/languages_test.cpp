/*
 * Parameterised test of find_language: each case gives input text and the expected language name,
 * or nothing, and the found row is mapped to its name before comparing.
 */
#include "gui/languages.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct LanguageCase {
    const char* label;
    const char* text;
    std::optional<std::string> name;
};

class FindLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(FindLanguageTest, NamesTheRow) {
    auto found = find_language(GetParam().text);
    // Mapping to the name keeps the comparison to an optional string, so a miss and a wrong row
    // both show up as differing names.
    EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Rows, FindLanguageTest,
                         ::testing::Values(LanguageCase{"Code", "zh", "Chinese"},
                                           LanguageCase{"Index", "1", "Chinese"},
                                           LanguageCase{"IndexZero", "0", "English"},
                                           LanguageCase{"UnknownCode", "xx", std::nullopt},
                                           LanguageCase{"IndexPastTheTable", "7", std::nullopt},
                                           LanguageCase{"NegativeIndex", "-1", std::nullopt},
                                           LanguageCase{"Empty", "", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vantrel::gui
