#include "kernel/elements/element.h"

#include <gtest/gtest.h>

namespace vantrel::elements {
namespace {

// A text is held in a box of its own: every copy must get its own words, never share the box.
TEST(ElementText, ACopyOfATextIsItsOwn) {
    auto original = Element::make(TextPayload{.text = "first", .font_size = 12.0});
    auto cloned = original->clone();
    Payload assigned = geom::Path{};
    assigned = original->payload;
    Element copied = *original;

    ASSERT_TRUE(cloned->is_text());
    cloned->text()->text = "cloned";
    std::get<Boxed<TextPayload>>(assigned)->text = "assigned";
    copied.text()->font_size = 30.0;

    EXPECT_EQ(original->text()->text, "first");
    EXPECT_EQ(original->text()->font_size, 12.0);
    EXPECT_EQ(cloned->text()->font_size, 12.0);
    EXPECT_EQ(copied.text()->text, "first");
    EXPECT_EQ(std::get<Boxed<TextPayload>>(assigned)->font_size, 12.0);
}

TEST(ElementText, OnlyATextHasAText) {
    Element path(geom::Path{});
    EXPECT_EQ(path.text(), nullptr);
    EXPECT_FALSE(path.is_text());
    path.payload = TextPayload{.text = "now words"};
    ASSERT_TRUE(path.is_text());
    EXPECT_EQ(path.text()->text, "now words");
    EXPECT_EQ(path.path(), nullptr);
}

} // namespace
} // namespace vantrel::elements
