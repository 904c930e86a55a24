#pragma once
// Internal general entities of a document's DOCTYPE, expanded before the XML parser sees the
// body (the parser itself knows only the five predefined ones). Drawing programs declare
// namespace URIs this way (<!ENTITY ns_svg "http://www.w3.org/2000/svg">) and use them in
// xmlns attributes.
//
// Deliberately limited, because documents come from outside:
// - a replacement text that refers to other internal entities has them expanded in turn, and
//   every byte any expansion adds counts against one cap; past the cap the document is refused,
//   so nested "billion laughs" definitions stop after a few levels;
// - an entity that refers to itself, directly or through others, refuses the document;
// - external entities (SYSTEM or PUBLIC) and parameter entities are never fetched or used;
//   their references are left in the text as they are.
// Comments, CDATA sections and processing instructions are copied untouched.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::svg {

struct EntityExpansion {
    bool ok = true;
    std::string message;    // when !ok: what was wrong
    std::size_t offset = 0; // when !ok: where, in bytes of the original text

    std::string text; // the document with internal entities expanded (when ok)
    // Names of external entities that were referenced but not fetched, in order of first use.
    std::vector<std::string> unfetched_external;

    // Maps an offset in `text` back to the original document (an offset inside an expansion
    // gives the position of its reference).
    std::size_t original_offset(std::size_t expanded_offset) const;

    struct Substitution {
        std::size_t expanded_begin, expanded_end, original_begin, original_end;
    };
    std::vector<Substitution> substitutions;
};

// Expands the document's internal entities; `text` is moved through unchanged when it has
// none. max_added_bytes caps the growth.
EntityExpansion expand_entities(std::string text, std::size_t max_added_bytes);

} // namespace vantrel::svg
