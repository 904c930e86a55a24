/*
 * Tests the reader end to end: SVG text goes through read_svg with an empty folder, and the
 * resulting Document is checked node by node. Geometry is compared through each node's path
 * bounding box under its transform, in scene units. Two tests set an outer scale that makes one
 * inch 1000 scene units. A parameterized table pins down which source wins for a stroke. The last
 * test writes a document with XmlWriter and reads it back.
 */
#include "platform/geom/color.h"
#include "platform/geom/path_data.h"
#include "platform/svg/document.h"
#include "platform/svg/values.h"
#include "platform/svg/xml_writer.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace vantrel::svg {
namespace {

// What passes to an element's children: every name SVG keeps to its own element is held back,
// whatever its length; everything else passes, names that only come close to one included.
TEST(InheritedNames, OnlyTheOwnElementsNamesStayBehind) {
    // Each of these names must stay with its own element, whether it is one letter long or many.
    for (const char* own : {"class",
                            "clip-path",
                            "cx",
                            "cy",
                            "d",
                            "display",
                            "dx",
                            "dy",
                            "filter",
                            "fx",
                            "fy",
                            "height",
                            "href",
                            "id",
                            "mask",
                            "offset",
                            "opacity",
                            "points",
                            "preserveAspectRatio",
                            "r",
                            "requiredExtensions",
                            "requiredFeatures",
                            "rotate",
                            "rx",
                            "ry",
                            "style",
                            "systemLanguage",
                            "transform",
                            "viewBox",
                            "width",
                            "x",
                            "x1",
                            "x2",
                            "xlink:href",
                            "y",
                            "y1",
                            "y2"})
        EXPECT_FALSE(is_inherited_name(own)) << own;
    // These are near misses (other case, an extra or a missing letter, a longer word) plus the
    // empty name, all of which must pass. Together they show the check is an exact, case-sensitive
    // match.
    for (const char* passed :
         {"fill", "stroke", "stroke-width", "fill-opacity", "color", "font-size", "visibility", "",
          "X", "dd", "x3", "Class", "widths", "hre", "viewbox", "preserveAspectRatios",
          "requiredExtensionz", "transforms"})
        EXPECT_TRUE(is_inherited_name(passed)) << passed;
}

using geom::Color;

// The empty folder makes any relative picture reference be refused.
Document read(std::string text, const ReadOptions& options = {}) {
    return read_svg(std::move(text), "test.svg", {}, options);
}

// Nodes of one kind, in order.
std::vector<const Node*> of_kind(const Document& doc, NodeKind kind) {
    std::vector<const Node*> out;
    for (const auto& n : doc.nodes) {
        if (n.kind == kind)
            out.push_back(&n);
    }
    return out;
}

// The bounding box is taken after applying the node's transform, so it is in scene units.
geom::BBox drawn_box(const Node& n) {
    return n.path.bbox(n.transform);
}

void expect_box(const geom::BBox& box, double x0, double y0, double x1, double y1,
                const char* what) {
    EXPECT_NEAR(box.min_x, x0, 1e-9) << what;
    EXPECT_NEAR(box.min_y, y0, 1e-9) << what;
    EXPECT_NEAR(box.max_x, x1, 1e-9) << what;
    EXPECT_NEAR(box.max_y, y1, 1e-9) << what;
}

TEST(Reader, DrawingProgramExportKeepsEveryStroke) {
    ReadOptions options;
    options.ppi = 72; // that program's user unit is a point
    // 72 user units per inch times 1000/72 makes one inch 1000 scene units.
    options.outer_transform = geom::Matrix::scaling(1000.0 / 72, 1000.0 / 72);
    const Document doc =
        read_svg_file(std::string(VANTREL_TESTDATA) + "/drawing_export.svg", options);
    EXPECT_TRUE(doc.warnings.empty()) << doc.warnings.front();

    const auto paths = of_kind(doc, NodeKind::path);
    // Paths come in document order, one per shape element including the one drawn through a use.
    ASSERT_EQ(paths.size(), 5u);
    const char* tags[] = {"rect", "path", "circle", "polyline", "polygon"};
    const Color black = Color::from_rgb(0, 0, 0), red = Color::from_rgb(255, 0, 0);
    const Color strokes[] = {black, red, black, red, black};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i]->tag, tags[i]);
        EXPECT_EQ(paths[i]->stroke, strokes[i]) << tags[i];
        EXPECT_EQ(paths[i]->fill, Color::none()) << tags[i];
        EXPECT_FALSE(paths[i]->path.empty()) << tags[i];
        // Namespace declarations arrive through entities, as values named by their prefix.
        EXPECT_EQ(paths[i]->values.get("xlink"), "http://www.w3.org/1999/xlink");
        EXPECT_EQ(paths[i]->values.get("i"), "http://ns.example.com/Drawing/10.0/");
    }
    const double s = 1000.0 / 72;
    // The rect spans user units 10 to 60 across and 10 to 40 down, scaled by s.
    expect_box(drawn_box(*paths[0]), 10 * s, 10 * s, 60 * s, 40 * s, "rect in scene units");
    // The symbol's viewBox (-10 -10 20 20) fills the use's 20 x 20 at (90, 45).
    expect_box(drawn_box(*paths[4]), 90 * s, 45 * s, 110 * s, 65 * s, "star through use");
    ASSERT_TRUE(paths[1]->transformed_stroke_width());
    // The transform is a uniform scale by s, so the 0.25 stroke width is scaled by exactly s.
    EXPECT_NEAR(*paths[1]->transformed_stroke_width(), 0.25 * s, 1e-12);

    const auto texts = of_kind(doc, NodeKind::text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text->text, "Cut here");
    EXPECT_EQ(texts[0]->text->font_family, "ArialMT");
    EXPECT_DOUBLE_EQ(texts[0]->text->font_size, 12);
    // The text's origin lands at (10, 68) user units.
    EXPECT_EQ(texts[0]->transform.apply({0, 0}), geom::Point(10 * s, 68 * s));

    const auto images = of_kind(doc, NodeKind::image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->picture->width(), 4);
    EXPECT_EQ(images[0]->picture->height(), 2);
    // The picture's corner (4,2) in its own pixels lands at x = 124 user units.
    EXPECT_NEAR(images[0]->transform.apply({4, 2}).x, 124 * s, 1e-9);

    // The private data is no drawing but is still seen, as a generic element.
    const auto generic = of_kind(doc, NodeKind::generic);
    ASSERT_EQ(generic.size(), 1u);
    // The prefix is not bound to the SVG namespace, so the tag keeps it.
    EXPECT_EQ(generic[0]->tag, "i:pgf");
}

