/*
 * Tests the Spooler module on a fresh Device for each test: the fixture registers "Spooler", opens
 * it as SPOOLER_INSTANCE and captures every SPOOLER_QUEUE_SIGNAL on that device. Most tests check
 * two things side by side: what is queued, read through snapshot, peek and pop, and the exact run
 * of lengths each call signalled. The last tests run several threads against one spooler. They
 * check that no job is lost, that a take releases a producer in wait_for_room, and that racing
 * job_if_idle calls admit one job.
 */
#include "kernel/device.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/testing/signal_capture.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

class SpoolerTest : public ::testing::Test {
protected:
    SpoolerTest() {
        // The name registered here is the one the open below asks for, so registration has to come
        // first.
        device.register_module("Spooler", class_entry<Spooler>("Spooler"));
        // dynamic_pointer_cast gives null when the opened object is not a Spooler; the first test
        // asserts that it is not null.
        spooler = std::dynamic_pointer_cast<Spooler>(
            device.open("module", "Spooler", {}, OpenOptions{SPOOLER_INSTANCE, {}}));
    }

    // The lengths signalled so far.
    std::vector<std::int64_t> lengths() const {
        std::vector<std::int64_t> out;
        // Each captured signal is a list of values; the queue signal is expected to carry exactly
        // one, the length after the change.
        for (const auto& values : signals.of(SPOOLER_QUEUE_SIGNAL)) {
            EXPECT_EQ(values.size(), 1u);
            out.push_back(values.at(0).as_int());
        }
        return out;
    }

    // Gets the Command of a job that must be a CommandJob, which is what job(...) builds from a
    // code or a Command.
    static const Command& command_of(const SpoolJobPtr& job) {
        auto* single = dynamic_cast<const CommandJob*>(job.get());
        EXPECT_NE(single, nullptr);
        return single->command();
    }

    Device device;
    testing::SignalCapture signals{device};
    std::shared_ptr<Spooler> spooler;
};

TEST_F(SpoolerTest, IsTheDevicesSpoolerAndShowsItsText) {
    ASSERT_NE(spooler, nullptr);
    EXPECT_EQ(spooler_of(device), spooler);
    EXPECT_EQ(spooler->repr(), "Spooler()");
}

