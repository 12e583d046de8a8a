#include "common/save_chain.h"

#include "support/task_outcome.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Jobs write "start n" and "end n" to a shared log; running counts overlapping jobs.
struct Recorder {
    QStringList log;
    int running = 0;
    int mostAtOnce = 0;

    SaveChain::Job job(int n, TestGate *gate, bool throws = false)
    {
        return [this, n, gate, throws]() -> QCoro::Task<> { return run(this, n, gate, throws); };
    }

    static QCoro::Task<> run(Recorder *self, int n, TestGate *gate, bool throws)
    {
        self->log << QStringLiteral("start %1").arg(n);
        self->mostAtOnce = std::max(self->mostAtOnce, ++self->running);
        if (gate)
            co_await gate->wait();
        --self->running;
        self->log << QStringLiteral("end %1").arg(n);
        if (throws)
            throw std::runtime_error("write failed");
    }
};

TEST(SaveChainTest, SuspendingJobsRunOneAtATimeInOrder)
{
    SaveChain chain;
    Recorder recorder;
    TestGate gates[4];
    std::shared_ptr<TaskOutcome> done[4];
    for (int n = 0; n < 4; ++n)
        done[n] = startTask(chain.enqueue(recorder.job(n, &gates[n])));

    EXPECT_EQ(recorder.log, QStringList{"start 0"});
    // Opening later gates first must not let their jobs jump the queue.
    gates[3].open();
    gates[2].open();
    EXPECT_EQ(recorder.log, QStringList{"start 0"});
    gates[0].open();
    ASSERT_TRUE(spinUntil([&] { return done[0]->finished; }));
    EXPECT_FALSE(done[1]->finished);
    gates[1].open();
    ASSERT_TRUE(spinUntil([&] { return done[3]->finished; }));

    EXPECT_EQ(recorder.log, (QStringList{"start 0", "end 0", "start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    EXPECT_EQ(recorder.mostAtOnce, 1);
    EXPECT_TRUE(chain.idle());
}

TEST(SaveChainTest, ThrowingJobDoesNotStallLaterOnes)
{
    SaveChain chain;
    Recorder recorder;
    TestGate gate;
    auto suspendedFailure = startTask(chain.enqueue(recorder.job(0, &gate, /*throws=*/true)));
    auto immediateFailure = startTask(chain.enqueue(recorder.job(1, nullptr, /*throws=*/true)));
    auto emptyJob = startTask(chain.enqueue(SaveChain::Job()));
    auto later = startTask(chain.enqueue(recorder.job(3, nullptr)));

    gate.open();
    ASSERT_TRUE(spinUntil([&] { return later->finished; }));

    EXPECT_EQ(recorder.log, (QStringList{"start 0", "end 0", "start 1", "end 1", "start 3", "end 3"}));
    for (const auto &outcome : {suspendedFailure, immediateFailure, emptyJob, later}) {
        EXPECT_TRUE(outcome->finished);
        EXPECT_FALSE(outcome->failed);
    }
}

TEST(SaveChainTest, DrainWaitsForEveryQueuedJob)
{
    SaveChain chain;
    EXPECT_TRUE(runTask(chain.drain()).finished); // nothing queued: done at once

    Recorder recorder;
    TestGate gates[3];
    for (int n = 0; n < 3; ++n)
        chain.enqueue(recorder.job(n, &gates[n]));
    auto drained = startTask(chain.drain());

    gates[0].open();
    gates[1].open();
    ASSERT_TRUE(spinUntil([&] { return recorder.log.size() == 5; }));
    EXPECT_FALSE(drained->finished);
    EXPECT_FALSE(chain.idle());

    gates[2].open();
    ASSERT_TRUE(spinUntil([&] { return drained->finished; }));
    EXPECT_EQ(recorder.log.last(), QStringLiteral("end 2"));
    EXPECT_TRUE(chain.idle());
}

TEST(SaveChainTest, ManyImmediateJobsAllRunInOrder)
{
    SaveChain chain;
    Recorder recorder;
    TestGate first;
    chain.enqueue(recorder.job(0, &first));
    for (int n = 1; n <= 2000; ++n)
        chain.enqueue(recorder.job(n, nullptr));
    auto drained = startTask(chain.drain());

    // Releasing the head lets the whole backlog of jobs that finish without
    // suspending run in one go.
    first.open();
    ASSERT_TRUE(spinUntil([&] { return drained->finished; }));
    ASSERT_EQ(recorder.log.size(), 2 * 2001);
    EXPECT_EQ(recorder.log.last(), QStringLiteral("end 2000"));
    EXPECT_EQ(recorder.mostAtOnce, 1);
}

} // namespace
