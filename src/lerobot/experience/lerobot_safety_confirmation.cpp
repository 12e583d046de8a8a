/*
 * Turns a dialog request into an awaitable yes or no: ask() signals the screen and waits until
 * answer() settles it.
 */
#include "lerobot/experience/lerobot_safety_confirmation.h"

#include "common/signal_await.h"

#include <QMetaMethod>
#include <QPointer>

QCoro::Task<bool> LeRobotSafetyConfirmation::ask(LeRobotSafetyDialog dialog)
{
    if (pending_ || !isSignalConnected(QMetaMethod::fromSignal(&LeRobotSafetyConfirmation::requested)))
        co_return false;
    QPointer<LeRobotSafetyConfirmation> self(this);
    pending_ = true;
    confirmed_ = false;
    Q_EMIT requested(dialog.toMap());
    // A slot may already have answered during the emit; waiting then would miss the signal and
    // never resume.
    if (self && pending_)
        co_await nextSignal(this, &LeRobotSafetyConfirmation::answered);
    co_return self && confirmed_;
}

void LeRobotSafetyConfirmation::answer(bool confirmed)
{
    if (!pending_)
        return;
    pending_ = false;
    confirmed_ = confirmed;
    Q_EMIT answered();
}