// Class, id and style sources are compared against a plain presentation attribute.
TEST(Reader, CascadeOrderAttributesThenSheetThenStyle) {
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg">
        <style>.c{stroke:red;fill:blue} #p2{stroke:green}</style>
        <path d="M0,0 L1,1" stroke="black"/>
        <path d="M0,0 L1,1" class="c" stroke="black"/>
        <path d="M0,0 L1,1" id="p2" class="c"/>
        <path d="M0,0 L1,1" id="p2x" class="c" style="stroke:#00f;fill-opacity:0.5"/>
        </svg>)svg");
    ASSERT_EQ(doc.nodes.size(), 4u);
    EXPECT_EQ(doc.nodes[0].stroke, Color::from_rgb(0, 0, 0));
    // The class rule overrides the element's own stroke attribute.
    EXPECT_EQ(doc.nodes[1].stroke, Color::from_rgb(255, 0, 0));
    // The sheet has an id rule, so this element is matched afresh rather than from the cache.
    EXPECT_EQ(doc.nodes[2].stroke, Color::from_rgb(0, 128, 0));
    EXPECT_EQ(doc.nodes[2].id, "p2");
    // "p2x" does not match "#p2", so the style attribute's blue beats the class rule's red. The
    // class rule still supplies the fill.
    EXPECT_EQ(doc.nodes[3].stroke, Color::from_rgb(0, 0, 255));
    // fill-opacity 0.5 appears as alpha 128 on the blue fill.
    EXPECT_EQ(doc.nodes[3].fill, Color::from_rgb(0, 0, 255, 128));
    EXPECT_EQ(doc.nodes[0].fill, Color::from_rgb(0, 0, 0)); // the default fill is black
}

