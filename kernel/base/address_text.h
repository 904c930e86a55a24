#pragma once
// Network addresses that may carry a user name and password ("rtsp://user:secret@host/live").
// Settings hold them in the clear, since the program must log in with them; every text shown
// to a person or written to a log passes through mask_address_credentials first.
#include <string>
#include <string_view>

namespace vantrel {

// What stands for the user name and password in a masked address.
inline constexpr std::string_view MASKED_CREDENTIALS = "***";

// The text with the user part of every "scheme://user:password@host" in it replaced by "***";
// text without such a part is returned as it is.
std::string mask_address_credentials(std::string_view text);

// The user part of an address ("user:secret" of "rtsp://user:secret@host/"), empty without one.
std::string_view address_credentials(std::string_view address);

} // namespace vantrel
