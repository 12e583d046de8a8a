/*
 * Moves a progress value along a spring, with a Qt animation as its clock. run() builds the spring
 * and starts the animation, whose ticks read the spring at the elapsed time until it counts as
 * done. The last tick then sets the exact target, clears the running state and emits finished(),
 * in that order.
 */
#include "hub/flight/hero_flight.h"

#include "ui/motion/orvex_page_motion.h"

#include <algorithm>
#include <cmath>

// Runs without an end of its own on Qt's animation timer, so each tick lands on a frame.
class HeroFlight::SpringAnimation : public QAbstractAnimation {
public:
    explicit SpringAnimation(HeroFlight *flight) : QAbstractAnimation(flight), flight_(flight) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override { flight_->tick(currentTime); }

private:
    HeroFlight *flight_;
};

HeroFlight::HeroFlight(QObject *parent) : QObject(parent), animation_(new SpringAnimation(this)) {}

HeroFlight::~HeroFlight()
{
    animation_->stop();
}

void HeroFlight::run(double target)
{
    // start() does nothing on an animation already running, so without this stop a retargeted
    // flight would read its new spring at the old elapsed time.
    animation_->stop();
    const double current = std::clamp(progress_, 0.0, 1.0);
    if (std::abs(current - target) < 0.0001 || OrvexPageMotion::durationOf(kNominalMs) == 0) {
        spring_.reset();
        setRunning(false, target < current);
        setProgress(target);
        Q_EMIT finished();
        return;
    }
    spring_.emplace(current, target);
    setProgress(current);
    setRunning(true, target < current);
    animation_->start();
}

void HeroFlight::jumpTo(double value)
{
    animation_->stop();
    spring_.reset();
    setRunning(false, false);
    setProgress(value);
}

void HeroFlight::tick(int elapsedMs)
{
    if (!spring_)
        return;
    const double seconds = elapsedMs / 1000.0;
    if (spring_->isDoneAt(seconds)) {
        // Copied first, because reset() destroys the spring that holds the target.
        const double end = spring_->to();
        spring_.reset();
        animation_->stop();
        setProgress(end);
        // The direction is kept, so finished() handlers can still read which way the flight went.
        setRunning(false, reversed_);
        Q_EMIT finished();
        return;
    }
    setProgress(spring_->valueAt(seconds));
}

void HeroFlight::setProgress(double value)
{
    if (progress_ == value)
        return;
    progress_ = value;
    Q_EMIT progressChanged();
}

void HeroFlight::setRunning(bool running, bool reversed)
{
    if (running_ == running && reversed_ == reversed)
        return;
    running_ = running;
    reversed_ = reversed;
    Q_EMIT runningChanged();
}