// The stroke of the first drawn node wherever the winning value comes from.
struct OwnStyleRow {
    const char* name;
    // The row's name becomes the test name through the instantiation lambda, so it must be unique
    // and a valid identifier.
    const char* body; // inside <svg>; the node looked at is the first one drawn
    const char* stroke;
};

class OwnStyle : public testing::TestWithParam<OwnStyleRow> {};

TEST_P(OwnStyle, WinningStroke) {
    // The xlink namespace is declared for every row, so xlink:href resolves in the use rows.
    const Document doc =
        read(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") +
             R"(xmlns:xlink="http://www.w3.org/1999/xlink">)" + GetParam().body + "</svg>");
    ASSERT_FALSE(doc.nodes.empty());
    // Compares the raw stroke text, not a parsed colour, so "none" can be checked like any other
    // value.
    EXPECT_EQ(doc.nodes.front().values.get("stroke"), GetParam().stroke);
}

// The use rows show that a target's own values beat the use's, while the use supplies what is
// unset. The group rows show that any own value, even a plain attribute, beats an important value
// inherited from a group. The rule rows walk through the normal and important passes of the
// cascade.
INSTANTIATE_TEST_SUITE_P(
    Reader, OwnStyle,
    testing::Values(
        OwnStyleRow{"own_style_beats_the_use_style",
                    R"(<defs><symbol id="S"><path d="M10,10 L100,10 L100,100 Z"
                       style="stroke:none"/></symbol></defs>
                       <use x="200" xlink:href="#S" style="fill:blue;stroke:blue"/>)",
                    "none"},
        OwnStyleRow{"own_attribute_beats_the_use_style",
                    R"(<path id="p" d="M0,0 L1,0" stroke="red"/>
                       <use xlink:href="#p" style="stroke:blue"/>)",
                    "red"},
        OwnStyleRow{"symbol_style_beats_the_use",
                    R"(<symbol id="S" style="stroke:green"><path d="M0,0 L1,0"/></symbol>
                       <use xlink:href="#S" stroke="blue"/>)",
                    "green"},
        OwnStyleRow{"use_fills_what_is_not_set",
                    R"(<symbol id="S"><path d="M0,0 L1,0"/></symbol>
                       <use xlink:href="#S" style="stroke:blue"/>)",
                    "blue"},
        OwnStyleRow{"inherit_takes_the_use_value",
                    R"(<symbol id="S"><path d="M0,0 L1,0" stroke="inherit"/></symbol>
                       <use xlink:href="#S" stroke="blue"/>)",
                    "blue"},
        OwnStyleRow{"nearest_group_wins",
                    R"(<g style="stroke:red"><g stroke="green"><path d="M0,0 L1,0"/></g></g>)",
                    "green"},
        OwnStyleRow{"own_attribute_beats_an_important_group_style",
                    R"(<g style="stroke:red !important"><path d="M0,0 L1,0" stroke="green"/></g>)",
                    "green"},
        OwnStyleRow{"class_rule_beats_the_group",
                    R"(<style>.c{stroke:green}</style>
                       <g style="stroke:red"><path class="c" d="M0,0 L1,0"/></g>)",
                    "green"},
        OwnStyleRow{"class_rule_on_the_group_reaches_inside_a_use",
                    R"(<style>.c{stroke:green}</style><defs><path id="p" d="M0,0 L1,0"/></defs>
                       <g class="c"><use xlink:href="#p"/></g>)",
                    "green"},
        OwnStyleRow{"style_attribute_beats_a_rule",
                    R"(<style>.c{stroke:green}</style><path class="c" style="stroke:red"
                       d="M0,0 L1,0"/>)",
                    "red"},
        OwnStyleRow{"important_rule_beats_the_style_attribute",
                    R"(<style>.c{stroke:green !important}</style><path class="c"
                       style="stroke:red" d="M0,0 L1,0"/>)",
                    "green"},
        OwnStyleRow{"important_style_beats_an_important_rule",
                    R"(<style>#p{stroke:green !important}</style><path id="p" class="c"
                       style="stroke:red!important" d="M0,0 L1,0"/>)",
                    "red"},
        OwnStyleRow{"important_class_rule_beats_a_plain_id_rule",
                    R"(<style>.c{stroke:green !important} #p{stroke:red}</style>
                       <path id="p" class="c" d="M0,0 L1,0"/>)",
                    "green"},
        OwnStyleRow{"important_id_rule_beats_an_important_class_rule",
                    R"(<style>#p{stroke:red !IMPORTANT} .c{stroke:green !important}</style>
                       <path id="p" class="c" d="M0,0 L1,0"/>)",
                    "red"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stroke value that does not parse, in a sheet or in a style attribute, is dropped before
