/*
 * Exercises the hub's behaviour end to end. It covers buffered replay to late watchers and the
 * first open fixing a channel's buffer and identity. It also covers greetings at open and on
 * adding, and duplicate and removed watchers. It ends with calls made from inside a watcher,
 * expired guards, and a channel that outlives its hub.
 */
#include "kernel/channels.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The numbers of the inclusive range as decimal texts, the form these tests write into channels.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> lines;
    for (int i = from; i <= to; ++i)
        lines.push_back(std::to_string(i));
    return lines;
}

TEST(Channels, BufferReplaysItsLastLinesToALateWatcher) {
    struct Row {
        const char* name;
        int written;
        std::vector<std::string> replay;
    };
    // With a buffer of 20, ten writes all stay, while twenty-five writes leave only the last
    // twenty, 6 to 25.
    const Row rows[] = {
        {"ten of twenty", 10, numbered(1, 10)},
        {"last twenty of twenty five", 25, numbered(6, 25)},
    };
    for (const auto& row : rows) {
        ChannelHub hub;
        auto usb = hub.channel_open("usb", 20);
        for (int i = 1; i <= row.written; ++i)
            (*usb)(std::to_string(i));
        CaptureWatcher late;
        hub.add_watcher("usb", late.watcher());
        EXPECT_EQ(late.lines(), row.replay) << row.name;
    }
}

TEST(Channels, FirstOpenFixesTheBufferAndTheIdentity) {
    ChannelHub hub;
    auto first = hub.channel_open("send", 2);
    auto second = hub.channel_open("send", 50);
    EXPECT_EQ(first, second);
    for (int i = 1; i <= 5; ++i)
        (*first)(std::to_string(i));
    CaptureWatcher late;
    hub.add_watcher("send", late.watcher());
    // The first open's buffer of 2 holds, so of five writes only 4 and 5 remain.
    EXPECT_EQ(late.lines(), numbered(4, 5));
}

TEST(Channels, GreetingReachesWatchersAtOpenAndEachLaterWatcherOnce) {
    ChannelHub hub;
    CaptureWatcher early, late;
    hub.add_greet("console", "Welcome");
    hub.add_watcher("console", early.watcher());
    EXPECT_EQ(early.lines(), std::vector<std::string>{"Welcome"}); // added with the greeting
    early.clear();
    // Opening sends the stored greeting through the new channel, so the early watcher receives it
    // a second time.
    auto console = hub.channel_open("console");
    EXPECT_EQ(early.lines(), std::vector<std::string>{"Welcome"});
    (*console)("line");
    hub.add_watcher("console", late.watcher());
    EXPECT_EQ(late.lines(), std::vector<std::string>{"Welcome"}); // no buffer: greeting only
    EXPECT_EQ(early.lines(), (std::vector<std::string>{"Welcome", "line"}));
}

TEST(Channels, DuplicateWatcherIsIgnoredAndRemovalGoesByKey) {
    ChannelHub hub;
    CaptureWatcher capture;
    hub.add_watcher("recv", capture.watcher());
    // The same owner and default tag give the same key, so this second add is ignored and a is
    // captured once.
    hub.add_watcher("recv", capture.watcher());
    auto recv = hub.channel_open("recv");
    (*recv)("a");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"a"});
    hub.remove_watcher("recv", WatcherKey{&capture, "capture"});
    // Removing a key that was never added changes nothing.
    hub.remove_watcher("recv", WatcherKey{&capture, "never added"});
    (*recv)("b");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"a"});
}

TEST(Channels, WatchersRunInOrderOutsideLocksAndExpiredGuardsAreSkipped) {
    ChannelHub hub;
    auto channel = hub.channel_open("pipe");
    std::vector<std::string> seen;
    auto owner = std::make_shared<int>(0);
    // The first watcher adds a watcher and writes another channel: a lock held around the
    // call would deadlock here.
    hub.add_watcher("pipe", Watcher{{nullptr, "first"},
                                    [&](std::string_view m) {
                                        seen.push_back("first " + std::string(m));
                                        hub.add_watcher("pipe", Watcher{{nullptr, "added"},
                                                                        [](std::string_view) {},
                                                                        std::nullopt});
                                        (*hub.channel_open("echo"))(m);
                                    },
                                    std::nullopt});
    hub.add_watcher(
        "pipe", Watcher{{nullptr, "guarded"},
                        [&](std::string_view m) { seen.push_back("guarded " + std::string(m)); },
                        std::weak_ptr<const void>(owner)});
    (*channel)("x");
    // With the owner gone, the guarded watcher's weak pointer expires and it is skipped for y.
    owner.reset();
    (*channel)("y");
    // The watcher added during x does nothing visible. During y, the first watcher's second add of
    // that key is ignored as a duplicate.
    EXPECT_EQ(seen, (std::vector<std::string>{"first x", "guarded x", "first y"}));
}

TEST(Channels, WriterKeepingAChannelAfterItsHubIsGoneReachesNobody) {
    ChannelPtr kept;
    CaptureWatcher capture;
    {
        ChannelHub hub;
        kept = hub.channel_open("load");
        // The hub's destructor empties this channel's watchers before the write below.
        hub.add_watcher("load", capture.watcher());
    }
    (*kept)("late");
    EXPECT_TRUE(capture.lines().empty());
}

} // namespace
} // namespace vantrel
