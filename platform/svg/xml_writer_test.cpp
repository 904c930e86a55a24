/*
 * Tests the writer's exact output bytes: attribute order and repeated names, the empty-element
 * form, escaping of markup, non-ASCII text and malformed UTF-8 into ASCII-only references, a round
 * trip through pugixml, misuse errors, and the number forms.
 */
#include "platform/svg/xml_writer.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace vantrel::svg {
namespace {

// The start tag of svg is finished by the open of note, and note, having no content, closes as
// <note/>.
TEST(XmlWriter, SortsAttributesAndWritesNoWhitespace) {
    XmlWriter w;
    w.open("svg");
    w.attribute("width", "310.000000mm");
    w.attribute("version", "1.1");
    w.attribute("height", "210.000000mm");
    w.open("note");
    w.attribute("text", "a");
    w.close();
    w.open("text");
    w.attribute("y", "1");
    w.attribute("x", "2");
    w.attribute("x", "3"); // the last value of a name wins
    w.text("hi");
    w.close();
    w.close();
    EXPECT_TRUE(w.complete());
    EXPECT_EQ(w.str(), "<svg height=\"210.000000mm\" version=\"1.1\" width=\"310.000000mm\">"
                       "<note text=\"a\"/><text x=\"3\" y=\"1\">hi</text></svg>");
}

struct EscapeRow {
    const char* name;
    std::string input;
    const char* written;
};

TEST(XmlWriter, EscapesMarkupAndWritesOnlyAscii) {
    // Each malformed row gives one replacement per byte not taken into a valid sequence: a
    // truncated three-byte form gives two, an overlong form two, and a surrogate three.
    const EscapeRow rows[] = {
        {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"two-byte",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr&#246;&#223;e"},
        {"three-byte check mark", "\xE2\x9C\x93", "&#10003;"},
        {"four-byte", "\xF0\x9F\x98\x80", "&#128512;"},
        {"tab, newline, return kept as references", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"other controls are not XML characters",
         std::string("a\x01"
                     "b\x1F",
                     4),
         "a&#65533;b&#65533;"},
        {"stray continuation byte", "a\x80z", "a&#65533;z"},
        {"truncated sequence", "a\xE2\x9C", "a&#65533;&#65533;"},
        {"overlong slash", "\xC0\xAF", "&#65533;&#65533;"},
        {"surrogate", "\xED\xA0\x80", "&#65533;&#65533;&#65533;"},
        {"delete", "\x7F", "&#127;"},
    };
    for (const auto& row : rows) {
        std::string out;
        append_escaped(out, row.input);
        EXPECT_EQ(out, row.written) << row.name;
        // Besides the exact text, every output byte must be below 0x80.
        for (unsigned char c : out)
            EXPECT_LT(c, 0x80) << row.name;
    }
}

// The tab and line feed in the attribute come back unchanged only because they are written as
// references, which the parser's attribute-value normalisation leaves alone.
TEST(XmlWriter, WhatItWritesReadsBackTheSame) {
    const std::string note = "Gr\xC3\xB6\xC3\x9F"
                             "e \xE2\x9C\x93 & <tags> \"quoted\"\tand\nlines";
    XmlWriter w;
    w.open("svg");
    w.open("note");
    w.attribute("text", note);
    w.close();
    w.open("text");
    w.text(note);
    w.close();
    w.close();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(w.str().c_str()));
    EXPECT_EQ(doc.child("svg").child("note").attribute("text").value(), note);
    EXPECT_EQ(std::string(doc.child("svg").child("text").text().get()), note);
}

// Closing or adding an attribute with nothing open throws, and so does an attribute once text has
// finished the start tag.
TEST(XmlWriter, MisuseIsAnError) {
    XmlWriter w;
    EXPECT_THROW(w.close(), std::logic_error);
    EXPECT_THROW(w.attribute("a", "b"), std::logic_error);
    w.open("a");
    w.text("x");
    EXPECT_THROW(w.attribute("late", "b"), std::logic_error);
}

TEST(NumberText, LocaleFreeForms) {
    EXPECT_EQ(fixed_text(310), "310.000000");
    EXPECT_EQ(fixed_text(0.096), "0.096000");
    // Negative zero prints without its sign, while other negatives keep theirs.
    EXPECT_EQ(fixed_text(-0.0), "0.000000");
    EXPECT_EQ(fixed_text(-2.5), "-2.500000");
    EXPECT_EQ(real_text(20), "20.0");
    EXPECT_EQ(real_text(0.261), "0.261");
    EXPECT_EQ(bool_text(true), "True");
    EXPECT_EQ(bool_text(false), "False");
}

} // namespace
} // namespace vantrel::svg