// the cascade: the element's own red stroke, or its group's, is what it is drawn with.
TEST(Reader, BadStyleValuesLeaveTheStrokeAsItWas) {
    const Color red = Color::from_rgb(255, 0, 0);
    // "red !imp" does not spell an importance mark, and the other values are not colours.
    for (const char* bad : {"bogus", "#12", "rgb(1,2)", "red !imp", "url(#x) nonsense"}) {
        const std::string sheet = fmt::format("<style>path{{stroke:{}}}</style>", bad);
        const std::string style = fmt::format(R"( style="stroke:{}")", bad);
        const std::string path = R"(<path d="M0,0 L1,0" fill="none")";
        // The four bodies put the bad value in a sheet and in a style attribute, once against the
        // path's own red stroke and once against a red stroke inherited from a group.
        for (const std::string& body :
             {sheet + path + R"( stroke="#ff0000"/>)", path + R"( stroke="#ff0000")" + style + "/>",
              sheet + R"(<g stroke="#ff0000">)" + path + "/></g>",
              R"(<g stroke="#ff0000">)" + path + style + "/></g>"}) {
            SCOPED_TRACE(body);
            const Document doc =
                read(R"(<svg xmlns="http://www.w3.org/2000/svg">)" + body + "</svg>");
            ASSERT_EQ(doc.nodes.size(), 1u);
            EXPECT_EQ(doc.nodes[0].stroke, red);
        }
    }
    // A good value still wins over the attribute.
    const Document doc = read(R"(<svg xmlns="http://www.w3.org/2000/svg"><path d="M0,0 L1,0" )"
                              R"(stroke="#ff0000" style="stroke:blue"/></svg>)");
    // A style value that parses still beats the presentation attribute.
    EXPECT_EQ(doc.nodes[0].stroke, Color::from_rgb(0, 0, 255));
}

TEST(Reader, InheritanceIntoValuesAndPaint) {
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg"
            xmlns:vantrel="https://vantrel.example/ns">
        <g stroke="blue" stroke-width="3" speed="20" id="outer" transform="translate(10,0)"
           opacity="0.5" color="#ff0000">
          <g fill="currentColor" x="5">
            <rect width="1" height="1" stroke="inherit"/>
            <operation speed="30"/>
          </g>
        </g></svg>)svg");
    // Groups produce no nodes, so only the rect and the operation remain.
    ASSERT_EQ(doc.nodes.size(), 2u);
    const Node& rect = doc.nodes[0];
    EXPECT_EQ(rect.stroke, Color::from_rgb(0, 0, 255));
    // currentColor takes the color inherited from the outer group.
    EXPECT_EQ(rect.fill, Color::from_rgb(255, 0, 0));
    EXPECT_EQ(rect.stroke_width, 3.0);
    // The unknown attribute "speed" counts as inherited, as do namespace declarations made on the
    // root.
    EXPECT_EQ(rect.values.get("speed"), "20");
    EXPECT_EQ(rect.values.get("vantrel"), "https://vantrel.example/ns");
    EXPECT_EQ(rect.values.get("xmlns"), "http://www.w3.org/2000/svg");
    // Identity, geometry and non-inherited properties stay with their element.
    EXPECT_FALSE(rect.values.contains("id"));
    EXPECT_FALSE(rect.values.contains("opacity"));
    EXPECT_FALSE(rect.values.contains("transform"));
    EXPECT_FALSE(rect.values.contains("x"));
    EXPECT_EQ(rect.id, "");
    // The rect has no transform of its own, so only the outer group's translate applies.
    EXPECT_EQ(rect.transform, geom::Matrix::translation(10, 0));

    const Node& op = doc.nodes[1];
    EXPECT_EQ(op.kind, NodeKind::generic);
    EXPECT_EQ(op.tag, "operation");
    // The operation's own speed overrides the inherited one, while color still arrives as text.
    EXPECT_EQ(op.values.get("speed"), "30");
    EXPECT_EQ(op.values.get("color"), "#ff0000");
    const auto all = op.values.to_map();
    EXPECT_EQ(all.at("speed"), "30");
    EXPECT_EQ(all.at("vantrel"), "https://vantrel.example/ns");
}

// The seed reaches elements without a colour of their own; where it names no colour (the
// loader's "none", or nothing), currentColor paints black, the initial value of `color`.
TEST(Reader, CurrentColorSeedReachesElementsWithoutColour) {
    const std::string text = R"svg(<svg xmlns="http://www.w3.org/2000/svg">
        <operation/><path d="M0,0 L1,0" stroke="currentColor"/>
        <rect width="1" height="1" fill="currentColor" color="none"/>
        <g color="blue"><rect width="1" height="1" style="fill:currentColor"/></g></svg>)svg";
    const Color black = Color::from_rgb(0, 0, 0), blue = Color::from_rgb(0, 0, 255);
    // Both seeds leave currentColor black. The first node shows the seed stored as color exactly
    // as given.
    for (const char* seed : {"none", ""}) {
        SCOPED_TRACE(seed);
        ReadOptions options;
        options.current_color = seed;
        const Document doc = read(text, options);
        ASSERT_EQ(doc.nodes.size(), 4u);
        EXPECT_EQ(doc.nodes[0].values.get("color"), seed);
        EXPECT_EQ(doc.nodes[1].stroke, black);
        // An element's own color="none" also paints currentColor black.
        EXPECT_EQ(doc.nodes[2].fill, black);
        // A group's color beats the seed.
        EXPECT_EQ(doc.nodes[3].fill, blue);
    }
    ReadOptions green;
    green.current_color = "#00ff00";
    // A seed that names a colour is what currentColor paints with.
    EXPECT_EQ(read(text, green).nodes[1].stroke, Color::from_rgb(0, 255, 0));
}

TEST(Reader, HiddenAndUndisplayedElementsAreLeftOut) {
    // Class "h" is defined by a <style> placed after the group it hides. It works because sheets
    // are collected before the walk.
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg">
        <g visibility="hidden">
          <path id="hidden1" d="M0,0 L1,0"/>
          <g><path id="hidden2" d="M0,0 L1,0"/></g>
          <path id="shown1" visibility="visible" d="M0,0 L1,0"/>
        </g>
        <g style="display:none"><path id="gone1" visibility="visible" d="M0,0 L1,0"/></g>
        <path id="gone2" display="none" d="M0,0 L1,0"/>
        <g class="h"><path id="hidden3" d="M0,0 L1,0"/></g>
        <style>.h{visibility:hidden}</style>
        <note visibility="hidden" text="x"/>
        <path id="shown2" d="M0,0 L1,0"/>
        </svg>)svg");
    std::vector<std::string> ids;
    for (const auto& n : doc.nodes)
        ids.push_back(n.id);
    // Visibility is inherited and can be overridden by a descendant, but display none on a group
    // removes even visible descendants.
    EXPECT_EQ(ids, (std::vector<std::string>{"shown1", "shown2"}));
}

