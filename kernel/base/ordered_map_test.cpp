#include "kernel/base/ordered_map.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(OrderedMap, ReplacingKeepsPositionAndErasingKeepsOrder) {
    OrderedMap<std::string, int> map;
    map.set("b", 1);
    map.set("a", 2);
    map.set("c", 3);
    map.set("b", 9);
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*map.find(std::string_view("b")), 9);
    EXPECT_TRUE(map.erase("a"));
    EXPECT_FALSE(map.erase("a"));
    EXPECT_EQ(map.keys(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(*map.find("c"), 3) << "index after an erase must still point at the right item";
    map["d"] = 4;
    EXPECT_EQ(map.at_position(2).first, "d");
    EXPECT_EQ(map.find("zz"), nullptr);
}

} // namespace
} // namespace vantrel
