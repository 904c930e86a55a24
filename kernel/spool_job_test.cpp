/*
 * Checks the command streams and job kinds the spooler holds: a coroutine stream passes its
 * commands through and then its failure, a list stream ends and stays ended, and each job kind
 * reports its kind, its texts and, for a job step, its result only when called.
 */
#include "kernel/spool_job.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vantrel {
namespace {

// g++ 12 cannot keep a braced list alive across a suspension point, so the values are built
// before the co_yield.
Generator<Command> two_then_fail() {
    co_yield Command(COMMAND_MODE_PROGRAM);
    Command cut(COMMAND_CUT, {10, 20});
    co_yield cut;
    // Thrown after two commands; next() must rethrow it to the caller, and the stream counts as
    // ended afterwards.
    throw std::runtime_error("path ended early");
}

TEST(CommandStream, CoroutineStreamPassesCommandsAndItsFailureThrough) {
    auto stream = make_stream(two_then_fail());
    auto first = stream->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, COMMAND_MODE_PROGRAM);
    // A command built from a number alone is bare; one built with values is not.
    EXPECT_TRUE(first->bare);
    auto second = stream->next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, COMMAND_CUT);
    EXPECT_FALSE(second->bare);
    EXPECT_EQ(second->args, (std::vector<Value>{10, 20}));
    EXPECT_THROW(stream->next(), std::runtime_error);
    EXPECT_EQ(stream->next(), std::nullopt) << "a failed stream stays ended";
}

TEST(CommandStream, ListStreamEndsAndStaysEnded) {
    auto stream = make_stream(std::vector<Command>{Command(COMMAND_HOME)});
    EXPECT_EQ(stream->next()->code, COMMAND_HOME);
    EXPECT_EQ(stream->next(), std::nullopt);
    EXPECT_EQ(stream->next(), std::nullopt);
    EXPECT_EQ(make_stream(std::vector<Command>{})->next(), std::nullopt);
}

TEST(SpoolJob, KindsAndTheTextsTheSpoolerWindowShows) {
    CommandJob bare{Command(COMMAND_HOME)};
    CommandJob tuple(Command(COMMAND_MOVE, {1, 2}));
    int calls = 0;
    FunctionJob step("home", [&calls] {
        ++calls;
        return make_stream(std::vector<Command>{Command(COMMAND_HOME)});
    });
    // An empty body makes call() give null, which ends the job.
    FunctionJob empty("nothing", {});
    NoteJob note("Home Before: Disabled");

    EXPECT_EQ(bare.kind(), SpoolJob::Kind::Command);
    EXPECT_EQ(step.kind(), SpoolJob::Kind::Callable);
    EXPECT_EQ(note.kind(), SpoolJob::Kind::Note);
    EXPECT_EQ(bare.repr(), "COMMAND_HOME");
    EXPECT_EQ(tuple.repr(), "COMMAND_MOVE(1, 2)");
    EXPECT_EQ(step.job_name(), "home");
    EXPECT_EQ(note.job_name(), "Home Before: Disabled");
    // A command job has no name or settings, so these stay absent.
    EXPECT_EQ(bare.job_name(), std::nullopt);
    EXPECT_EQ(bare.speed(), std::nullopt);

    // Building the job must not run its body.
    EXPECT_EQ(calls, 0) << "a job step runs only when called";
    auto commands = step.call();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(commands);
    EXPECT_EQ(commands->next()->code, COMMAND_HOME);
    EXPECT_EQ(empty.call(), nullptr);
}

} // namespace
} // namespace vantrel