TEST(Reader, UseAndSymbolPlacement) {
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg"
            xmlns:xlink="http://www.w3.org/1999/xlink">
        <defs>
          <path id="seg" d="M0,0 L10,0" stroke="red"/>
          <symbol id="sym" viewBox="0 0 10 10"><rect width="10" height="10"/></symbol>
          <g id="pair" fill="green"><use href="#seg"/><use xlink:href="#seg" y="5"/></g>
        </defs>
        <use xlink:href="#seg" x="100" y="50" stroke="blue"/>
        <use xlink:href="#sym" x="20" y="20" width="40" height="20"/>
        <g fill="blue"><use xlink:href="#pair" transform="scale(2)"/></g>
        <symbol id="unused"><path d="M0,0 L1,1"/></symbol>
        </svg>)svg");
    // Content in defs and the unused symbol draw nothing. The four nodes are the segment, the
    // symbol's rect, and the group's two uses of the segment.
    ASSERT_EQ(doc.nodes.size(), 4u);
    // The referenced element keeps its own stroke; the use only places it.
    expect_box(drawn_box(doc.nodes[0]), 100, 50, 110, 50, "translated by x, y");
    // The use's blue stroke loses to the segment's own red stroke.
    EXPECT_EQ(doc.nodes[0].stroke, Color::from_rgb(255, 0, 0));
    // 10 x 10 viewBox into 40 x 20, meet and centred: scale 2, 10 units in from the left.
    expect_box(drawn_box(doc.nodes[1]), 30, 20, 50, 40, "symbol viewBox");
    // The segment from 0 to 10 doubles under scale(2), and the second use's y=5 becomes 10.
    expect_box(drawn_box(doc.nodes[2]), 0, 0, 20, 0, "use inside use");
    expect_box(drawn_box(doc.nodes[3]), 0, 10, 20, 10, "second use inside use");
    // Values inherit from the use's side, not from where the content is defined.
    EXPECT_EQ(doc.nodes[1].fill, Color::from_rgb(0, 0, 0));
    // Green comes from the group reached through the use, not from the blue group around that use.
    EXPECT_EQ(doc.nodes[2].values.get("fill"), "green");
}

