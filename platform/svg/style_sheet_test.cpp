/*
 * Checks declaration parsing and the cascade order of StyleSheet. Each table row loads one sheet,
 * asks for the declarations that match one element, and compares the stroke left after applying
 * them in order. A row therefore tests which rule wins, not how many rules match.
 */
#include "platform/svg/style_sheet.h"

#include <gtest/gtest.h>

namespace vantrel::svg {
namespace {

// The value that wins when the matching declarations are applied in order.
std::string winner(const StyleSheet& sheet, std::string_view tag, std::string_view id,
                   std::string_view classes, std::string_view name) {
    // An empty result means no matching declaration had that name, which the rows write as "".
    std::string value;
    for (const Declaration* d : sheet.matching(tag, id, classes)) {
        if (d->name == name)
            value = d->value;
    }
    return value;
}

TEST(Declarations, SplitsTrimsAndLowersNames) {
    // The empty item between ";;" is dropped, and so is "bad", which has no colon once the comment
    // becomes a space. The ';' inside url(...) does not split, so four declarations remain.
    const auto list = parse_declarations(
        " Stroke : #000 ; fill:none;; /* note */ bad ; stroke-width:2 !important;"
        "fill:url(data:image/png;base64,AAA=)");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "stroke");
    EXPECT_EQ(list[0].value, "#000");
    EXPECT_EQ(list[1].value, "none");
    EXPECT_EQ(list[2].value, "2");
    EXPECT_TRUE(list[2].important);
    EXPECT_FALSE(list[1].important);
    EXPECT_EQ(list[3].value, "url(data:image/png;base64,AAA=)");
}

struct CascadeRow {
    const char* name;
    const char* css;
    const char* tag;
    const char* id;
    const char* classes;
    const char* stroke; // the winning value, "" for none
};

class Cascade : public testing::TestWithParam<CascadeRow> {};

TEST_P(Cascade, WinningValue) {
    const auto& row = GetParam();
    StyleSheet sheet;
    sheet.add(row.css);
    EXPECT_EQ(winner(sheet, row.tag, row.id, row.classes, "stroke"), row.stroke);
}

// The last argument turns each row's name into its test name. In class_not_present, "st10" must
// not match ".st1", because classes compare as whole names. In combinator_matches_nothing, the
// space and the '>' each invalidate their selector.
INSTANTIATE_TEST_SUITE_P(
    Rules, Cascade,
    testing::Values(
        CascadeRow{"class_selector", ".st0{fill:none;stroke:#000000;}", "rect", "", "st0",
                   "#000000"},
        CascadeRow{"class_among_several", ".st1{stroke:red}", "path", "", "st0  st1\tst2", "red"},
        CascadeRow{"class_not_present", ".st1{stroke:red}", "path", "", "st10", ""},
        CascadeRow{"type_selector", "path{stroke:blue}", "path", "", "", "blue"},
        CascadeRow{"type_is_case_sensitive", "PATH{stroke:blue}", "path", "", "", ""},
        CascadeRow{"id_beats_class_whatever_the_order", "#a{stroke:green} .c{stroke:red}", "path",
                   "a", "c", "green"},
        CascadeRow{"class_beats_type_whatever_the_order", ".c{stroke:red} path{stroke:blue}",
                   "path", "", "c", "red"},
        CascadeRow{"later_rule_wins_a_tie", ".c{stroke:red} .d{stroke:blue}", "path", "", "c d",
                   "blue"},
        CascadeRow{"compound_needs_every_part", "path.c{stroke:red}", "rect", "", "c", ""},
        CascadeRow{"compound_matches", "path.c.d{stroke:red}", "path", "", "d c", "red"},
        CascadeRow{"comma_group", "rect, .c , #z{stroke:red}", "circle", "z", "", "red"},
        CascadeRow{"universal", "*{stroke:red}", "circle", "", "", "red"},
        CascadeRow{"combinator_matches_nothing", "g path{stroke:red} g>path{stroke:red}", "path",
                   "", "", ""},
        CascadeRow{"bad_selector_spoils_only_itself", "path:hover, .c{stroke:red}", "path", "", "c",
                   "red"},
        CascadeRow{"at_rules_skipped",
                   "@import url(x.css); @media print{.c{stroke:blue}} "
                   ".c{stroke:red}",
                   "path", "", "c", "red"},
        CascadeRow{"comments_and_cdata_markers", "<!-- /* .c{stroke:blue} */ .c{stroke:red} -->",
                   "path", "", "c", "red"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::svg
