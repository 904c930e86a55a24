#pragma once
// Errors that carry the message the user sees. Who shows them decides by type: a console line
// answers with the text, a loader reports the file and the reason, a job reports on its channel.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace vantrel {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A name that is not there: an unregistered kind or class, a missing attribute.
class LookupError : public Error {
public:
    using Error::Error;
};

// A value that does not fit: bad text for a number, a malformed argument.
class ValueError : public Error {
public:
    using Error::Error;
};

// Bad input text with the position where reading failed (in characters from its start).
class ParseError : public ValueError {
public:
    ParseError(const std::string& message, std::size_t offset)
        : ValueError(message), offset_(offset) {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// Work stopped on request; never shown as a failure.
class Cancelled : public Error {
public:
    Cancelled() : Error("cancelled") {}
};

} // namespace vantrel
