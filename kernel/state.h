#pragma once
// Lifecycle states shared by modules, devices, threads and controllers. There is no 6, 8 or 9.
#include <optional>
#include <string_view>

namespace vantrel {

inline constexpr int STATE_UNKNOWN = -1;
inline constexpr int STATE_INITIALIZE = 0;
inline constexpr int STATE_IDLE = 1;
inline constexpr int STATE_ACTIVE = 2;
inline constexpr int STATE_BUSY = 3;
inline constexpr int STATE_PAUSE = 4;
inline constexpr int STATE_END = 5;
inline constexpr int STATE_WAIT = 7;
inline constexpr int STATE_TERMINATE = 10;

// The untranslated text of a state ("Unstarted" for STATE_INITIALIZE); nothing for a value that
// is not a state. A device passes it through its translation before showing it.
std::optional<std::string_view> state_text(int state);

} // namespace vantrel