TEST(Reader, SwitchTakesTheFirstChildThatPasses) {
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg">
        <switch>
          <desc>not a candidate</desc>
          <path id="ext" requiredExtensions="http://example.com/x" d="M0,0 L1,0"/>
          <path id="fr" systemLanguage="fr, de" d="M0,0 L1,0"/>
          <path id="en" systemLanguage="de,en-GB" d="M0,0 L1,0"/>
          <path id="plain" d="M0,0 L1,0"/>
        </switch>
        <switch><path id="plain2" d="M0,0 L1,0"/><path id="second" d="M0,0 L1,0"/></switch>
        </svg>)svg");
    // ext fails on requiredExtensions and fr fails on language. The expected "en" needs the
    // default options' language to have the primary subtag en.
    ASSERT_EQ(doc.nodes.size(), 2u);
    EXPECT_EQ(doc.nodes[0].id, "en");
    // Only the first passing child of a switch is drawn, so "second" never appears.
    EXPECT_EQ(doc.nodes[1].id, "plain2");
}

TEST(Reader, TransformsComposeFromTheOuterScaleThroughViewBoxAndAncestors) {
    ReadOptions options;
    options.ppi = 96;
    options.outer_transform = geom::Matrix::scaling(1000.0 / 96, 1000.0 / 96);
    // 1in wide shown as viewBox 0..100: one user unit is 0.96 px, so 100 units are 1000 scene.
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1in"
            height="0.5in" viewBox="0 0 100 50">
        <g transform="translate(50,0)"><path d="M0,0 L10,0" transform="scale(2)"/></g>
        <svg x="10" y="10" width="20" height="20" viewBox="0 0 2 2"><path d="M0,0 L2,2"/></svg>
        <rect x="10%" y="50%" width="10mm" height="1" />
        </svg>)svg",
                              options);
    ASSERT_EQ(doc.nodes.size(), 3u);
    // The segment from 0 to 10 is scaled by 2 to reach 20, then moved by 50, giving 50 to 70
    // units. At 10 scene units per user unit that is 500 to 700.
    expect_box(drawn_box(doc.nodes[0]), 500, 0, 700, 0, "outer, viewBox, group, own");
    // The nested viewport scales by 10 and is offset by 10. The point (2,2) lands at 30 units,
    // which is 300 in the scene.
    expect_box(drawn_box(doc.nodes[1]), 100, 100, 300, 300, "nested svg viewport");
    // Percentages take the viewBox size. A unit names user units of the current system (10mm
    // is 37.795 of them at 96 ppi, whatever the viewBox), and those are 0.96 px here.
    const geom::BBox rect = drawn_box(doc.nodes[2]);
    // 10% of the viewBox width of 100 is 10 units, which is 100 in the scene.
    EXPECT_NEAR(rect.min_x, 100, 1e-9);
    // 50% of the viewBox height of 50 is 25 units, which is 250 in the scene.
    EXPECT_NEAR(rect.min_y, 250, 1e-9);
    EXPECT_NEAR(rect.width(), 10 / 25.4 * 96 * 0.96 * 1000 / 96, 1e-9);
}

