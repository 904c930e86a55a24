/*
 * Out-of-line parts of the spool job types: the list stream's cursor, the two make_stream
 * overloads that wrap a coroutine or a list, and the command job's text form.
 */
#include "kernel/spool_job.h"

namespace vantrel {

CommandStream::~CommandStream() = default;

std::optional<Command> ListCommandStream::next() {
    // The cursor is never moved past the end, so an empty list ends at once and later calls keep
    // giving nothing.
    if (position_ >= commands_.size())
        return std::nullopt;
    return commands_[position_++];
}

std::unique_ptr<CommandStream> make_stream(Generator<Command> source) {
    return std::make_unique<GeneratorCommandStream>(std::move(source));
}

std::unique_ptr<CommandStream> make_stream(std::vector<Command> commands) {
    return std::make_unique<ListCommandStream>(std::move(commands));
}

std::string CommandJob::repr() const { return command_text(command_); }

} // namespace vantrel
