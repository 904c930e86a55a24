// The converters: the one-line drawing's box and scale, arcs drawn where they are, an empty or
// arcs-only drawing, frames, output names that stay in the input's folder, and HPGL replayed
// with a fresh pen on every call.
#include "io/converters.h"
#include "io/loader_support.h"
#include "io/testing/loader_test.h"
#include "platform/svg/xml_writer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace vantrel::io {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Writes each DXF group as a code line followed by a value line, e.g. {0, "LINE"} becomes
// "0\nLINE\n".
std::string groups(std::initializer_list<std::pair<int, std::string>> pairs) {
    std::string out;
    for (const auto& [code, value] : pairs)
        out += fmt::format("{}\n{}\n", code, value);
    return out;
}

// Wraps the entities in an ENTITIES section and ends the text with EOF.
std::string drawing(const std::string& entities) {
    return groups({{0, "SECTION"}, {2, "ENTITIES"}}) + entities +
           groups({{0, "ENDSEC"}, {0, "EOF"}});
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search restarts one character after each hit, so overlapping matches count, e.g. "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ConvertersTest : public testing::LoaderTest {
protected:
    // Converts the text as d.dxf at size 300, checks the SVG lands beside it as d.svg, and returns
    // its bytes.
    std::string dxf(const std::string& text, const std::string& frame = "") {
        const auto out = dxf2svg(file("d.dxf", text), frame, 300, log);
        EXPECT_EQ(out, folder / "d.svg");
        return read_file_bytes(out);
    }
    std::string plt(const std::string& text) {
        return read_file_bytes(plt2svg(file("t.plt", text), pens, log));
    }
    std::ostringstream log;
    // A fixed seed gives the same pen colours on every run of the test.
    PenColours pens{1};
};

TEST_F(ConvertersTest, OneLineGivesItsBoxWithMargin) {
    const std::string svg = dxf(drawing(groups({{0, "LINE"}, {8, "0"}, {62, "1"}, {10, "0"},
                                                 {20, "0"}, {11, "10"}, {21, "5"}})));
    // The line spans 10 by 5, and the margin is 5 % of each span on each side: 0.5 across gives
    // 11, and 0.25 up and down gives 5.5. The wider span is scaled to 300, so s = 300/11. The
    // box's top is at -5.25 because y is flipped.
    const double s = 300.0 / 11;
    EXPECT_THAT(svg, HasSubstr(fmt::format("viewBox=\"{} {} {} {}\"", vantrel::svg::real_text(-0.5 * s),
                                           vantrel::svg::real_text(-5.25 * s), vantrel::svg::real_text(11 * s),
                                           vantrel::svg::real_text(5.5 * s))));
    EXPECT_EQ(count(svg, "<line "), 1u);
    // Colour number 1 on the line becomes a red stroke.
    EXPECT_THAT(svg, HasSubstr("stroke=\"#FF0000\""));
    EXPECT_THAT(svg, HasSubstr("stroke-width=\"0.018447992500000003\""));
    EXPECT_THAT(log.str(), HasSubstr("making svg for " + (folder / "d.dxf").string() + " ..."));
    EXPECT_THAT(log.str(), HasSubstr("      .. saved as " + (folder / "d.svg").string()));
}

TEST_F(ConvertersTest, ArcStartsAtItsStartAngleAndLargeArcsAreLarge) {
    // 0 to 270 degrees around (10, 0), radius 2: from (12, 0) to (10, -2), the long way.
    const std::string svg =
        dxf(drawing(groups({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}) +
                    groups({{0, "ARC"}, {8, "0"}, {10, "10"}, {20, "0"}, {40, "2"}, {50, "0"},
                            {51, "270"}})));
    // The path uses the arc's own coordinates. Both flags are 1 because a 270-degree sweep is the
    // large arc.
    EXPECT_THAT(svg, HasSubstr("d=\"M 12.0 0.0 A 2.0 2.0 0 1 1 10.0 -2.0\""));
}

