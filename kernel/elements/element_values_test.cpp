/*
 * Tests the value table's own layer over a shared map, covering a write, a += that starts from the
 * shared value, erasing a shared name and setting it again, and erasing an unknown name. It also
 * checks that a second table over the same map, and the map itself, stay unchanged. A second test
 * covers a table with no shared map. listing flattens the merged view into one string.
 */
#include "kernel/elements/element_values.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vantrel::elements {
namespace {

std::string listing(const ValueTable& t) {
    std::string out;
    t.for_each([&](const std::string& n, const std::string& v) { out += n + "=" + v + ";"; });
    return out;
}

TEST(ValueTable, OwnLayerOverSharedTableNeverChangesTheSharedOne) {
    auto shared = std::make_shared<const ValueTable::Map>(
        ValueTable::Map{{"class", "st0"}, {"fill", "none"}, {"stroke", "#000"}});
    ValueTable a = ValueTable::over(shared), b = ValueTable::over(shared);
    a.set("id", "first");
    // "#000" taken from the shared map with "0" appended gives "#0000".
    a["stroke"] += "0"; // starts from the shared value
    a.erase("fill");
    // A name in neither layer is a no-op.
    a.erase("never-there");
    // "fill" is hidden, and the own "id" falls between "class" and "stroke" in name order.
    EXPECT_EQ(listing(a), "class=st0;id=first;stroke=#0000;");
    EXPECT_EQ(a.size(), 3u);
    EXPECT_FALSE(a.contains("fill"));
    EXPECT_EQ(a.at("class"), "st0");
    EXPECT_THROW(static_cast<void>(a.at("fill")), std::out_of_range);
    EXPECT_EQ(listing(b), "class=st0;fill=none;stroke=#000;") << "the other element is unchanged";
    EXPECT_EQ(shared->at("stroke"), "#000");

    a.set("fill", "red"); // back after an erase
    EXPECT_EQ(*a.find("fill"), "red");
    EXPECT_EQ(
        a, (ValueTable{{"class", "st0"}, {"fill", "red"}, {"id", "first"}, {"stroke", "#0000"}}));
}

TEST(ValueTable, WithoutSharedTable) {
    ValueTable t;
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.find("x"), nullptr);
    t["b"] = "2";
    t["a"] = "1";
    t.erase("b");
    EXPECT_EQ(listing(t), "a=1;");
}

} // namespace
} // namespace vantrel::elements
