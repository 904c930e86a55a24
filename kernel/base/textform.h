#pragma once
// Text forms of values, as the console's answers and the log lines show them: None, True/False,
// reals as the shortest round-trip digits with ".0" when whole, lists [a, b], tuples (a, b) and
// (1,), texts quoted inside containers.
#include <initializer_list>
#include <string>
#include <string_view>

#include "kernel/base/value.h"

namespace vantrel {

// Display form: a text is itself.
std::string str_of(const Value& value);
// Listing form: a text is quoted ('abc').
std::string repr_of(const Value& value);
// Shortest round-trip form of a real: 600.0, 0.1, 1e-05, 1e+16, inf, nan.
std::string real_repr(double value);
// Colour text: "#rrggbb" when opaque, else "#rrggbbaa".
std::string color_text(Color color);

// printf-style formatting over Values, locale-free: %s (str_of), %r (repr_of), %d and %i (a real
// is truncated), %f %e %g %x %X %c with flags, width and precision, and %%. A missing argument
// leaves its conversion as written, so a bad format never throws.
std::string format_text(std::string_view format, std::initializer_list<Value> args);

// The text without the spaces and tabs at either end.
std::string_view trim_blanks(std::string_view text);

} // namespace vantrel