// The root has no width of its own, so it takes the 310mm by 210mm viewport from the options.
TEST(Reader, OptionsViewportSizesAPercentRoot) {
    ReadOptions options;
    options.ppi = 96;
    options.viewport_width = {310, geom::LengthUnit::Mm};
    options.viewport_height = {210, geom::LengthUnit::Mm};
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 310 210">
        <rect width="100%" height="1"/></svg>)svg",
                              options);
    ASSERT_EQ(doc.nodes.size(), 1u);
    // 310 viewBox units across 310mm: one unit is a millimetre.
    EXPECT_NEAR(drawn_box(doc.nodes[0]).width(), 310 / 25.4 * 96, 1e-9);
}

TEST(Reader, TextContentAndFont) {
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg" font-size="20">
        <text x="5 6 7" y="8" font-family="Sans" font-weight="bold" text-anchor="middle"
              style="font-size:150%">
            Hello,   <tspan>big <tspan font-style="italic">wide</tspan></tspan>
            world</text>
        <text xml:space="preserve"><tspan x="3" y="4">  two  spaces</tspan></text>
        <g font-size="2em"><text>em</text></g>
        </svg>)svg");
    ASSERT_EQ(doc.nodes.size(), 3u);
    const TextContent& t = *doc.nodes[0].text;
    // Runs of white space, including line breaks, collapse to single spaces, and the nested tspan
    // text is joined in order.
    EXPECT_EQ(t.text, "Hello, big wide world");
    // Only the first value of the x list is kept.
    EXPECT_EQ(t.x, 5);
    EXPECT_EQ(t.y, 8);
    // 150% of the inherited 20 gives 30.
    EXPECT_EQ(t.font_size, 30);
    EXPECT_EQ(t.font_family, "Sans");
    EXPECT_EQ(t.font_weight, "bold");
    EXPECT_EQ(t.anchor, "middle");
    // xml:space="preserve" keeps the doubled spaces, and the tspan's x and y become the text
    // position.
    EXPECT_EQ(doc.nodes[1].text->text, "  two  spaces");
    EXPECT_EQ(doc.nodes[1].text->x, 3);
    EXPECT_EQ(doc.nodes[1].text->y, 4);
    // 2em is computed once against 20 on the group, and the text inherits that 40.
    EXPECT_EQ(doc.nodes[2].text->font_size, 40); // computed once, then inherited
}

TEST(Reader, PrefixedSvgTagsAndUnknownElements) {
    const Document doc = read(R"svg(<s:svg xmlns:s="http://www.w3.org/2000/svg"
            xmlns:o="http://other.example/">
        <s:path d="M0,0 L1,0"/><o:path d="M0,0 L1,0"/>
        <NOTE text="Gr&#246;&#223;e"/><frob><s:path d="M0,0 L1,0"/></frob>
        </s:svg>)svg");
    // The four nodes are the SVG path, the foreign path and the two generic elements. frob's inner
    // path is not walked.
    ASSERT_EQ(doc.nodes.size(), 4u);
    EXPECT_EQ(doc.nodes[0].kind, NodeKind::path);
    EXPECT_EQ(doc.nodes[1].kind, NodeKind::generic);
    EXPECT_EQ(doc.nodes[1].tag, "o:path");
    EXPECT_EQ(doc.nodes[2].tag, "note");
    // The character references arrive decoded as UTF-8 bytes.
    EXPECT_EQ(doc.nodes[2].values.get("text"), "Gr\xC3\xB6\xC3\x9F"
                                               "e");
    EXPECT_EQ(doc.nodes[3].tag, "frob"); // not entered: what is inside draws nothing
}