TEST_F(SpoolerTest, JobFormsQueueNumbersAndTuples) {
    // A bare code, a built Command and a code with arguments; the last two must give the same
    // non-bare command with args {1, 2}.
    spooler->job(COMMAND_HOME);
    spooler->job(Command(COMMAND_MOVE, {1, 2}));
    spooler->job(COMMAND_MOVE, 1, 2);
    auto step = std::make_shared<NoteJob>("a note");
    spooler->job(step);

    auto queued = spooler->snapshot();
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(command_of(queued[0]).code, COMMAND_HOME);
    EXPECT_TRUE(command_of(queued[0]).bare) << "a number alone stays a number";
    for (int i : {1, 2}) {
        EXPECT_EQ(command_of(queued[i]).code, COMMAND_MOVE);
        EXPECT_FALSE(command_of(queued[i]).bare);
        EXPECT_EQ(command_of(queued[i]).args, (std::vector<Value>{1, 2}));
    }
    EXPECT_EQ(queued[3], step) << "an object is queued as it is";
    // Each job call signals once with the length after it, so four calls give 1, 2, 3, 4.
    EXPECT_EQ(lengths(), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST_F(SpoolerTest, JobsAppendInOrderWithOneSignal) {
    auto a = std::make_shared<NoteJob>("a");
    auto b = std::make_shared<NoteJob>("b");
    // The whole list is appended under one signal, so the only length seen is 2, not 1 then 2.
    spooler->jobs({a, b});
    EXPECT_EQ(spooler->snapshot(), (std::vector<SpoolJobPtr>{a, b}));
    EXPECT_EQ(lengths(), (std::vector<std::int64_t>{2}));
}

TEST_F(SpoolerTest, PopTakesTheHeadAndAnEmptyPopSignalsNothing) {
    // Pop and peek on an empty queue give null and signal nothing.
    EXPECT_EQ(spooler->pop(), nullptr);
    EXPECT_EQ(spooler->peek(), nullptr);
    EXPECT_TRUE(lengths().empty());

    spooler->job(COMMAND_HOME);
    spooler->job(COMMAND_BEEP);
    EXPECT_EQ(command_of(spooler->peek()).code, COMMAND_HOME);
    EXPECT_EQ(spooler->size(), 2u) << "peek leaves the job queued";
    EXPECT_EQ(command_of(spooler->try_pop()).code, COMMAND_HOME);
    EXPECT_EQ(command_of(spooler->pop()).code, COMMAND_BEEP);
    EXPECT_EQ(spooler->pop(), nullptr);
    // Peek signals nothing; the two jobs give 1 and 2, try_pop gives 1, pop gives 0, and the last
    // null pop adds nothing.
    EXPECT_EQ(lengths(), (std::vector<std::int64_t>{1, 2, 1, 0}));
}

TEST_F(SpoolerTest, JobIfIdleQueuesOnlyOnAnEmptyQueue) {
    EXPECT_TRUE(spooler->job_if_idle(Command(COMMAND_JOG, {10, 0})));
    // One job is already queued, so this call and the next are refused whatever kind of job they
    // carry.
    EXPECT_FALSE(spooler->job_if_idle(Command(COMMAND_JOG, {20, 0})));
    EXPECT_FALSE(spooler->job_if_idle(std::make_shared<NoteJob>("later")));
    ASSERT_EQ(spooler->size(), 1u);
    EXPECT_EQ(command_of(spooler->peek()).args, (std::vector<Value>{10, 0}));
    EXPECT_EQ(lengths(), (std::vector<std::int64_t>{1})) << "a refused job signals nothing";
}

TEST_F(SpoolerTest, ClearQueueSignalsZero) {
    // Clearing an already empty queue still signals 0, so the run is 0, 1, 0.
    spooler->clear_queue();
    spooler->job(COMMAND_HOME);
    spooler->clear_queue();
    EXPECT_TRUE(spooler->empty());
    EXPECT_EQ(lengths(), (std::vector<std::int64_t>{0, 1, 0}));
}

TEST_F(SpoolerTest, RemoveTakesThatVeryJobNotAnEqualOne) {
    // Two distinct jobs with equal commands: remove has to match by pointer, not by value.
    auto first = std::make_shared<CommandJob>(Command(COMMAND_MOVE, {0, 0}));
    auto twin = std::make_shared<CommandJob>(Command(COMMAND_MOVE, {0, 0}));
    spooler->jobs({first, twin});

    spooler->remove(twin);
    EXPECT_EQ(spooler->snapshot(), (std::vector<SpoolJobPtr>{first}))
        << "the entry picked in the window goes, even when an earlier one looks the same";

    auto taken = spooler->pop();
    spooler->remove(taken);
    spooler->remove(twin);
    EXPECT_TRUE(spooler->empty());
    // jobs gives 2, remove gives 1 and pop gives 0; each later remove of a job no longer queued
    // signals 0 again.
    EXPECT_EQ(lengths(), (std::vector<std::int64_t>{2, 1, 0, 0, 0}))
        << "removing a job no longer queued changes nothing and still signals";
}

TEST_F(SpoolerTest, NullJobsAreNotQueued) {
    spooler->job(SpoolJobPtr{});
    // Of these calls only the note in the middle is queued, so the size is 1.
    spooler->jobs({nullptr, std::make_shared<NoteJob>("kept"), nullptr});
    EXPECT_FALSE(spooler->job_if_idle(SpoolJobPtr{}));
    EXPECT_EQ(spooler->size(), 1u);
}

TEST_F(SpoolerTest, ConcurrentProducersAndOneTakerLoseNothing) {
    constexpr int producers = 4;
    constexpr int per_producer = 500;
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    std::thread taker([&] {
        // Stops only when done is set and the queue is empty; done is set after every producer has
        // joined, so once it reads true every job has been pushed, and an empty queue then means
        // all were taken.
        while (!done || !spooler->empty())
            if (spooler->try_pop())
                ++taken;
    });
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < per_producer; ++i) {
                // Odd i go through job and even i through a one-job list, so both paths run at
                // once: 4 × 500 = 2000 jobs in all.
                if (i % 2)
                    spooler->job(COMMAND_MOVE, i, p);
                else
                    spooler->jobs({std::make_shared<NoteJob>("x")});
            }
        });
    for (auto& t : threads)
        t.join();
    done = true;
    taker.join();

    EXPECT_EQ(taken, producers * per_producer);
    ASSERT_FALSE(lengths().empty());
    EXPECT_EQ(lengths().back(), 0) << "the last signal carries the queue's final length";
}

// A producer waiting for room is let go by the take that makes it, and a full queue that
// nobody takes from keeps it waiting until its time is up.
TEST_F(SpoolerTest, WaitForRoomEndsWithTheTakeThatMakesIt) {
    for (int i = 0; i < 3; ++i)
        spooler->job(COMMAND_HOME);
    // With 3 queued, the limit 4 has room at once, but 3 is not below 3, so the 20 ms wait runs
    // out.
    EXPECT_TRUE(spooler->wait_for_room(4, std::chrono::milliseconds(0)));
    EXPECT_FALSE(spooler->wait_for_room(3, std::chrono::milliseconds(20)));
    std::atomic<bool> room{false};
    std::thread producer([&] { room = spooler->wait_for_room(3, std::chrono::seconds(30)); });
    // This take drops the length to 2, below 3. If the producer is not yet waiting it finds room
    // at once; otherwise the take must wake it well before 30 s.
    ASSERT_NE(spooler->try_pop(), nullptr);
    producer.join();
    EXPECT_TRUE(room);
}

TEST_F(SpoolerTest, JobIfIdleRacersQueueExactlyOne) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads offer the same jog to an empty queue; only one may see it empty and
            // queue, so the check and the append must be one step.
            if (spooler->job_if_idle(Command(COMMAND_JOG, {1, 1})))
                ++accepted;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(spooler->size(), 1u);
}

} // namespace
} // namespace vantrel
