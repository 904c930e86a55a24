// Documents from outside: entity bombs, external entities, use cycles and fan-out, pictures
// from places a document must not reach, and malformed input reported with its position.
#include "platform/image/codec.h"
#include "platform/svg/base64.h"
#include "platform/svg/document.h"

#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vantrel::svg {
namespace {

namespace fs = std::filesystem;

// Creates a directory with a unique name under the system temp directory and deletes it, with
// everything in it, when destroyed; tests write files into it and pass its path as the base folder
// against which relative references are resolved.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "svg_tests_XXXXXX").string();
        // mkdtemp replaces the trailing six X characters in place, which is why the pattern is
        // kept in a mutable string and its data() is passed.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps removal from throwing out of a destructor; a failure to
        // remove is ignored.
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    // Binary mode keeps NUL bytes and line endings unchanged. The stream is a temporary, so the
    // file is flushed and closed before the path is returned.
    fs::path write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path_ / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path_ / name;
    }

private:
    fs::path path_;
};

// A 3 by 2 grey picture: the picture tests check that a loaded node has width 3 and rely on the
// encoding fitting under their 4096-byte cap.
std::string tiny_png() {
    const auto bytes = image::encode_png(image::Image(3, 2, image::Mode::grey));
    return {bytes.begin(), bytes.end()};
}

// Declares both the SVG namespace and the xlink prefix on the root, so bodies can use either href
// or xlink:href.
std::string document_with(std::string_view body) {
    return fmt::format(R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink">{}</svg>)svg",
                       body);
}

