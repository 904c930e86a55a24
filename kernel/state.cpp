/*
 * Maps each state constant to its untranslated name with a switch; any integer without a case,
 * such as -2 or 11, gives nullopt.
 */
#include "kernel/state.h"

namespace vantrel {

std::optional<std::string_view> state_text(int state) {
    switch (state) {
    case STATE_UNKNOWN:
        return "Unknown";
    case STATE_INITIALIZE:
        return "Unstarted";
    case STATE_IDLE:
        return "Idle";
    case STATE_ACTIVE:
        return "Active";
    case STATE_BUSY:
        return "Busy";
    case STATE_PAUSE:
        return "Pause";
    case STATE_END:
        return "Finished";
    case STATE_WAIT:
        return "Waiting";
    // The text differs from the constant's name: TERMINATE reads "Abort" and END reads "Finished".
    case STATE_TERMINATE:
        return "Abort";
    default:
        return std::nullopt;
    }
}

} // namespace vantrel
