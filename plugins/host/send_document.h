#pragma once
// Sending the host's open document to the program: the program and an exchange folder are
// found in the registry, the host writes the document there as SVG, and the program is
// started on it. One routine in two character forms: bytes in the system code page (the CS3
// plug-in) and UTF-16 (the CS6 plug-in).
#include "plugins/host/services.h"
#include "plugins/host/suites.h"

namespace vantrel::host {

inline constexpr const char* program_key = "SOFTWARE\\Halvorn Tech Co., Ltd\\Vantrel3.0";
inline constexpr const char* exchange_file = "Tmp.SVG";
inline constexpr const char* svg_format = "svg file format";
// Registry values are read into buffers of this many characters, terminator included.
inline constexpr std::size_t value_buffer_chars = 256;

struct HandoffHost {
    const UnicodeStringSuite* strings = nullptr;
    const FilePathSuite* paths = nullptr;
    Err (*write_document)(HostPath path, const char* format, std::int32_t ask) = nullptr;
    const UserSuite* user = nullptr; // failures are told through its alert; may be null
};

// Answers the document write's status, or the error that stopped the send before it. The
// byte form makes the exchange folder the host's current folder before the start.
Err send_document_to_program(const HandoffHost& host, Services& services);
Err send_document_to_program_wide(const HandoffHost& host, Services& services);

// Either form over this build's system services (on Linux those of the test host's platform
// suite, acquired through `basic` for the call); nothing is sent without services.
Err send_document_through_system(const HandoffHost& host, const BasicSuite* basic, bool wide);

} // namespace vantrel::host