// Substring match over every warning, so tests depend only on a stable part of the wording.
bool any_warning_contains(const Document& doc, std::string_view part) {
    for (const auto& w : doc.warnings) {
        if (w.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// lol0 is three characters and each of lol1 to lol9 refers to the one before ten times, so lol9
// would expand to 3 × 10^9 characters; the read must throw a ReadError naming a limit instead of
// building that text.
TEST(EntitySafety, NestedBombStopsAtTheCap) {
    std::string dtd = "<!DOCTYPE svg [<!ENTITY lol0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        dtd += fmt::format("<!ENTITY lol{} \"", i);
        for (int k = 0; k < 10; ++k)
            dtd += fmt::format("&lol{};", i - 1);
        dtd += "\">";
    }
    dtd += "]>";
    try {
        read_svg(dtd + document_with("<note text=\"&lol9;\"/>"), "bomb.svg", {});
        FAIL() << "a document that expands to 3 GB was read";
    } catch (const ReadError& e) {
        EXPECT_NE(e.message().find("limit"), std::string::npos) << e.what();
    }
}

// Entities whose text refers to other entities: the note's text as read, or the part of the
// message that refuses the document.
struct NestedEntityRow {
    // Also used as the test name suffix through the name generator given to the instantiation.
    const char* name;
    const char* dtd;
    const char* text;  // expected note text; empty when refused
    const char* error; // part of the message when refused
};

class NestedEntities : public testing::TestWithParam<NestedEntityRow> {};

TEST_P(NestedEntities, ExpandOrRefuse) {
    const auto& row = GetParam();
    const std::string text =
        std::string("<!DOCTYPE svg [") + row.dtd + "]>" + document_with("<note text=\"&b;\"/>");
    // A non-empty error string, tested by its first character, means the row expects a ReadError;
    // otherwise exactly one node is expected, with its text attribute equal to row.text.
    if (*row.error) {
        try {
            read_svg(text, "nested.svg", {});
            FAIL() << "read";
        } catch (const ReadError& e) {
            EXPECT_NE(e.message().find(row.error), std::string::npos) << e.what();
        }
        return;
    }
    // ASSERT stops the test before nodes[0] is indexed when the count is wrong.
    const auto doc = read_svg(text, "nested.svg", {});
    ASSERT_EQ(doc.nodes.size(), 1u);
    EXPECT_EQ(doc.nodes[0].values.get("text"), row.text);
}

// Rows show that an entity may refer to one declared after it, that &amp; and &#65; still resolve
// to & and A, and that an unknown reference such as &nope; is kept as written, while a direct or
// two-step cycle is refused.
INSTANTIATE_TEST_SUITE_P(
    EntitySafety, NestedEntities,
    testing::Values(
        NestedEntityRow{"refers_to_another", R"(<!ENTITY a "x"><!ENTITY b "&a;&a;">)", "xx", ""},
        NestedEntityRow{"declared_after_use", R"(<!ENTITY b "[&a;]"><!ENTITY a "y">)", "[y]", ""},
        NestedEntityRow{"three_levels",
                        R"(<!ENTITY c "z"><!ENTITY a "&c;&c;"><!ENTITY b "&a;-&a;">)", "zz-zz", ""},
        NestedEntityRow{"predefined_and_unknown_stay",
                        R"(<!ENTITY a "1"><!ENTITY b "&a;&amp;&nope;&#65;">)", "1&&nope;A", ""},
        NestedEntityRow{"refers_to_itself", R"(<!ENTITY b "x&b;">)", "", "refers to itself"},
        NestedEntityRow{"cycle_through_another", R"(<!ENTITY a "&b;"><!ENTITY b "&a;">)", "",
                        "refers to itself"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntitySafety, WideExpansionPastTheCapIsRefusedWithItsPosition) {
    const std::string big(1000, 'x');
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "<note text=\"&big;\"/>\n";
    const std::string text =
        "<!DOCTYPE svg [<!ENTITY big \"" + big + "\">]>\n" + document_with(body);
    try {
        read_svg(text, "wide.svg", {});
        FAIL() << "a document that grows past the cap was read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.file(), "wide.svg");
        EXPECT_NE(e.message().find("limit"), std::string::npos) << e.what();
        EXPECT_GT(e.line(), 1000u); // the reference that passes the cap, well down the file
    }
}

// A SYSTEM entity, a PUBLIC entity and a parameter entity all point at a real file with known
// text, and the folder is passed as the base, so a lookup would succeed if one were attempted. The
// references must stay as literal text, the document must still read, and a warning must name
// &xxe;.
TEST(EntitySafety, ExternalEntitiesAreNeverFetched) {
    TempFolder folder;
    const fs::path secret = folder.write("secret.txt", "the secret");
    const std::string text = fmt::format(
        "<!DOCTYPE svg [<!ENTITY xxe SYSTEM \"file://{0}\"><!ENTITY pub PUBLIC \"-//x\" \"{0}\">"
        "<!ENTITY % pe SYSTEM \"{0}\"> %pe;]>",
        secret.string());
    const auto doc =
        read_svg(text + document_with("<note text=\"&xxe;&pub;\"/>"), "xxe.svg", folder.path());
    ASSERT_EQ(doc.nodes.size(), 1u);
    EXPECT_EQ(doc.nodes[0].values.get("text"), "&xxe;&pub;");
    EXPECT_TRUE(any_warning_contains(doc, "&xxe;"));
}

// Each row gives the node count expected after use references are resolved and a part of the
// warning that explains the cut.
TEST(UseSafety, CyclesAndDepthAreCut) {
    struct Row {
        const char* name;
        std::string body;
        std::size_t nodes;
        const char* warning;
    };
    // u0 is a path and each of u1 to u40 refers to the one before, giving a chain forty uses deep.
    std::string chain = "<path id=\"u0\" d=\"M0,0 L1,0\"/>";
    for (int i = 1; i <= 40; ++i)
        chain += fmt::format("<use id=\"u{}\" href=\"#u{}\"/>", i, i - 1);
    // In "its own group" the path inside g is still drawn once and only the use back to g is cut,
    // hence 1 node; in "each other" both groups sit in defs, so nothing is drawn except through
    // the looping use, hence 0.
    const Row rows[] = {
        {"itself", "<use id=\"me\" xlink:href=\"#me\"/>", 0, "refers to itself"},
        {"its own group", "<g id=\"g\"><path d=\"M0,0 L1,0\"/><use xlink:href=\"#g\"/></g>", 1,
         "refers to itself"},
        {"each other",
         "<defs><g id=\"a\"><use href=\"#b\"/></g><g id=\"b\"><use href=\"#a\"/></g></defs>"
         "<use href=\"#a\"/>",
         0, "refers to itself"},
        {"missing target", "<use href=\"#nowhere\"/>", 0, "does not have"},
        {"another file", "<use href=\"other.svg#x\"/>", 0, "outside the document"},
        // u0 drawn itself, then u1..u32 reach it; deeper chains stop.
        {"deep chain", chain, 33, "deep"},
    };
    // Every row's failures carry its name, so a failing case can be told apart inside the loop.
    for (const auto& row : rows) {
        const auto doc = read_svg(document_with(row.body), "use.svg", {});
        EXPECT_EQ(doc.nodes.size(), row.nodes) << row.name;
        EXPECT_TRUE(any_warning_contains(doc, row.warning)) << row.name;
    }
}

TEST(UseSafety, FanOutIsBoundedByABudget) {
    // Ten levels of ten uses each would draw ten thousand million paths.
    std::string body = "<defs><path id=\"l0\" d=\"M0,0 L1,0\"/>";
    for (int level = 1; level <= 10; ++level) {
        body += fmt::format("<g id=\"l{}\">", level);
        for (int k = 0; k < 10; ++k)
            body += fmt::format("<use href=\"#l{}\"/>", level - 1);
        body += "</g>";
    }
    body += "</defs><use href=\"#l10\"/>";
    // With the element budget at 5000, the result must keep at least one node and at most 5000,
    // and a warning must quote the limit; the time bound fails the test if reading takes ten
    // seconds or longer.
    ReadOptions options;
    options.max_use_elements = 5000;
    const auto start = std::chrono::steady_clock::now();
    const auto doc = read_svg(document_with(body), "fan.svg", {}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_LE(doc.nodes.size(), options.max_use_elements);
    EXPECT_GT(doc.nodes.size(), 0u);
    EXPECT_TRUE(any_warning_contains(doc, "more than 5000"));
}

// Doubling thirty times stays under the count cap for a while, but each copy of a long path
// holds kilobytes: the budget on memory stops it first.
TEST(UseSafety, FanOutIsBoundedByMemoryAsWellAsCount) {
    // One move followed by 119 line commands, so each copy of g0 holds a long segment list.
    std::string d = "M0 0";
    for (int i = 1; i < 120; ++i)
        d += fmt::format(" L{} {}", i, i % 7);
    std::string body = fmt::format("<defs><path id=\"g0\" d=\"{}\"/>", d);
    // Each level g{n} uses g{n-1} twice, the second copy shifted by x=1, so g30 stands for 2^30
    // copies of the path.
    for (int level = 1; level <= 30; ++level)
        body += fmt::format("<g id=\"g{0}\"><use href=\"#g{1}\"/><use href=\"#g{1}\" x=\"1\"/></g>",
                            level, level - 1);
    body += "</defs><use href=\"#g30\"/>";
    ReadOptions options;
    // 8 << 20 is 8,388,608 bytes. The kept geometry, counted as summed segments times
    // sizeof(geom::Segment), must fit this budget, while the node count stays under the element
    // cap, showing memory stopped the expansion.
    options.max_use_bytes = std::size_t{8} << 20;
    const auto start = std::chrono::steady_clock::now();
    const auto doc = read_svg(document_with(body), "fan.svg", {}, options);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    std::size_t segments = 0;
    for (const Node& node : doc.nodes)
        segments += node.path.size();
    EXPECT_GT(doc.nodes.size(), 0u);
    EXPECT_LE(segments * sizeof(geom::Segment), options.max_use_bytes);
    EXPECT_LT(doc.nodes.size(), options.max_use_elements);
    EXPECT_TRUE(any_warning_contains(doc, "more than 8 MB"));
}

// Both the group nesting and the tspan nesting reach 200,000 levels. The path inside the deep
// groups is not among the expected nodes; only the text and the path after the groups remain.
TEST(NestingSafety, DeepNestingIsCutNotACrash) {
    // Deep enough to overflow the stack of a recursive walk.
    constexpr int depth = 200'000;
    std::string groups, texts;
    for (int i = 0; i < depth; ++i)
        groups += "<g>";
    groups += "<path d=\"M0,0 L1,0\"/>";
    for (int i = 0; i < depth; ++i)
        groups += "</g>";
    texts = "<text>a";
    for (int i = 0; i < depth; ++i)
        texts += "<tspan>b";
    for (int i = 0; i < depth; ++i)
        texts += "</tspan>";
    texts += "</text>";
    const auto doc =
        read_svg(document_with(groups + texts + "<path d=\"M0,0 L2,0\"/>"), "deep.svg", {});
    ASSERT_EQ(doc.nodes.size(), 2u); // the text, and the path after the deep groups
    EXPECT_EQ(doc.nodes[0].kind, NodeKind::text);
    // The first four characters are the text's own a followed by the b of each of the first three
    // tspans, so text from at least three levels is kept before the cut.
    EXPECT_EQ(doc.nodes[0].text->text.substr(0, 4), "abbb");
    EXPECT_EQ(doc.nodes[1].kind, NodeKind::path);
    EXPECT_TRUE(any_warning_contains(doc, "nested more than"));
}

// loads says whether the image element should become a picture node; reason is checked only when
// it should not.
struct PictureRow {
    const char* name;
    std::string href;
    bool loads;
    const char* reason; // part of the warning when it does not load
};

// Besides two loadable files, the folder holds a PNG padded with 5000 zero bytes to pass the
// 4096-byte cap, a text file, and a directory and a FIFO that both carry a .png name, so refusal
// cannot rest on the extension. Opening a FIFO with no writer blocks under POSIX, so the
// five-second bound also fails a reader that waits on it.
TEST(PictureSafety, OnlyDataUrisAndLocalRegularFilesUnderTheCap) {
    TempFolder folder;
    const std::string png = tiny_png();
    folder.write("pic.png", png);
    folder.write("my picture.png", png);
    folder.write("large.png", png + std::string(5000, '\0'));
    folder.write("notes.txt", "not a picture");
    fs::create_directory(folder.path() / "folder.png");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.png").c_str(), 0600), 0);
    // The span views the string's chars as bytes for the encoder.
    const std::string encoded =
        base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));

    // Line breaks inside the base64 must be skipped, %20 must decode to a space, the scheme must
    // match in any case, and a file URI with a host other than the local one is refused.
    const PictureRow rows[] = {
        {"data uri", "data:image/png;base64," + encoded, true, ""},
        {"data uri with line breaks",
         "data:image/png;base64," + encoded.substr(0, 10) + "\n  " + encoded.substr(10), true, ""},
        {"relative file", "pic.png", true, ""},
        {"percent-escaped name", "my%20picture.png", true, ""},
        {"file uri", "file://" + (folder.path() / "pic.png").string(), true, ""},
        {"absolute path", (folder.path() / "pic.png").string(), true, ""},
        {"bad base64", "data:image/png;base64,@@@@", false, "base64"},
        {"http", "http://127.0.0.1:9/pic.png", false, "only embedded pictures and local files"},
        {"https", "HTTPS://127.0.0.1/pic.png", false, "only embedded pictures and local files"},
        {"another machine", "file://elsewhere/pic.png", false, "another machine"},
        {"fifo", "fifo.png", false, "not a regular file"},
        {"device", "/dev/zero", false, "not a regular file"},
        {"folder", "folder.png", false, "not a regular file"},
        {"over the cap", "large.png", false, "larger than"},
        {"missing", "none.png", false, "cannot be opened"},
        {"not a picture", "notes.txt", false, "notes.txt"},
    };
    ReadOptions options;
    options.max_picture_bytes = 4096;
    for (const auto& row : rows) {
        // A path always follows the image, so a last node of kind path shows that a refused
        // picture does not stop the rest of the document.
        const std::string body = "<image xlink:href=\"" + row.href + "\"/><path d=\"M0,0 L1,1\"/>";
        const auto start = std::chrono::steady_clock::now();
        const auto doc = read_svg(document_with(body), "pictures.svg", folder.path(), options);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << row.name;
        ASSERT_FALSE(doc.nodes.empty()) << row.name;
        EXPECT_EQ(doc.nodes.back().kind, NodeKind::path) << row.name << ": the rest still reads";
        if (row.loads) {
            ASSERT_EQ(doc.nodes.size(), 2u) << row.name;
            EXPECT_EQ(doc.nodes[0].picture->width(), 3) << row.name;
            // The streamed front() is evaluated only when the expectation fails, that is, only
            // when warnings is not empty.
            EXPECT_TRUE(doc.warnings.empty()) << row.name << ": " << doc.warnings.front();
        } else {
            EXPECT_EQ(doc.nodes.size(), 1u) << row.name;
            ASSERT_EQ(doc.warnings.size(), 1u) << row.name;
            const auto& w = doc.warnings[0];
            EXPECT_NE(w.find(row.reason), std::string::npos) << row.name << ": " << w;
            // The warning must quote the reference; only the first 20 characters are checked
            // because data URIs are long, and substr returns the whole href when it is shorter.
            EXPECT_NE(w.find(row.href.substr(0, 20)), std::string::npos) << row.name << ": " << w;
        }
    }
}

TEST(PictureSafety, ImageIsPlacedBySizeAndAspect) {
    const std::string png = tiny_png(); // 3 x 2
    const std::string uri =
        "data:image/png;base64," +
        base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    const auto doc = read_svg(
        document_with("<image x=\"10\" y=\"20\" width=\"30\" height=\"40\" xlink:href=\"" + uri +
                      "\"/><image width=\"30\" height=\"40\" preserveAspectRatio=\"none\" href=\"" +
                      uri + "\"/>"),
        "placed.svg", {});
    ASSERT_EQ(doc.nodes.size(), 2u);
    // Meet and centred: scale 10, the 30 x 20 picture 10 down inside the 30 x 40 box.
    EXPECT_EQ(doc.nodes[0].transform.apply({0, 0}), geom::Point(10, 30));
    EXPECT_EQ(doc.nodes[0].transform.apply({3, 2}), geom::Point(40, 50));
    // With preserveAspectRatio none each axis scales on its own, x by 30/3 = 10 and y by 40/2 =
    // 20, and x, y default to 0, so the corner (3, 2) lands on (30, 40).
    EXPECT_EQ(doc.nodes[1].transform.apply({3, 2}), geom::Point(30, 40));
}

// Positions are 1-based: in "  <g></path>" column 8 is the p of the end tag's name, and for path
// data or transform errors the column points at the element name.
struct MalformedRow {
    const char* name;
    std::string text;
    std::size_t line, column; // 0: not checked
    const char* says;
};

TEST(MalformedDocuments, ErrorCarriesFileAndPosition) {
    const MalformedRow rows[] = {
        {"unclosed element",
         "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<g>\n<path d=\"M0,0\"/>\n", 3, 0, "XML"},
        {"mismatched end tag", "<svg>\n  <g></path>\n</svg>", 2, 8, "XML"},
        {"bad attribute", "<svg>\n<path d=M0/>\n</svg>", 2, 9, "XML"},
        {"error after an expansion",
         "<!DOCTYPE svg [<!ENTITY e \"a long replacement text\">]>\n<svg a=\"&e;\">\n<g a=\"&e;\" "
         "<\n</svg>",
         3, 0, "XML"},
        {"bad path data", "<svg>\n\n  <path d=\"M0,0 L10\"/></svg>", 3, 4, "path data"},
        {"bad transform", "<svg><g transform=\"rotate(x)\"/></svg>", 1, 7, "transform"},
        {"not svg", "<html><body/></html>", 0, 0, "not an SVG document"},
        {"empty", "", 0, 0, "XML"},
        {"text only", "just words", 0, 0, ""},
    };
    for (const auto& row : rows) {
        try {
            read_svg(row.text, "broken.svg", {});
            ADD_FAILURE() << row.name << ": read without error";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.file(), "broken.svg") << row.name;
            EXPECT_NE(std::string(e.what()).find("broken.svg"), std::string::npos) << row.name;
            EXPECT_NE(e.message().find(row.says), std::string::npos)
                << row.name << ": " << e.what();
            if (row.line) {
                EXPECT_EQ(e.line(), row.line) << row.name << ": " << e.what();
            }
            if (row.column) {
                EXPECT_EQ(e.column(), row.column) << row.name << ": " << e.what();
            }
        }
    }
}

// The missing file and the FIFO must both fail with a message that includes the full path; with no
// writer on the FIFO, the case finishes only if the reader does not wait on it.
TEST(MalformedDocuments, FilesThatCannotBeReadSaySo) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.svg").c_str(), 0600), 0);
    for (const auto& name : {folder.path() / "missing.svg", folder.path() / "fifo.svg"}) {
        try {
            read_svg_file(name);
            ADD_FAILURE() << name << " was read";
        } catch (const ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(name.string()), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace vantrel::svg
