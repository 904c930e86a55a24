// Mutated documents: the reader either reads them or throws ReadError; it never crashes,
// hangs or throws anything else (run under the sanitizers too).
#include "platform/svg/document.h"
#include "platform/svg/entities.h"
#include "platform/svg/style_sheet.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace vantrel::svg {
namespace {

// Reads the whole export fixture in binary mode, so its line endings and any non-ASCII bytes reach
// the reader and the mutations exactly as stored.
std::string fixture() {
    std::ifstream in(std::string(VANTREL_TESTDATA) + "/drawing_export.svg", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The seed puts many features into one small document: an entity used as a namespace and one used
// inside a style rule, selectors and an at-rule, symbol and use, switch, a data URI, a character
// reference and path commands. Each mutation therefore starts close to many branches.
const char* const seeds[] = {
    R"svg(<!DOCTYPE svg [<!ENTITY e "http://www.w3.org/2000/svg"><!ENTITY s "stroke:red">]>
<svg xmlns="&e;" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10" width="5mm">
<style>.a{&s;} #b, path.c{fill:none} @media x{.a{stroke:blue}}</style>
<defs><symbol id="y" viewBox="0 0 2 2"><circle r="1" cx="1" cy="1" class="a"/></symbol></defs>
<g id="b" transform="rotate(30 5 5)" visibility="hidden"><use xlink:href="#y" width="4"/>
<rect x="1" y="1" width="2" height="3" rx="0.5" style="stroke-width:2;visibility:visible"/></g>
<switch><g requiredExtensions="x"/><text x="1 2" y="3">a<tspan>b</tspan></text></switch>
<image href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAAAAABawyK/AAAADElEQVR4nGNg+A+FABP2A/1SO5xNAAAAAElFTkSuQmCC"/>
<operation color="#ff000080" speed="20"/><note text="&#246;"/>
<path d="M0,0 C1,2 3,4 5,6 A1,1 0 0,1 7,7 Z"/></svg>)svg",
};

// Whole tokens are inserted because random bytes rarely form them: entity references, CDATA and
// comment delimiters, an entity declaration whose value doubles &e;, CSS braces, and number and
// keyword oddities.
const char* const tokens[] = {"<",
                              ">",
                              "\"",
                              "&e;",
                              "&s;",
                              "&amp;",
                              "<![CDATA[",
                              "]]>",
                              "<!--",
                              "-->",
                              "<use xlink:href=\"#b\"/>",
                              "<g>",
                              "</g>",
                              "#y",
                              "<!ENTITY x \"&e;&e;\">",
                              "url(#",
                              "{",
                              "}",
                              ";",
                              "%",
                              "e999",
                              "nan",
                              "-",
                              "inherit"};

std::string mutate(std::string text, std::mt19937& rng) {
    // Each call makes 1 to 4 edits. The loop stops once the text is empty, because rng() %
    // text.size() would then divide by zero.
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps && !text.empty(); ++s) {
        const std::size_t at = rng() % text.size();
        switch (rng() % 5) {
        case 0:
            // Overwrites one byte with any of the 256 values, including NUL and bytes of 0x80 and
            // up.
            text[at] = static_cast<char>(rng() % 256);
            break;
        case 1:
            text.insert(at, tokens[rng() % std::size(tokens)]);
            break;
        case 2:
            // Removes 0 to 15 bytes; erase clamps a count that runs past the end.
            text.erase(at, rng() % 16);
            break;
        case 3:
            // Copies up to 63 bytes from elsewhere in the text, and substr clamps the length. This
            // repeats ids, elements and references, which plain insertion of tokens cannot do.
            text.insert(at, text.substr(rng() % text.size(), rng() % 64));
            break;
        case 4:
            // Cuts the text at `at`, so it can end inside a token. A cut at 0 empties the text and
            // ends the edits.
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(Fuzz, MutatedDocumentsReadOrFailCleanly) {
    std::vector<std::string> bases{fixture()};
    for (const char* s : seeds)
        bases.emplace_back(s);
    // A fixed seed makes every run produce the same 3000 documents, so a failure can be
    // reproduced.
    std::mt19937 rng(20261215);
    ReadOptions options;
    options.max_use_elements = 2000;
    int read_ok = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        // The bases alternate. With the fixture and one seed, i = 5 gives 5 % 2 = 1, which is the
        // seed document.
        const std::string text = mutate(bases[static_cast<std::size_t>(i) % bases.size()], rng);
        try {
            const Document doc = read_svg(text, "fuzz.svg", {}, options);
            ++read_ok;
            // Computing every node's bounding box under its transform also runs the geometry on
            // whatever numbers the mutations left behind.
            for (const auto& n : doc.nodes)
                (void)n.path.bbox(n.transform);
        } catch (const ReadError&) {
            ++refused;
        } catch (const std::exception& e) {
            // Any other exception fails the test, and the exact text is printed so it can be fed
            // back in.
            ADD_FAILURE() << "unexpected " << e.what() << " for:\n" << text;
        }
    }
    // Both outcomes must occur, or the mutations are not reaching the interesting paths.
    EXPECT_GT(read_ok, 300);
    EXPECT_GT(refused, 300);
}

TEST(Fuzz, RandomBytesThroughTheTextParsers) {
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Each text is 0 to 199 characters long. The index is rng() % 25 over the 25 visible
        // characters, so the terminating NUL is never chosen.
        std::string text(rng() % 200, '\0');
        for (char& c : text)
            c = "<>&;!{}[]\"'.#,:%ENTITYa \n"[rng() % 25];
        // The prefix opens an internal subset, so the random text is scanned as declarations and
        // then as body, with a 4096-byte cap on growth.
        const auto expanded = expand_entities("<!DOCTYPE s [" + text, 4096);
        if (expanded.ok)
            (void)expanded.original_offset(rng() % (expanded.text.size() + 1));
        StyleSheet sheet;
        sheet.add(text);
        (void)sheet.matching("path", "a", "b c");
        (void)parse_declarations(text);
    }
}

} // namespace
} // namespace vantrel::svg
