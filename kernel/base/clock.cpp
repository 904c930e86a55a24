#include "kernel/base/clock.h"

namespace vantrel {

Clock& Clock::system() {
    static RealClock clock;
    return clock;
}

} // namespace vantrel
