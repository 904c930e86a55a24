// The saved document: root, operations in CSS colour order, the note as ASCII, paths in scene
// units, ids and stroke widths as other readers take them.
#include "io/svg_format.h"
#include "kernel/elements/testing/store_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::io {
namespace {

using namespace elements;
using namespace elements::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// saved() renders the store straight to the document string through SvgWriter::document, with no
// file in between, so each test searches the text for runs of attributes.
class SvgWriterTest : public StoreTest {
protected:
    std::string saved() { return SvgWriter::document(*kernel); }
};

TEST_F(SvgWriterTest, RootSizeMatchesViewBoxSoUserUnitsArePixels) {
    const std::string doc = saved();
    // The numbers come from the kernel's bed width and height settings, turned to whole pixels;
    // width and height repeat them, so one user unit is one pixel.
    EXPECT_THAT(doc, HasSubstr(R"~(viewBox="0 0 1172 794")~"));
    EXPECT_THAT(doc, HasSubstr(R"~(width="1172")~"));
    EXPECT_THAT(doc, HasSubstr(R"~(height="794")~"));
    EXPECT_THAT(doc, HasSubstr(R"~(xmlns:vantrel="urn:vantrel:project")~"));
    EXPECT_THAT(doc, HasSubstr(R"~(xmlns="http://www.w3.org/2000/svg")~"));
    EXPECT_EQ(doc.rfind("<svg ", 0), 0u) << "no declaration, the root first";
    EXPECT_EQ(doc.find('\n'), std::string::npos);
}

// The expected runs list attributes in name order whatever order the writer adds them: colour is
// added first, yet it appears between advanced and dot_length.
TEST_F(SvgWriterTest, OperationFieldsSortedAndColourReadableBack) {
    store->clear_operations();
    auto op = LaserOperation::make({{"operation", Value("Cut")}});
    // Red with alpha 0x80 is written as #ff000080, alpha last.
    op->color = geom::Color::from_rgb(0xff, 0, 0, 0x80);
    op->speed = 600.0;
    store->add_op(op);
    const std::string doc = saved();
    EXPECT_THAT(doc, HasSubstr(R"~(<operation acceleration="1" acceleration_custom="False" )~"
                               R"~(advanced="False" color="#ff000080" dot_length="1" )~"));
    EXPECT_THAT(doc, HasSubstr(R"~(speed="600.0")~"));
    // Fields not set here are written with the values the operation was made with.
    EXPECT_THAT(doc, HasSubstr(R"~(dratio="0.261")~"));
    EXPECT_THAT(doc, HasSubstr(R"~(selected="False")~"));
    // Names starting with an underscore are skipped.
    EXPECT_THAT(doc, Not(HasSubstr("_status_value")));
}

TEST_F(SvgWriterTest, NoteIsPureAsciiWithReferences) {
    // Each non-ASCII UTF-8 sequence must come out as one decimal character reference, and <&> as
    // named entities.
    store->set_note(std::string("Gr\xc3\xb6\xc3\x9f" "e \xe2\x9c\x93 <&>"));
    const std::string doc = saved();
    EXPECT_THAT(doc, HasSubstr(R"~(<note text="Gr&#246;&#223;e &#10003; &lt;&amp;&gt;"/>)~"));
    for (unsigned char c : doc)
        ASSERT_LT(c, 0x80);
}

TEST_F(SvgWriterTest, PathInSceneUnitsWithIdAndWithoutUnsetWidth) {
    store->clear_operations();
    auto cut = path("M0,0 L1000,0 L1000,1000 Z", blue);
    // The translation is baked into the path data: M0,0 becomes M 10,20 and L1000,1000 becomes L
    // 1010,1020, and the only transform left is the scale.
    cut->matrix = geom::Matrix::translation(10, 20);
    cut->values["id"] = "outline";
    cut->values["speed"] = "35";
    // Only the writer's named extra values are copied from values.
    cut->values["vantrel"] = "ignored"; // only the named extra values are written
    store->add_elem(cut);
    const std::string doc = saved();
    // No fill is written as none: SVG's default would fill the outline black.
    EXPECT_THAT(doc, HasSubstr(R"~(<path d="M 10,20 L 1010,20 L 1010,1020 Z" fill="none" )~"
                               R"~(id="outline" speed="35" stroke="#0000ff" )~"
                               R"~(transform="scale(0.096000)"/>)~"));
    cut->stroke_width = 25.0;
    // Alpha 51 gives stroke-opacity 51/255 = 0.2. The path's own matrix is identity, so the width
    // stays 25.0.
    cut->stroke = geom::Color::from_rgb(0, 0, 255, 51);
    EXPECT_THAT(saved(), HasSubstr(R"~(stroke="#0000ff" stroke-opacity="0.2" stroke-width="25.0")~"));
}

TEST_F(SvgWriterTest, TextAndImageKeepTheirMatrix) {
    TextPayload t;
    t.text = "Hi \xc3\xa9";
    t.x = 1.5;
    t.anchor = "middle";
    auto text = Element::make(t);
    // The writer's 0.096 times 1000/96 gives scale 1, and the 500 offset becomes 48.
    text->matrix = geom::Matrix(1000.0 / 96, 0, 0, 1000.0 / 96, 500, 0);
    store->add_elem(text);
    auto picture = std::make_shared<const image::Image>(2, 3, image::Mode::grey);
    auto img = Element::make(ImagePayload{picture, std::nullopt});
    store->add_elem(img);
    const std::string doc = saved();
    EXPECT_THAT(doc, HasSubstr(R"~(text-anchor="middle" transform="matrix(1, 0, 0, 1, 48, 0)")~"));
    EXPECT_THAT(doc, HasSubstr(R"~(x="1.5")~"));
    EXPECT_THAT(doc, HasSubstr(">Hi &#233;</text>"));
    // A text without fill is written fill="none", which keeps SVG's default black fill from
    // filling it on reload.
    EXPECT_THAT(doc, HasSubstr(R"~(<text anchor="middle" fill="none" )~")) << "as it holds no fill";
    // The picture has an identity matrix, so its transform is the bare pixel scale of 0.096.
    EXPECT_THAT(doc, HasSubstr(R"~(<image fill="none" height="3" )~"
                               R"~(transform="matrix(0.096, 0, 0, 0.096, 0, 0)" )~"
                               R"~(width="2" x="0" xlink:href="data:image/png;base64,)~"));
}

} // namespace
} // namespace vantrel::io
