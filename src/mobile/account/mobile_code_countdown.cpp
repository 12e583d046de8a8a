/*
 * Counts down the wait after a code request and words the button, driven by a real timer or an
 * injected clock.
 */
#include "mobile/account/mobile_code_countdown.h"

namespace {

MobileCodeCountdown::Clock &injectedClock()
{
    static MobileCodeCountdown::Clock clock;
    return clock;
}

} // namespace

void MobileCodeCountdown::setClock(Clock clock) { injectedClock() = std::move(clock); }

MobileCodeCountdown::MobileCodeCountdown(QObject *parent) : QObject(parent)
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &MobileCodeCountdown::tick);
    if (injectedClock())
        injectedClock()(this);
}

QString MobileCodeCountdown::label() const
{
    return seconds_ > 0 ? QString::number(seconds_) + u's' : QStringLiteral("获取验证码");
}

void MobileCodeCountdown::start()
{
    timer_.stop();
    seconds_ = kSeconds;
    if (!injectedClock())
        timer_.start();
    Q_EMIT secondsChanged();
}

void MobileCodeCountdown::tick()
{
    if (seconds_ <= 0)
        return;
    if (seconds_ > 1) {
        --seconds_;
    } else {
        // The timer stops and the count reaches 0 before the signal goes out, so a listener that
        // calls start() in response isn't stopped again here.
        timer_.stop();
        seconds_ = 0;
    }
    Q_EMIT secondsChanged();
}
