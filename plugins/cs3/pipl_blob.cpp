// The property list as data, for a host that reads it from a shared module rather than from
// the Windows resources.
#include "plugins/host/pipl.h"

extern "C" {
#if !defined(_WIN32)
__attribute__((visibility("default")))
#endif
extern const vantrel::host::Pipl vantrel_pipl;
const vantrel::host::Pipl vantrel_pipl = vantrel::host::make_pipl("Kestrune");
}
