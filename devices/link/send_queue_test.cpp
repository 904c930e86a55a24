/*
 * Tests SendQueue through its public calls only. They cover realtime bytes being staged and sent
 * ahead of queued ones, an abort that leaves a chunk taken before it powerless over newer bytes,
 * and a marker acted on once per chunk.
 */
#include "devices/link/send_queue.h"

#include <gtest/gtest.h>
#include <string>

namespace vantrel::link {
namespace {

TEST(SendQueue, RealtimeBytesGoOutBeforeQueuedOnesInTheOrderWritten) {
    SendQueue queue;
    queue.append("PU0,0;\n");
    queue.preempt("A");
    queue.preempt("B");
    EXPECT_EQ(queue.snapshot(), "ABPU0,0;\n");
    EXPECT_TRUE(queue.stage());
    auto first = queue.next_chunk();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->id.realtime);
    EXPECT_EQ(first->plan.wire, "AB");
    queue.consume(first->id, first->plan.consumed);
    auto second = queue.next_chunk();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->id.realtime);
    EXPECT_EQ(queue.snapshot(), "PU0,0;\n");
}

TEST(SendQueue, AChunkTakenBeforeAnAbortDoesNotCutIntoNewerBytes) {
    SendQueue queue;
    queue.append("old bytes");
    queue.stage();
    const auto held = queue.next_chunk();
    ASSERT_TRUE(held);
    // The 9 is the length of "old bytes", which stage() had already moved into the send buffer.
    EXPECT_EQ(queue.abort(), 9u);
    queue.append("new");
    queue.stage();
    // The held chunk's id carries the generation from before the abort, so this consume leaves
    // "new" whole.
    queue.consume(held->id, held->plan.consumed);
    EXPECT_EQ(queue.snapshot(), "new");
}

TEST(SendQueue, AMarkerIsSeenOnceUntilTheChunkIsConsumed) {
    SendQueue queue;
    queue.append("!\n");
    queue.stage();
    const auto chunk = queue.next_chunk();
    ASSERT_TRUE(chunk);
    EXPECT_TRUE(queue.first_sighting(chunk->id));
    // Taking the same chunk again yields an equal id, so it counts as already seen; once it is
    // consumed, the next chunk is a first sighting again.
    EXPECT_FALSE(queue.first_sighting(queue.next_chunk()->id));
    queue.consume(chunk->id, chunk->plan.consumed);
    queue.append("!\n");
    queue.stage();
    EXPECT_TRUE(queue.first_sighting(queue.next_chunk()->id));
}

} // namespace
} // namespace vantrel::link