TEST(Reader, BasicShapesFollowTheirAttributes) {
    const Document doc = read(R"svg(<svg xmlns="http://www.w3.org/2000/svg">
        <rect x="1" y="2" width="3" height="4" rx="1"/>
        <rect width="-3" height="4"/>
        <circle cx="5" cy="5" r="2"/>
        <ellipse cx="5" cy="5" rx="2" ry="1"/>
        <line x1="1" y1="2" x2="3" y2="4"/>
        <polygon points="0,0 4,0 4,4"/>
        <path/>
        </svg>)svg");
    // Shapes with empty geometry still produce nodes.
    ASSERT_EQ(doc.nodes.size(), 7u);
    // The rounded corners do not change the bounding box.
    expect_box(drawn_box(doc.nodes[0]), 1, 2, 4, 6, "rounded rect");
    // A negative width leaves the rect with no path.
    EXPECT_TRUE(doc.nodes[1].path.empty());
    expect_box(drawn_box(doc.nodes[2]), 3, 3, 7, 7, "circle");
    expect_box(drawn_box(doc.nodes[3]), 3, 4, 7, 6, "ellipse");
    expect_box(drawn_box(doc.nodes[4]), 1, 2, 3, 4, "line");
    expect_box(drawn_box(doc.nodes[5]), 0, 0, 4, 4, "polygon");
    // A path without d has an empty path.
    EXPECT_TRUE(doc.nodes[6].path.empty());
}

} // namespace
} // namespace vantrel::svg

namespace vantrel::svg {
namespace {

// What the writer produces, the reader reads back: values, text and geometry in scene units.
TEST(WriterToReader, SavedDocumentReadsBack) {
    // The UTF-8 letters, the check mark and the characters < & > test the writer's escaping and
    // the reader's decoding.
    const std::string note = "Gr\xC3\xB6\xC3\x9F"
                             "e \xE2\x9C\x93 <&>";
    XmlWriter w;
    w.open("svg");
    w.attribute("xmlns", "http://www.w3.org/2000/svg");
    w.attribute("xmlns:vantrel", "https://vantrel.example/ns");
    w.attribute("version", "1.1");
    w.open("operation");
    w.attribute("color", Color::from_rgb(255, 0, 0, 128).to_css_text());
    w.attribute("speed", real_text(20));
    w.attribute("selected", std::string(bool_text(true)));
    w.close();
    w.open("note");
    w.attribute("text", note);
    w.close();
    const geom::Path square = geom::parse_path("M0,0 L1000,0 L1000,1000 Z");
    w.open("path");
    w.attribute("d", geom::write_path_data(square));
    // 0.096 times the outer 1000/96 is exactly 1, so the path comes back in the scene units it was
    // written in.
    w.attribute("transform", "scale(" + fixed_text(0.096) + ")");
    w.attribute("stroke", "#0000ff");
    w.attribute("stroke-width", real_text(10.0));
    w.close();
    w.open("text");
    w.attribute("transform", "matrix(1, 0, 0, 1, 0, 0)");
    w.text(note);
    w.close();
    w.close();

    ReadOptions options;
    // The outer scale makes one inch 1000 scene units.
    options.outer_transform = geom::Matrix::scaling(1000.0 / 96, 1000.0 / 96);
    const Document doc = read(w.take(), options);
    ASSERT_EQ(doc.nodes.size(), 4u);
    EXPECT_EQ(doc.nodes[0].tag, "operation");
    EXPECT_EQ(Color::parse(doc.nodes[0].values.get("color")), Color::from_rgb(255, 0, 0, 128));
    // The number comes back exactly as real_text wrote it.
    EXPECT_EQ(doc.nodes[0].values.get("speed"), "20.0");
    EXPECT_EQ(doc.nodes[1].values.get("text"), note);
    // The namespace declared on the root reaches the path under its prefix.
    EXPECT_EQ(doc.nodes[2].values.get("vantrel"), "https://vantrel.example/ns");
    const geom::Path back = doc.nodes[2].path.transformed(doc.nodes[2].transform);
    ASSERT_EQ(back.size(), square.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        const geom::Point a = geom::end_point(back[i]), b = geom::end_point(square[i]);
        EXPECT_NEAR(a.x, b.x, 1e-9 * 1000);
        EXPECT_NEAR(a.y, b.y, 1e-9 * 1000);
    }
    // The combined transform is a scale of 1, so the stroke width stays 10.
    EXPECT_NEAR(*doc.nodes[2].transformed_stroke_width(), 10.0, 1e-9);
    EXPECT_EQ(doc.nodes[3].text->text, note);
}

} // namespace
} // namespace vantrel::svg
