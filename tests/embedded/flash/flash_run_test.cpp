/*
 * Drives makeFlashRun with a toy flashing coroutine in place of a chip protocol, over a fake
 * serial service and a virtual clock, and checks what a consumer of the returned stream sees. A
 * test describes the body's behaviour in a plan, builds a stream from it, listens, and then
 * compares the recorded events with the flags the body left behind. The body runs on a thread
 * other than the listener's, so the two sides share only atomics held by shared pointers. Handlers
 * must be connected before listen(), because listening is what starts the run.
 */
#include "support/fake_serial_device_service.h"
#include "support/flash_run_recorder.h"
#include "support/task_outcome.h"
#include "support/virtual_flash_clock.h"

#include "embedded/flash/flash_failure.h"
#include "embedded/flash/flash_run.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// What a toy protocol does: open the port, one connecting event, then `blocks` writing
// events one block-time apart, failing at block failAt when asked.
struct ToyPlan {
    // With the default byte counts, three blocks report 100, 200 and 300, which ends exactly at
    // the size of the default job's image.
    int blocks = 3;
    std::chrono::milliseconds blockTime = 10ms;
    // Index of the block that throws `failure` instead of reporting; -1 matches no block, so
    // `failure` may then stay null.
    int failAt = -1;
    std::exception_ptr failure;
    // When not empty it needs at least `blocks` entries, because the body indexes it by block
    // number without a check.
    QList<qint64> doneOf; // bytes done per block; 100 × (k + 1) when empty
    // When given, the body waits until it is set (or a cancel arrives): after connecting,
    // or after block holdAfterBlock when that is not -1.
    std::shared_ptr<std::atomic_bool> hold;
    // Takes effect only when `hold` is set: -1 holds before block 0, while 2 holds once the third
    // block has been reported.
    int holdAfterBlock = -1;
};

// What the body did, written while the run is under way and read by the test from its own thread,
// hence the atomics. The body and its signal handler hold shared pointers to it, so it stays valid
// after the fixture has moved on to another one.
struct ToySeen {
    std::atomic<QThread *> bodyThread{nullptr};
    std::atomic_int blocksReported{0};
    std::atomic_bool portOpened{false};
    std::atomic_bool portClosed{false};
};

// The body that makeFlashRun executes. It reports progress only through `run`, and lets exceptions
// escape so that the run can turn them into a failed event.
QCoro::Task<QString> toyFlash(std::shared_ptr<FakeSerialDeviceService> service, ToyPlan plan,
                              std::shared_ptr<ToySeen> seen, FlashRunContext &run)
{
    seen->bodyThread = QThread::currentThread();
    SerialConnectionOptions options;
    options.portName = run.job().portName;
    auto opening = run.openSerial(*service, options);
    std::shared_ptr<SerialConnection> connection = co_await opening;
    // The handler owns a copy of `seen`, since the stream may finish after this coroutine has
    // ended. Connecting before portOpened is set means a test that has seen the port open can rely
    // on portClosed following.
    QObject::connect(connection->input(), &SerialInputStream::finished, [seen] { seen->portClosed = true; });
    seen->portOpened = true;
    auto connecting = run.report(FirmwareFlashStage::connecting, QStringLiteral("连接中"));
    co_await connecting;
    // Polls in steps of virtual time. The cancel check matters because some tests never set
    // `hold`, and without it the loop would have no way out for them.
    while (plan.hold && plan.holdAfterBlock < 0 && !*plan.hold && !run.isCancelRequested()) {
        auto holding = run.clock().sleep(10ms);
        co_await holding;
    }
    for (int k = 0; k < plan.blocks; ++k) {
        // The wait comes before the failure check, so failAt = 1 gives one reported block, a
        // second wait and then the exception.
        auto waiting = run.clock().sleep(plan.blockTime);
        co_await waiting;
        if (k == plan.failAt)
            std::rethrow_exception(plan.failure);
        const qint64 done = plan.doneOf.isEmpty() ? 100 * (k + 1) : plan.doneOf[k];
        auto writing = run.report(FirmwareFlashStage::writing, QStringLiteral("写入"), done);
        co_await writing;
        // Counted only after the report has been awaited, so a block whose report is held up by a
        // pause does not count.
        ++seen->blocksReported;
        while (plan.hold && k == plan.holdAfterBlock && !*plan.hold && !run.isCancelRequested()) {
            auto holding = run.clock().sleep(10ms);
            co_await holding;
        }
    }
    // The returned text becomes the message of the completed event.
    co_return run.job().label + QStringLiteral(" 烧录完成");
}

