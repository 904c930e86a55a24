#include "kernel/pipe.h"

namespace vantrel {

Pipe::~Pipe() = default;

} // namespace vantrel
