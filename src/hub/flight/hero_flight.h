#pragma once

#include "hub/flight/hero_spring.h"

#include <QAbstractAnimation>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The progress of one hero flight (0 = where the card starts, 1 = where it lands),
// moved by a HeroSpring on the animation timer. With animations disabled, or when the
// value is already at the target, run() jumps and finishes at once.
class HeroFlight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // True while the value moves towards a smaller target.
    Q_PROPERTY(bool reversed READ reversed NOTIFY runningChanged)

public:
    // The nominal length of the hub's moves; zero through the motion rules means "jump".
    static constexpr int kNominalMs = 460;

    explicit HeroFlight(QObject *parent = nullptr);
    ~HeroFlight() override;

    double progress() const { return progress_; }
    bool running() const { return running_; }
    bool reversed() const { return reversed_; }

    // Moves from the current value (limited to 0..1) to `target`; finished() follows
    // when the motion ends normally.
    Q_INVOKABLE void run(double target);
    // Sets the value without motion; a running motion stops without finishing.
    Q_INVOKABLE void jumpTo(double value);

Q_SIGNALS:
    void progressChanged();
    void runningChanged();
    void finished();

private:
    class SpringAnimation;
    void setProgress(double value);
    void tick(int elapsedMs);
    void setRunning(bool running, bool reversed);

    double progress_ = 0;
    bool running_ = false;
    bool reversed_ = false;
    std::optional<HeroSpring> spring_;
    SpringAnimation *animation_ = nullptr;
};
