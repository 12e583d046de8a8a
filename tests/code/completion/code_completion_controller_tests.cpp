/*
 * Checks how the completion controller delays, sends, cancels and drops requests, using a provider
 * whose answers are held until the test lets them go. schedule() starts a pause; when it runs out
 * the controller calls the provider, whose coroutine records the call and waits. The test then
 * spins the event loop until the call shows up, releases it with answer() and looks at the status,
 * the preview and the number of change signals. Timing matters throughout, so a wait is chosen to
 * be clearly shorter or longer than the controller's pause.
 */
#include "code/completion/code_completion_controller.h"
#include "support/await_task.h"

#include <QElapsedTimer>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A provider whose answers the test releases by hand.
class ScriptedProvider : public CodeCompletionProvider {
public:
    // Shared between the list and the waiting coroutine, so the test can fill in the result while
    // complete() is still suspended on it.
    struct Call {
        CodeCompletionRequest request;
        std::shared_ptr<CancelSignal> cancel;
        std::optional<CodeCompletionSuggestion> answer;
        bool fail = false;
        bool released = false;
    };

    // Polls the released flag about once a millisecond, giving the event loop control in between.
    // The cancel signal is recorded but not obeyed, so a cancelled call can still deliver a late
    // answer, which the controller then has to discard.
    QCoro::Task<std::optional<CodeCompletionSuggestion>>
    complete(CodeCompletionRequest request, std::shared_ptr<CancelSignal> cancel) override
    {
        auto call = std::make_shared<Call>();
        call->request = std::move(request);
        call->cancel = std::move(cancel);
        calls.append(call);
        while (!call->released) {
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(1);
            co_await qCoro(&pause).waitForTimeout();
        }
        if (call->fail)
            throw std::runtime_error("model failed");
        co_return call->answer;
    }
    void dispose() override {}

    // The index is the order of arrival and is not checked, so wait for calls to reach the needed
    // size before calling this.
    void answer(int index, std::optional<CodeCompletionSuggestion> suggestion, bool fail = false)
    {
        calls[index]->answer = std::move(suggestion);
        calls[index]->fail = fail;
        calls[index]->released = true;
    }

    QList<std::shared_ptr<Call>> calls;
};

CodeCompletionRequest controllerRequestAt(const QString &text, int cursor = -1)
{
    // A negative cursor stands for the end of the text.
    return {"/p/a.py", "Python", text, cursor < 0 ? int(text.size()) : cursor, {}};
}

class CodeCompletionControllerTest : public ::testing::Test {
protected:
    ScriptedProvider provider;
    // Declared after the provider it points to, so it is destroyed before it.
    CodeCompletionController controller{&provider, 60ms};
    int notifications = 0;

    void SetUp() override
    {
        QObject::connect(&controller, &CodeCompletionController::changed, [this] { ++notifications; });
    }
};

TEST_F(CodeCompletionControllerTest, OnlyTheLastOfQuickSchedulesIsSentAfterThePause)
{
    // A pause long against the gaps, so that a loaded machine cannot end it early.
    CodeCompletionController controller{&provider, 400ms};
    QElapsedTimer clock;
    clock.start();
    controller.schedule(controllerRequestAt("obj."));
    // A condition that stays false turns spinUntil into a plain wait that keeps the event loop
    // running.
    spinUntil([] { return false; }, 20);
    controller.schedule(controllerRequestAt("obj.a"));
    spinUntil([] { return false; }, 20);
    // Restarted just before the last schedule, so the measured time covers the full pause and
    // would fall short of 400 if an earlier schedule had set the timer.
    clock.restart();
    controller.schedule(controllerRequestAt("obj.ab"));
    EXPECT_TRUE(controller.pending());
    // During the pause a request is pending but the status is still idle; it turns to loading once
    // the provider has been called.
    EXPECT_EQ(controller.status(), CodeCompletionStatus::idle);
    ASSERT_TRUE(spinUntil([&] { return provider.calls.size() == 1; }, 2000));
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(provider.calls[0]->request.text, "obj.ab");
    EXPECT_EQ(controller.status(), CodeCompletionStatus::loading);

    provider.answer(0, CodeCompletionSuggestion{"cd", 0, 0});
    ASSERT_TRUE(spinUntil([&] { return controller.status() == CodeCompletionStatus::ready; }));
    EXPECT_FALSE(controller.pending());
    // A preview holds for exactly the path, text and cursor it was asked for; changing one of the
    // three hides it.
    EXPECT_TRUE(controller.previewFor("/p/a.py", "obj.ab", 6));
    EXPECT_FALSE(controller.previewFor("/p/a.py", "obj.ab", 5));
    EXPECT_FALSE(controller.previewFor("/p/a.py", "obj.ac", 6));
    EXPECT_FALSE(controller.previewFor("/p/b.py", "obj.ab", 6));
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(provider.calls.size(), 1);
}

