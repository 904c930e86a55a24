#pragma once
// The work a device's spooler holds and its interpreter runs. A spooled item is one of four
// kinds: a single command (a number alone or a number with its values), an object that
// generates a command stream (a laser operation), a callable job step that may return a command
// stream, and a note that only the job window shows. The interpreter runs streams one command
// per tick; a stream that throws is reported and dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/base/generator.h"
#include "kernel/base/value.h"
#include "kernel/commands.h"

namespace vantrel {

// A sequence of commands taken one at a time. next() gives nothing once the sequence has ended
// and throws when producing the next command fails.
class CommandStream {
public:
    virtual ~CommandStream();
    virtual std::optional<Command> next() = 0;
};

// A coroutine written with co_yield as a command stream.
class GeneratorCommandStream final : public CommandStream {
public:
    explicit GeneratorCommandStream(Generator<Command> source) : source_(std::move(source)) {}
    std::optional<Command> next() override { return source_.next(); }

private:
    Generator<Command> source_;
};

// A fixed list of commands with a cursor.
class ListCommandStream final : public CommandStream {
public:
    explicit ListCommandStream(std::vector<Command> commands) : commands_(std::move(commands)) {}
    std::optional<Command> next() override;

private:
    std::vector<Command> commands_;
    std::size_t position_ = 0;
};

std::unique_ptr<CommandStream> make_stream(Generator<Command> source);
std::unique_ptr<CommandStream> make_stream(std::vector<Command> commands);

class SpoolJob;
using SpoolJobPtr = std::shared_ptr<SpoolJob>;

class SpoolJob : public Object {
public:
    enum class Kind { Command, Generating, Callable, Note };
    virtual Kind kind() const = 0;

    // What the spooler window shows beside the text form; each is absent unless a kind of job
    // has it.
    virtual std::optional<std::string> job_name() const { return std::nullopt; }
    virtual std::optional<std::string> status_text() const { return std::nullopt; }
    virtual std::optional<std::string> operation_kind() const { return std::nullopt; }
    virtual std::optional<double> speed() const { return std::nullopt; }
    virtual std::optional<double> power() const { return std::nullopt; }
    virtual std::optional<std::int64_t> raster_step() const { return std::nullopt; }
    // As the operation holds it: a whole number ("20") or a text ("5%").
    virtual std::optional<std::string> overscan() const { return std::nullopt; }
    virtual std::optional<std::string> time_estimate() const { return std::nullopt; }
};

// One command: a number alone or a number with its values.
class CommandJob final : public SpoolJob {
public:
    explicit CommandJob(Command command) : command_(std::move(command)) {}
    Kind kind() const override { return Kind::Command; }
    const Command& command() const { return command_; }
    // "COMMAND_HOME" or "COMMAND_MOVE(1, 2)".
    std::string repr() const override;

private:
    Command command_;
};

// An object that turns itself into commands when the interpreter fetches it. rapid and jog are
// the device's opt_rapid_between and opt_jog_mode at that moment.
class GeneratingJob : public SpoolJob {
public:
    Kind kind() const override { return Kind::Generating; }
    virtual std::unique_ptr<CommandStream> generate(bool rapid, int jog) = 0;
};

// A job step called once when it reaches the head of the queue; the commands it returns, if
// any, then run one per tick. A null result ends the job.
class FunctionJob final : public SpoolJob {
public:
    using Body = std::function<std::unique_ptr<CommandStream>()>;
    FunctionJob(std::string name, Body body) : name_(std::move(name)), body_(std::move(body)) {}
    Kind kind() const override { return Kind::Callable; }
    std::optional<std::string> job_name() const override { return name_; }
    std::string repr() const override { return name_; }
    std::unique_ptr<CommandStream> call() const { return body_ ? body_() : nullptr; }

private:
    std::string name_;
    Body body_;
};

// A text the job window lists between its steps (a disabled home step, a remark). The
// interpreter drops it.
class NoteJob final : public SpoolJob {
public:
    explicit NoteJob(std::string text) : text_(std::move(text)) {}
    Kind kind() const override { return Kind::Note; }
    const std::string& text() const { return text_; }
    std::optional<std::string> job_name() const override { return text_; }
    std::string repr() const override { return text_; }

private:
    std::string text_;
};

} // namespace vantrel
