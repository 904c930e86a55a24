#pragma once
// A small XML writer for the files the program saves: US-ASCII only (everything beyond it as a
// numeric character reference), no declaration, no whitespace between elements, and the
// attributes of each element in ascending order of their names, so equal documents give equal
// bytes.
//
// Text is taken as UTF-8; a byte sequence that is not valid UTF-8 becomes U+FFFD. Control
// characters: tab, line feed and carriage return are written as references (so an attribute
// keeps them through attribute-value normalisation); the others cannot appear in XML 1.0 at
// all and become U+FFFD too.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::svg {

class XmlWriter {
public:
    // Starts a child of the current element (or the root).
    void open(std::string_view tag);
    // An attribute of the element just opened (before any content). A name given twice keeps
    // the last value.
    void attribute(std::string_view name, std::string_view value);
    // Character data inside the current element.
    void text(std::string_view utf8);
    // Ends the current element; one without content is written as <tag/>.
    void close();

    // The document so far; complete once every element is closed.
    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }
    bool complete() const { return open_tags_.empty() && !out_.empty(); }

private:
    void finish_start_tag();

    std::string out_;
    std::vector<std::string> open_tags_;
    std::vector<std::pair<std::string, std::string>> pending_attributes_;
    bool start_tag_open_ = false;
};

// Appends utf8 escaped for an attribute value or character data (see above).
void append_escaped(std::string& out, std::string_view utf8);

// Locale-free number forms of the saved files:
// "%f" style, six decimals ("310.000000", "0.096000");
std::string fixed_text(double v);
// shortest round-trip real with ".0" when whole ("20.0", "0.261");
std::string real_text(double v);
// "True" / "False".
std::string_view bool_text(bool v);

} // namespace vantrel::svg
