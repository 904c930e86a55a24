/*
 * Checks that constructors choose the intended alternative, that coercions and truthiness follow
 * Value's rules, that equality keeps types apart, and that an exact accessor throws on a mismatch.
 */
#include "kernel/base/value.h"

#include <gtest/gtest.h>

#include "kernel/base/errors.h"

namespace vantrel {
namespace {

TEST(Value, ConstructorsPickTheRightAlternative) {
    EXPECT_TRUE(Value(true).is_bool());
    // The constrained integer constructor takes int and unsigned but excludes bool, so 0 lands as
    // an int.
    EXPECT_TRUE(Value(0).is_int()) << "an int literal must not become a bool";
    EXPECT_TRUE(Value(std::int64_t{1} << 40).is_int());
    EXPECT_TRUE(Value(unsigned{7}).is_int());
    EXPECT_TRUE(Value("text").is_text()) << "a string literal must not become a bool";
    EXPECT_TRUE(Value(2.5).is_real());
    EXPECT_TRUE(Value().is_none());
    EXPECT_TRUE(Value(Color{0xff0000ff}).is_color());
}

TEST(Value, CoercionsFollowTheSettingRules) {
    EXPECT_EQ(Value(true).to_int(), 1);
    EXPECT_EQ(Value(3).to_real(), 3.0);
    // The packed colour is an unsigned 32-bit word, so the all-ones colour reads as 4294967295
    // rather than -1.
    EXPECT_EQ(Value(Color{0xffffffff}).to_int(), 0xffffffffLL) << "packed colour above 2^31";
    EXPECT_FALSE(Value("12").to_int().has_value()) << "texts are not parsed by coercion";
    EXPECT_FALSE(Value(2.5).to_int().has_value());
}

TEST(Value, Truthiness) {
    for (const Value& v : {Value(), Value(false), Value(0), Value(0.0), Value(""), Value::list({})})
        EXPECT_FALSE(v.truthy());
    for (const Value& v : {Value(true), Value(-1), Value(0.5), Value("x"), Value::tuple({Value()})})
        EXPECT_TRUE(v.truthy());
}

TEST(Value, EqualityKeepsBoolAndIntApart) {
    EXPECT_NE(Value(true), Value(1));
    EXPECT_EQ(Value::tuple({1, "a"}), Value::tuple({1, "a"}));
    // Both hold the list alternative and the same items; only the tuple flag differs.
    EXPECT_NE(Value::tuple({1}), Value::list({1}));
}

TEST(Value, ExactAccessorThrowsOnMismatch) {
    EXPECT_THROW(Value("x").as_int(), ValueError);
    EXPECT_EQ(Value("x").as_text(), "x");
}

} // namespace
} // namespace vantrel
