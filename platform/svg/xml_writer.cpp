/*
 * Writes XML into one growing string. open adds '<tag' and leaves the start tag open so attributes
 * can gather; the next open, text or close finishes it, sorting the gathered attributes by name
 * and escaping each value. A stack of open tag names lets close write the matching end tag, or
 * turn a start tag with no content into an empty-element tag. All text and values pass through
 * append_escaped, which decodes UTF-8 one code point at a time and writes anything outside
 * printable ASCII as a decimal character reference.
 */
#include "platform/svg/xml_writer.h"

#include "platform/geom/number_format.h"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <stdexcept>

namespace vantrel::svg {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

// Decodes one UTF-8 sequence at text[pos], advancing pos; malformed input (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF)
// consumes one byte and gives U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
    // Reads through unsigned char so that bytes of 0x80 and up compare as the values the masks
    // below expect.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // extra is the count of continuation bytes the lead promises, and minimum is the smallest
    // value that needs that many, so anything below it is an overlong form: C0 AF builds 0x2F,
    // which is under 0x80, and is refused.
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or a lead of F8 and above cannot start a sequence.
        ++pos;
        return replacement_character;
    }
    // The sequence needs bytes pos through pos+extra. For "a\xE2\x9C", pos is 1 and extra is 2, so
    // 3 reaches the size of 3 and only the E2 is consumed; the 9C then fails on its own as a
    // second U+FFFD.
    if (pos + extra >= text.size()) {
        ++pos;
        return replacement_character;
    }
    // Each continuation byte adds its low six bits. A byte that is not 10xxxxxx ends the attempt
    // having consumed only the lead, so the byte that broke it is read again as a new start.
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return replacement_character;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Leads F5 to F7 pass the mask test, so the 0x10FFFF bound is what refuses them. ED A0 80
    // builds 0xD800 and is refused here, and its three bytes become three replacements.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return replacement_character;
    }
    pos += extra + 1;
    return cp;
}

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF].
bool is_xml_char(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

} // namespace

void append_escaped(std::string& out, std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = next_code_point(utf8, pos);
        // Decoded controls other than tab, line feed and carriage return land here, as do U+FFFE
        // and U+FFFF.
        if (!is_xml_char(cp))
            cp = replacement_character;
        switch (cp) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Only 0x20 through 0x7E go out as themselves, so the output holds only ASCII bytes.
            // Tab, line feed, return, DEL (0x7F) and everything above ASCII become decimal
            // references. The apostrophe stays as is, because values are always quoted with double
            // quotes.
            if (cp >= 0x20 && cp < 0x7F) {
                out += static_cast<char>(cp);
            } else {
                fmt::format_to(std::back_inserter(out), "&#{};", static_cast<std::uint32_t>(cp));
            }
        }
    }
}

void XmlWriter::open(std::string_view tag) {
    // Finishing the parent's start tag first is what ends its attributes once a child begins.
    finish_start_tag();
    out_ += '<';
    out_ += tag;
    open_tags_.emplace_back(tag);
    start_tag_open_ = true;
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
    if (!start_tag_open_)
        throw std::logic_error("XmlWriter: attribute outside a start tag");
    // A linear search keeps names unique, so the sort below never meets two equal names.
    auto same = std::find_if(pending_attributes_.begin(), pending_attributes_.end(),
                             [&](const auto& a) { return a.first == name; });
    if (same != pending_attributes_.end()) {
        same->second = value;
    } else {
        pending_attributes_.emplace_back(name, value);
    }
}

void XmlWriter::finish_start_tag() {
    if (!start_tag_open_)
        return;
    // Sorting when the tag is finished, rather than as attributes arrive, gives the same bytes
    // whatever order attribute was called in.
    std::sort(pending_attributes_.begin(), pending_attributes_.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [name, value] : pending_attributes_) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        append_escaped(out_, value);
        out_ += '"';
    }
    pending_attributes_.clear();
    out_ += '>';
    start_tag_open_ = false;
}

void XmlWriter::text(std::string_view utf8) {
    if (open_tags_.empty())
        throw std::logic_error("XmlWriter: text outside an element");
    finish_start_tag();
    append_escaped(out_, utf8);
}

void XmlWriter::close() {
    if (open_tags_.empty())
        throw std::logic_error("XmlWriter: close without an open element");
    if (start_tag_open_) {
        // Nothing followed the start tag: finish_start_tag writes '>', which is then overwritten
        // with '/' and followed by '>', giving <tag/>.
        finish_start_tag();
        out_.back() = '/';
        out_ += '>';
    } else {
        out_ += "</";
        out_ += open_tags_.back();
        out_ += '>';
    }
    open_tags_.pop_back();
}

std::string fixed_text(double v) {
    // -0.0 compares equal to 0.0, so this assignment replaces it with +0.0.
    if (v == 0.0)
        v = 0.0; // no "-0.000000"
    return fmt::format("{:.6f}", v);
}

std::string real_text(double v) {
    return geom::format_real(v);
}

std::string_view bool_text(bool v) {
    return v ? "True" : "False";
}

} // namespace vantrel::svg
