#pragma once
// Text from outside (a console line, a controller's pending bytes) made safe to show and to
// parse: every byte sequence that is not UTF-8 becomes U+FFFD, so nothing is dropped silently
// and nothing downstream meets a broken sequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

std::string valid_utf8(std::string text);
// The number of characters of valid UTF-8 text.
std::size_t code_points(std::string_view text);

} // namespace vantrel
