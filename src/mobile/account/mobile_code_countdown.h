#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The wait before another e-mailed code may be asked for: 60 seconds from a sent
// request, one down per tick of a one-second timer that runs only while counting. It
// goes with its page, so a page opened again starts at 0. The clock is injectable: a
// test's clock starts no timer and ticks the countdown itself.
class MobileCodeCountdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int seconds READ seconds NOTIFY secondsChanged)
    Q_PROPERTY(bool running READ running NOTIFY secondsChanged)
    // "获取验证码" while at 0, else the seconds left and "s".
    Q_PROPERTY(QString label READ label NOTIFY secondsChanged)

public:
    static constexpr int kSeconds = 60;

    // Replaces the one-second timer for the countdowns made after it (none: the real
    // timer). The clock calls `tick` once per second while `running` is true.
    using Clock = std::function<void(MobileCodeCountdown *countdown)>;
    static void setClock(Clock clock);

    explicit MobileCodeCountdown(QObject *parent = nullptr);

    int seconds() const { return seconds_; }
    bool running() const { return seconds_ > 0; }
    QString label() const;

    // Starts again from 60, dropping any running count.
    Q_INVOKABLE void start();
    Q_INVOKABLE void tick();

Q_SIGNALS:
    void secondsChanged();

private:
    QTimer timer_;
    int seconds_ = 0;
};
