#include "dovrel/dovrel_remote_commands.h"

#include "dovrel/dovrel_controller.h"

#include <algorithm>

namespace {

// Runs the group; when a stop went out while it was on its way and it is the last such
// run to complete, sends that stop again, so the robot ends up stopped whichever of the
// two reached it first.
template<typename Flight>
QCoro::Task<> dovrelWalk(QPointer<DovrelController> controller, QString name, int times,
                         std::shared_ptr<Flight> flight)
{
    try {
        auto running = controller->runAction(std::move(name), times);
        co_await running;
    } catch (...) {
        // The robot may still have started it: the stop below goes out all the same.
    }
    if (flight->stop && --flight->stop->pending == 0 && controller)
        controller->stopActionNow();
}

} // namespace

DovrelRemoteCommands::DovrelRemoteCommands(QObject *parent) : QObject(parent) {}

DovrelRemoteCommands::~DovrelRemoteCommands() = default;

void DovrelRemoteCommands::setController(DovrelController *controller)
{
    if (controller_ == controller)
        return;
    controller_ = controller;
    Q_EMIT controllerChanged();
}

void DovrelRemoteCommands::run(const QString &name, int times, bool walking)
{
    if (!controller_)
        return;
    if (!walking) {
        controller_->runAction(name, times); // not awaited: nothing waits for a one-shot group
        return;
    }
    auto flight = std::make_shared<Flight>();
    std::erase_if(walking_, [](const std::weak_ptr<Flight> &f) { return f.expired(); });
    walking_.push_back(flight);
    dovrelWalk(controller_, name, times, std::move(flight));
}

void DovrelRemoteCommands::stop()
{
    if (!controller_)
        return;
    auto again = std::make_shared<StopAfter>();
    for (const std::weak_ptr<Flight> &f : walking_) {
        if (const std::shared_ptr<Flight> flight = f.lock()) {
            flight->stop = again;
            ++again->pending;
        }
    }
    walking_.clear();
    controller_->stopActionNow();
}

void DovrelRemoteCommands::standUp()
{
    if (controller_)
        controller_->standUp(); // not awaited
}