class FlashRunTest : public ::testing::Test {
protected:
    // The body captures copies of the plan and the shared pointers rather than `this`, because it
    // runs on another thread. It also fixes which ToySeen the run writes to: replacing the
    // fixture's `seen` afterwards affects only later runs.
    std::unique_ptr<FlashProgressStream> makeRun(ToyPlan plan, EmbeddedFlashJob job = defaultJob())
    {
        // The text is what a consumer reads when the body fails with a FlashTimeoutError, in place
        // of that error's own message.
        FlashRunSettings settings{clock, QStringLiteral("设备无响应。"), {}};
        auto fake = service;
        auto observed = seen;
        return makeFlashRun(std::move(job), settings,
                            [fake, plan, observed](FlashRunContext &run) { return toyFlash(fake, plan, observed, run); });
    }

    static EmbeddedFlashJob defaultJob()
    {
        EmbeddedFlashJob job;
        job.portName = QStringLiteral("/dev/ttyUSB0");
        job.label = QStringLiteral("测试固件");
        // The 300 bytes are the `total` that the tests expect in the events.
        job.segments = {{0, QByteArray(300, '\x5a')}};
        return job;
    }

    // Read once the run has told the consumer it ended (the fake's log is the worker's).
    bool portsClosed() const { return fakePortsClosed(*service); }

    std::shared_ptr<VirtualFlashClock> clock = VirtualFlashClock::create();
    std::shared_ptr<FakeSerialDeviceService> service = std::make_shared<FakeSerialDeviceService>();
    std::shared_ptr<ToySeen> seen = std::make_shared<ToySeen>();
};

} // namespace

TEST_F(FlashRunTest, NothingStartsBeforeTheFirstListener)
{
    auto stream = makeRun({});
    QCoreApplication::processEvents();
    // A real sleep between two rounds of event processing gives a wrongly started worker time to
    // show up in the fake's log.
    QThread::msleep(20);
    QCoreApplication::processEvents();
    EXPECT_TRUE(service->events().empty());
    EXPECT_EQ(seen->bodyThread.load(), nullptr);

    // Cancelling a stream nobody listened to completes at once and starts nothing.
    const TaskOutcome cancelled = runTask(stream->cancel());
    EXPECT_TRUE(cancelled.finished);
    // Listening after the cancel must not start the run either.
    stream->listen();
    QCoreApplication::processEvents();
    EXPECT_TRUE(service->events().empty());
}

TEST_F(FlashRunTest, RunsOffTheListenerThreadAndClosesThePortBeforeTheCompletedEvent)
{
    auto stream = makeRun({});
    bool portClosedAtFinalEvent = false;
    // The flags are sampled inside the handler, because looking at them after the run would not
    // show that the port closed before the event was delivered.
    QObject::connect(stream.get(), &FlashProgressStream::progress, [&](const FirmwareFlashProgress &event) {
        if (event.stage == FirmwareFlashStage::completed)
            portClosedAtFinalEvent = seen->portOpened && seen->portClosed;
    });
    const FlashRunRecord record = runFlashToEnd(*stream);

    ASSERT_TRUE(record.finished);
    EXPECT_FALSE(record.deliveredOffThread);
    EXPECT_NE(seen->bodyThread.load(), QThread::currentThread());
    EXPECT_TRUE(portClosedAtFinalEvent);
    // One connecting event, three blocks and the completed event.
    ASSERT_EQ(record.events.size(), 5);
    EXPECT_EQ(record.events[0].stage, FirmwareFlashStage::connecting);
    EXPECT_EQ(record.events[0].done, 0);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed);
    EXPECT_EQ(record.last().message, QStringLiteral("测试固件 烧录完成"));
    EXPECT_EQ(record.last().done, 300);
    for (const FirmwareFlashProgress &event : record.events)
        EXPECT_EQ(event.total, 300);
    EXPECT_EQ(record.terminalCount(), 1);
}

TEST_F(FlashRunTest, AJobWithoutSegmentsCarriesTotalZero)
{
    EmbeddedFlashJob job = defaultJob();
    job.segments.clear();
    // The body still reports 100, 200 and 300 bytes done; the total comes from the job's segments
    // alone, and a total of zero does not stop the run from completing.
    auto stream = makeRun({}, job);
    const FlashRunRecord record = runFlashToEnd(*stream);
    ASSERT_TRUE(record.finished);
    for (const FirmwareFlashProgress &event : record.events)
        EXPECT_EQ(event.total, 0);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::completed);
}