TEST_F(CodeCompletionControllerTest, ANewScheduleCancelsTheRequestInFlightAndDropsItsAnswer)
{
    controller.schedule(controllerRequestAt("obj."));
    ASSERT_TRUE(spinUntil([&] { return provider.calls.size() == 1; }));
    controller.schedule(controllerRequestAt("obj.x."));
    // The old request is cancelled by schedule() itself, before the new one has been sent.
    EXPECT_TRUE(provider.calls[0]->cancel->isFired());
    provider.answer(0, CodeCompletionSuggestion{"stale", 0, 0});
    // Shorter than the 60 ms pause, so the stale answer is handled while the second request is
    // still waiting.
    spinUntil([] { return false; }, 30);
    EXPECT_FALSE(controller.preview());

    ASSERT_TRUE(spinUntil([&] { return provider.calls.size() == 2; }));
    provider.answer(1, CodeCompletionSuggestion{"fresh", 0, 0});
    ASSERT_TRUE(spinUntil([&] { return controller.preview().has_value(); }));
    EXPECT_EQ(controller.preview()->suggestion.insertText, "fresh");
    EXPECT_EQ(controller.preview()->request.text, "obj.x.");
}

TEST_F(CodeCompletionControllerTest, PreCheckFailuresCancelAndDisposeEndEverything)
{
    controller.schedule(controllerRequestAt("obj."));
    ASSERT_TRUE(spinUntil([&] { return provider.calls.size() == 1; }));
    provider.answer(0, CodeCompletionSuggestion{"x", 0, 0});
    ASSERT_TRUE(spinUntil([&] { return controller.preview().has_value(); }));

    // A single letter on an empty line asks nothing and clears the preview.
    const int before = notifications;
    // The preview is cleared at once and with a single signal, without starting a pause.
    controller.schedule(controllerRequestAt("obj.\nz"));
    EXPECT_FALSE(controller.preview());
    EXPECT_FALSE(controller.pending());
    EXPECT_EQ(notifications, before + 1);
    controller.cancel();
    EXPECT_EQ(notifications, before + 1) << "nothing was active";

    controller.schedule(controllerRequestAt("obj."));
    ASSERT_TRUE(spinUntil([&] { return provider.calls.size() == 2; }));
    // The provider throws here; the controller has to come back to idle without a preview.
    provider.answer(1, std::nullopt, true);
    ASSERT_TRUE(spinUntil([&] { return !controller.pending(); }));
    EXPECT_EQ(controller.status(), CodeCompletionStatus::idle);
    EXPECT_FALSE(controller.preview());

    controller.schedule(controllerRequestAt("obj."));
    ASSERT_TRUE(spinUntil([&] { return provider.calls.size() == 3; }));
    controller.dispose();
    EXPECT_TRUE(provider.calls[2]->cancel->isFired());
    // Both a late answer and a new schedule after dispose() must have no effect. The wait of 150
    // is well past the 60 ms pause, so a fourth call would have shown up.
    provider.answer(2, CodeCompletionSuggestion{"late", 0, 0});
    controller.schedule(controllerRequestAt("obj.y."));
    spinUntil([] { return false; }, 150);
    EXPECT_FALSE(controller.preview());
    EXPECT_EQ(provider.calls.size(), 3);
}

} // namespace