TEST_F(ConvertersTest, NothingToDrawSaysSo) {
    // Only arcs (which do not count for the box) and an empty drawing: no division by zero.
    for (const std::string& entities :
         {std::string(), groups({{0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"},
                                 {50, "0"}, {51, "90"}})}) {
        const std::string svg = dxf(drawing(entities));
        EXPECT_THAT(svg, HasSubstr("! nothing to display !"));
        EXPECT_THAT(svg, Not(HasSubstr("nan")));
        EXPECT_THAT(svg, Not(HasSubstr("inf")));
    }
}

TEST_F(ConvertersTest, FrameTakesWhatLiesInside) {
    // The frame is a TEXT "A" on "svgframe" plus a closed square from (1, 1) to (20, 20). The line
    // from (2, 2) to (5, 5) lies inside it, and the line from (50, 2) to (55, 5) lies outside.
    const std::string frame =
        groups({{0, "TEXT"}, {8, "svgframe"}, {10, "0"}, {20, "0"}, {40, "5"}, {1, "A"}}) +
        groups({{0, "LWPOLYLINE"}, {8, "svgframe"}, {90, "4"}, {70, "1"}, {10, "1"},
                {20, "1"}, {10, "20"}, {20, "1"}, {10, "20"}, {20, "20"}, {10, "1"},
                {20, "20"}});
    const std::string inside =
        groups({{0, "LINE"}, {8, "0"}, {10, "2"}, {20, "2"}, {11, "5"}, {21, "5"}});
    const std::string outside =
        groups({{0, "LINE"}, {8, "0"}, {10, "50"}, {20, "2"}, {11, "55"}, {21, "5"}});
    const std::string svg = dxf(drawing(frame + inside + outside), "A");
    EXPECT_EQ(count(svg, "<line "), 1u);
    EXPECT_THAT(log.str(), HasSubstr(">>making A svgframe for"));
    try {
        // Asking for a name that is absent must throw, not convert.
        dxf(drawing(frame + inside), "B");
        FAIL() << "converted";
    } catch (const UnknownFrame& error) {
        EXPECT_THAT(error.what(), HasSubstr("no frame named \"B\""));
        EXPECT_EQ(error.names(), std::vector<std::string>{"A"}) << "the names there are given";
    }
}

TEST_F(ConvertersTest, BadDrawingLeavesNoFileBehind) {
    // Text that is not a drawing throws, and leaves neither the target nor its temporary ".part"
    // file behind.
    EXPECT_THROW(dxf("hello\n"), ConvertError);
    EXPECT_FALSE(std::filesystem::exists(folder / "d.svg"));
    EXPECT_FALSE(std::filesystem::exists(folder / "d.svg.part"));
}

TEST(SvgPathFor, StaysInTheInputsFolder) {
    // Only the last extension is replaced: a dot in the folder name is left alone, and a name
    // without an extension just gains ".svg".
    EXPECT_EQ(svg_path_for("plans.v2/drawing"), std::filesystem::path("plans.v2/drawing.svg"));
    EXPECT_EQ(svg_path_for("drawing"), std::filesystem::path("drawing.svg"));
    EXPECT_EQ(svg_path_for("a/b.c.dxf"), std::filesystem::path("a/b.c.svg"));
}

TEST_F(ConvertersTest, HpglPenDownDrawsBlackLinesFlipped) {
    // PU0,0 moves without drawing. PD with two points draws (0,0)-(100,0) and then
    // (100,0)-(100,100), with each y stored as 10365 - y.
    const std::string svg = plt("PU0,0;PD100,0,100,100;");
    EXPECT_EQ(count(svg, "<line "), 2u);
    EXPECT_THAT(svg, HasSubstr("<line stroke=\"rgb(0,0,0)\" x1=\"0\" x2=\"100\" y1=\"10365\" "
                               "y2=\"10365\"/>"));
    EXPECT_THAT(svg, HasSubstr("x1=\"100\" x2=\"100\" y1=\"10365\" y2=\"10265\""));
    EXPECT_THAT(svg, HasSubstr("baseProfile=\"tiny\""));
}

TEST_F(ConvertersTest, HpglRelativeMovesAndFreshPenPerCall) {
    // Relative moves from the origin go to (10,0) and then (20,0), so the second line runs from x
    // 10 to x 20.
    EXPECT_THAT(plt("PD;PR10,0,10,0;"), HasSubstr("x1=\"10\" x2=\"20\""));
    // The second file starts with the pen up at the origin and none of the first file's lines.
    const std::string second = plt("PR5,5;");
    EXPECT_EQ(count(second, "<line "), 0u);
    // SP2 selects pen 2, which is index 1 in the 0-based `rgb`; the SVG writes its channels as
    // decimal numbers.
    EXPECT_THAT(plt("SP2;PD0,0,1,1;"), HasSubstr(fmt::format("rgb({},{},{})", pens.rgb(1) >> 16,
                                                             (pens.rgb(1) >> 8) & 0xff,
                                                             pens.rgb(1) & 0xff)));
    // An unknown instruction is logged and the conversion carries on.
    plt("IN;XX1;");
    EXPECT_THAT(log.str(), HasSubstr("Unsupported instruction : XX1"));
    // A fractional coordinate fails the conversion.
    EXPECT_THROW(plt("PD1.5,2;"), ConvertError);
}

} // namespace
} // namespace vantrel::io
