/*
 * Tests the do-nothing defaults of Pipe, the fallback from realtime writes to the queue, and that
 * PipeSession pairs each open with exactly one close, including when the scope is left by an
 * exception.
 */
#include "kernel/pipe.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include "kernel/testing/recording_pipe.h"

namespace vantrel {
namespace {

// A pipe that offers only a queue: realtime bytes must still reach it.
class QueueOnlyPipe : public Pipe {
public:
    using Pipe::write;
    void write(std::span<const std::uint8_t> bytes) override {
        queued.append(bytes.begin(), bytes.end());
    }
    std::string queued;
};

TEST(Pipe, BaseDoesNothingAndRealtimeFallsBackToTheQueue) {
    Pipe base;
    base.open();
    base.write("ignored");
    base.realtime_write("ignored");
    base.close();
    EXPECT_EQ(base.length(), 0u);

    QueueOnlyPipe queue_only;
    queue_only.write("PU0,0;");
    // The explicit length keeps the embedded zero byte, showing that the text overload passes
    // every byte through unchanged.
    queue_only.realtime_write(std::string_view("!\0\x80", 3));
    EXPECT_EQ(queue_only.queued, std::string("PU0,0;!\0\x80", 9)) << "bytes pass unchanged";

    testing::RecordingPipe recording;
    // Writing through a Pipe reference goes through the virtual calls, so the recording pipe must
    // route each kind of write into its own buffer.
    Pipe& as_pipe = recording;
    as_pipe.write("IN;");
    as_pipe.realtime_write("\x18");
    EXPECT_EQ(recording.written(), "IN;");
    EXPECT_EQ(recording.realtime_written(), "\x18") << "a pipe with a fast path keeps it apart";
}

TEST(Pipe, SessionClosesAlsoWhenTheScopeThrows) {
    testing::RecordingPipe pipe;
    {
        PipeSession session(pipe);
        EXPECT_EQ(pipe.opened, 1);
        EXPECT_EQ(pipe.closed, 0);
    }
    EXPECT_EQ(pipe.closed, 1);
    // The throw happens after the session was constructed, so its destructor must still run close
    // during unwinding.
    EXPECT_THROW(
        {
            PipeSession session(pipe);
            throw std::runtime_error("port vanished");
        },
        std::runtime_error);
    EXPECT_EQ(pipe.opened, 2);
    EXPECT_EQ(pipe.closed, 2);
}

} // namespace
} // namespace vantrel