TEST_F(FlashRunTest, EveryFailureBecomesOneFailedEventWithItsMessage)
{
    struct Row {
        const char *name;
        std::exception_ptr failure;
        QString message;
    };
    // Engine and serial errors keep their own text, a timeout is replaced by the text from the
    // settings, another OrvexException gets a prefix, and a foreign exception is reported as
    // unknown without its what().
    const Row rows[] = {
        {"engine", std::make_exception_ptr(EmbeddedFlashException(QStringLiteral("芯片不匹配。"))),
         QStringLiteral("芯片不匹配。")},
        {"serial", std::make_exception_ptr(SerialConnectionException(QStringLiteral("串口连接已经关闭。"))),
         QStringLiteral("串口连接已经关闭。")},
        {"timeout", std::make_exception_ptr(FlashTimeoutError(QStringLiteral("等待 0x08 应答超时"))),
         QStringLiteral("设备无响应。")},
        {"other orvex", std::make_exception_ptr(OrvexException(QStringLiteral("坏了"))),
         QStringLiteral("烧录失败：坏了")},
        {"std", std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("烧录失败：未知错误")},
    };
    for (const Row &row : rows) {
        ToyPlan plan;
        plan.failAt = 1;
        plan.failure = row.failure;
        auto stream = makeRun(plan);
        const FlashRunRecord record = runFlashToEnd(*stream);
        ASSERT_TRUE(record.finished) << row.name;
        EXPECT_EQ(record.terminalCount(), 1) << row.name;
        EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed) << row.name;
        EXPECT_EQ(record.last().message, row.message) << row.name;
        // Block 0 had already reported 100 bytes, yet the failed event goes back to zero.
        EXPECT_EQ(record.last().done, 0) << row.name;
        EXPECT_EQ(record.last().total, 300) << row.name;
        EXPECT_TRUE(portsClosed()) << row.name;
    }
}

TEST_F(FlashRunTest, AFailureToOpenThePortIsTheFailedEvent)
{
    service->failNextOpen(QStringLiteral("串口打开失败：busy"));
    auto stream = makeRun({});
    const FlashRunRecord record = runFlashToEnd(*stream);
    // The exception leaves the body at its first await, before connecting is reported, so the
    // failure is the only event.
    ASSERT_EQ(record.events.size(), 1);
    EXPECT_EQ(record.last().stage, FirmwareFlashStage::failed);
    EXPECT_EQ(record.last().message, QStringLiteral("串口打开失败：busy"));
}

TEST_F(FlashRunTest, BytesDoneNeverDecreaseWhileWriting)
{
    ToyPlan plan;
    plan.blocks = 4;
    plan.doneOf = {100, 50, 200, 150};
    auto stream = makeRun(plan);
    const FlashRunRecord record = runFlashToEnd(*stream);
    QList<qint64> written;
    for (const FirmwareFlashProgress &event : record.events) {
        if (event.stage == FirmwareFlashStage::writing)
            written.append(event.done);
    }
    // A lower count is raised to the highest one so far: 50 after 100 is delivered as 100, and 150
    // after 200 as 200.
    EXPECT_EQ(written, (QList<qint64>{100, 100, 200, 200}));
}

TEST_F(FlashRunTest, CancelDuringWritingClosesThePortAndSendsNothingMore)
{
    ToyPlan plan;
    plan.blocks = 50;
    plan.hold = std::make_shared<std::atomic_bool>(false);
    plan.holdAfterBlock = 2; // the run waits there, as a device step would, until the cancel
    auto stream = makeRun(plan);
    auto record = recordFlashRun(*stream);
    std::shared_ptr<TaskOutcome> cancelled;
    bool portClosedWhenCancelCompleted = false;
    QObject::connect(stream.get(), &FlashProgressStream::progress, [&](const FirmwareFlashProgress &event) {
        // 300 bytes done is the third block, the one the body holds after. The `!cancelled` test
        // keeps the cancel from being started twice.
        if (event.stage == FirmwareFlashStage::writing && event.done == 300 && !cancelled) {
            // The coroutine takes its data as parameters, which are copied into its frame. The
            // lambda object dies when this handler returns, with the cancel possibly still
            // pending, so captures would dangle.
            auto cancelling = [](FlashProgressStream *s, std::shared_ptr<FakeSerialDeviceService> fake,
                                 bool *closed) -> QCoro::Task<> {
                auto waiting = s->cancel();
                co_await waiting;
                *closed = fakePortsClosed(*fake);
            };
            cancelled = startTask(cancelling(stream.get(), service, &portClosedWhenCancelCompleted));
        }
    });
    stream->listen();
    ASSERT_TRUE(spinUntil([&] { return cancelled && cancelled->finished; }));
    // Let anything still queued arrive; none of it may reach the consumer.
    QCoreApplication::processEvents();

    EXPECT_TRUE(portClosedWhenCancelCompleted);
    EXPECT_EQ(record->events.size(), 4); // connecting and three blocks
    EXPECT_EQ(record->terminalCount(), 0);
    // A cancelled run gives the consumer neither a terminal event nor the end signal.
    EXPECT_FALSE(record->finished);
    EXPECT_EQ(seen->blocksReported.load(), 3);
}

