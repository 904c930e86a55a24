#include "kernel/base/address_text.h"

namespace vantrel {

namespace {

// Where the authority of an address that starts at `from` (just after "://") ends.
std::size_t authority_end(std::string_view text, std::size_t from) {
    const auto end = text.find_first_of("/?# \t\r\n\"'", from);
    return end == std::string_view::npos ? text.size() : end;
}

} // namespace

std::string_view address_credentials(std::string_view address) {
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    const auto start = scheme_end + 3;
    const auto end = authority_end(address, start);
    const auto at = address.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos)
        return {};
    return address.substr(start, at);
}

std::string mask_address_credentials(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const auto scheme_end = text.find("://", pos);
        if (scheme_end == std::string_view::npos)
            break;
        const auto start = scheme_end + 3;
        const auto end = authority_end(text, start);
        out.append(text.substr(pos, start - pos));
        const std::string_view authority = text.substr(start, end - start);
        // The last '@' ends the user part: a password may hold an '@' of its own.
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            out.append(MASKED_CREDENTIALS);
            out.append(authority.substr(at));
        } else {
            out.append(authority);
        }
        pos = end;
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace vantrel
