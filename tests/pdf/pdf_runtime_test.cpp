#include "pdf/pdf_runtime.h"

#include "support/task_outcome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString kTimeoutMessage = QStringLiteral("PDF 组件初始化超时，请重新打开 OrvexDeck 后重试。");

// An engine start that holds at a gate until the test opens it, then succeeds or fails.
struct FakeEngine {
    int started = 0;
    int finished = 0;
    bool failNext = false;
    TestGate gate;

    OrvexPdfRuntime::Initializer initializer()
    {
        return [this] { return run(this); };
    }

    void release() { gate.open(); }

private:
    static QCoro::Task<> run(FakeEngine *engine)
    {
        ++engine->started;
        const bool fail = engine->failNext;
        co_await engine->gate.wait();
        ++engine->finished;
        if (fail)
            throw PdfRuntimeException(QStringLiteral("引擎未能启动。"));
    }
};

class PdfRuntimeStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OrvexPdfRuntime::resetForTesting();
        OrvexPdfRuntime::setInitializerForTesting(engine_.initializer());
    }
    void TearDown() override
    {
        // Let any start still held by the gate finish before the engine goes away.
        engine_.release();
        OrvexPdfRuntime::resetForTesting();
    }

    FakeEngine engine_;
};

TEST_F(PdfRuntimeStartTest, CallersDuringOnePendingStartShareIt)
{
    auto first = startTask(ensureOrvexPdfRuntimeInitialized());
    auto second = startTask(ensureOrvexPdfRuntimeInitialized());
    EXPECT_FALSE(first->finished);
    EXPECT_FALSE(second->finished);

    engine_.release();
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));

    EXPECT_FALSE(first->failed);
    EXPECT_FALSE(second->failed);
    EXPECT_EQ(engine_.started, 1);
}

TEST_F(PdfRuntimeStartTest, SuccessfulStartIsKeptForLaterCallers)
{
    engine_.release();
    EXPECT_FALSE(runTask(ensureOrvexPdfRuntimeInitialized()).failed);
    EXPECT_FALSE(runTask(ensureOrvexPdfRuntimeInitialized()).failed);
    EXPECT_EQ(engine_.started, 1);
}

TEST_F(PdfRuntimeStartTest, TimeoutFailsEveryWaiterAndTheNextCallStartsAgain)
{
    OrvexPdfRuntime::setStartLimitForTesting(50ms);

    auto first = startTask(ensureOrvexPdfRuntimeInitialized());
    auto second = startTask(ensureOrvexPdfRuntimeInitialized());
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));

    EXPECT_TRUE(first->failed);
    EXPECT_EQ(first->message, kTimeoutMessage);
    EXPECT_TRUE(second->failed);
    EXPECT_EQ(second->message, kTimeoutMessage);
    EXPECT_EQ(engine_.started, 1);
    EXPECT_EQ(engine_.finished, 0); // the engine's own start is still running

    OrvexPdfRuntime::setStartLimitForTesting(OrvexPdfRuntime::kStartLimit);
    auto third = startTask(ensureOrvexPdfRuntimeInitialized());
    EXPECT_EQ(engine_.started, 2);

    // The abandoned first start finishes too; only the new one decides the outcome.
    engine_.release();
    ASSERT_TRUE(spinUntil([&] { return third->finished; }));
    EXPECT_FALSE(third->failed);
    EXPECT_EQ(engine_.finished, 2);
}

TEST_F(PdfRuntimeStartTest, EngineFailureReachesEveryWaiterAndIsNotRemembered)
{
    engine_.failNext = true;
    auto first = startTask(ensureOrvexPdfRuntimeInitialized());
    auto second = startTask(ensureOrvexPdfRuntimeInitialized());
    engine_.release();
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished; }));

    EXPECT_EQ(first->message, QStringLiteral("引擎未能启动。"));
    EXPECT_EQ(second->message, QStringLiteral("引擎未能启动。"));

    engine_.failNext = false;
    EXPECT_FALSE(runTask(ensureOrvexPdfRuntimeInitialized()).failed);
    EXPECT_EQ(engine_.started, 2);
}

// A waiter that reacts to the failure by calling again must not have its fresh start
// forgotten by the other waiter of the failed one.
TEST_F(PdfRuntimeStartTest, RetryFromAFailedWaiterSurvivesTheOtherWaiters)
{
    engine_.failNext = true;
    std::shared_ptr<TaskOutcome> retry;
    auto retrying = [&]() -> QCoro::Task<> {
        try {
            co_await ensureOrvexPdfRuntimeInitialized();
        } catch (const PdfRuntimeException &) {
        }
        engine_.failNext = false;
        retry = startTask(ensureOrvexPdfRuntimeInitialized());
    };
    auto first = startTask(retrying());
    auto second = startTask(ensureOrvexPdfRuntimeInitialized());
    engine_.release();
    ASSERT_TRUE(spinUntil([&] { return first->finished && second->finished && retry && retry->finished; }));

    EXPECT_TRUE(second->failed);
    EXPECT_FALSE(retry->failed);
    // The retry's start is remembered: one more caller joins it instead of starting a third.
    EXPECT_FALSE(runTask(ensureOrvexPdfRuntimeInitialized()).failed);
    EXPECT_EQ(engine_.started, 2);
}

TEST(PdfRuntimeEngine, QtPdfStartsForReal)
{
    OrvexPdfRuntime::resetForTesting();
    const TaskOutcome outcome = runTask(ensureOrvexPdfRuntimeInitialized());
    EXPECT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.failed) << outcome.message.toStdString();
    OrvexPdfRuntime::resetForTesting();
}

} // namespace