TEST_F(FlashRunTest, PauseHoldsTheRunAndCancelWhilePausedStillReleasesThePort)
{
    ToyPlan plan;
    plan.hold = std::make_shared<std::atomic_bool>(false);
    auto stream = makeRun(plan);
    auto record = recordFlashRun(*stream);
    stream->listen();
    // Once the connecting event has arrived the body is in its first hold. Pausing before
    // releasing that hold leaves the pause as the only thing that can stop block 0.
    ASSERT_TRUE(spinUntil([&] { return !record->events.isEmpty(); }));
    stream->pause();
    *plan.hold = true;
    // The body stops at its next event while paused: nothing more is reported.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(seen->blocksReported.load(), 0);
    EXPECT_EQ(record->events.size(), 1);

    const TaskOutcome cancelled = runTask(stream->cancel());
    EXPECT_TRUE(cancelled.finished);
    EXPECT_TRUE(portsClosed());
    EXPECT_EQ(seen->blocksReported.load(), 0);
    EXPECT_EQ(record->terminalCount(), 0);
}

TEST_F(FlashRunTest, ResumeLetsAPausedRunFinish)
{
    auto stream = makeRun({});
    auto record = recordFlashRun(*stream);
    stream->listen();
    // The pause follows listen() with no event processing in between, so it takes hold before the
    // listener has handled any queued event.
    stream->pause();
    QCoreApplication::processEvents();
    stream->resume();
    ASSERT_TRUE(spinUntil([&] { return record->finished; }));
    EXPECT_EQ(record->last().stage, FirmwareFlashStage::completed);
    EXPECT_EQ(record->terminalCount(), 1);
}

TEST_F(FlashRunTest, ADroppedStreamStopsTheRunAndClosesThePort)
{
    ToyPlan plan;
    plan.hold = std::make_shared<std::atomic_bool>(false);
    auto stream = makeRun(plan);
    stream->listen();
    ASSERT_TRUE(spinUntil([&] { return seen->portOpened.load(); }));
    // `hold` is never set, so only the destruction of the stream can bring the body out of its
    // loop.
    stream.reset();
    EXPECT_TRUE(spinUntil([&] { return seen->portClosed.load(); }));
    EXPECT_EQ(seen->blocksReported.load(), 0);
}

TEST_F(FlashRunTest, AConsumerMayDropTheStreamAsItHearsTheEnd)
{
    // On the final event and on the end: the run must not touch the stream afterwards.
    for (const bool onFinalEvent : {true, false}) {
        SCOPED_TRACE(onFinalEvent ? "final event" : "end");
        std::unique_ptr<FlashProgressStream> stream = makeRun({});
        // Connecting and listening go through the raw pointer, as the handlers empty `stream`
        // while the object is still emitting its signal.
        FlashProgressStream *raw = stream.get();
        QObject::connect(raw, &FlashProgressStream::progress, [&](const FirmwareFlashProgress &event) {
            if (onFinalEvent && event.stage == FirmwareFlashStage::completed)
                stream.reset();
        });
        QObject::connect(raw, &FlashProgressStream::finished, [&] { stream.reset(); });
        raw->listen();
        ASSERT_TRUE(spinUntil([&] { return stream == nullptr; }, 10000));
        EXPECT_TRUE(spinUntil([&] { return seen->portClosed.load(); }));
        // The second pass needs fresh flags, since portClosed left true by the first would satisfy
        // its wait at once.
        seen = std::make_shared<ToySeen>();
    }
}

TEST_F(FlashRunTest, LongWaitsRunOnTheVirtualClockWithoutSleeping)
{
    ToyPlan plan;
    plan.blocks = 10;
    plan.blockTime = 60s;
    auto stream = makeRun(plan);
    const FlashRunRecord record = runFlashToEnd(*stream, 20000);
    ASSERT_TRUE(record.finished);
    // Ten blocks of 60 s make 600 s of virtual time; other waits on the same clock may add to it.
    EXPECT_GE(clock->now(), 600s);
}
