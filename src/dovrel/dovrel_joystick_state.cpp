/*
 * Turns pointer positions into a knob offset and at most one active direction, and sends a command
 * only when that direction changes. A press opens the drag, moves update it, and a release resets
 * everything; moves outside a drag are ignored.
 */
#include "dovrel/dovrel_joystick_state.h"

#include "dovrel/dovrel_remote_commands.h"

#include <cmath>

DovrelJoystickState::DovrelJoystickState(QObject *parent) : QObject(parent) {}

DovrelJoystickState::~DovrelJoystickState()
{
    // A view torn down mid-drag never sees its drag end.
    if (direction_ && commands_)
        commands_->stop();
}

DovrelJoystickState::Direction DovrelJoystickState::directionOf(QPointF v)
{
    // An offset of (30, 30) is a tie and gives Back; (30, -29) gives Right.
    if (std::abs(v.x()) > std::abs(v.y()))
        return v.x() > 0 ? Direction::Right : Direction::Left;
    return v.y() > 0 ? Direction::Back : Direction::Forward;
}

QString DovrelJoystickState::actionOf(Direction direction)
{
    switch (direction) {
    case Direction::Forward: return QStringLiteral("go_forward");
    case Direction::Back: return QStringLiteral("back_fast");
    case Direction::Left: return QStringLiteral("turn_left");
    case Direction::Right: return QStringLiteral("turn_right");
    }
    return {};
}

void DovrelJoystickState::setCommands(DovrelRemoteCommands *commands)
{
    if (commands_ == commands)
        return;
    commands_ = commands;
    Q_EMIT commandsChanged();
}

void DovrelJoystickState::press(double x, double y)
{
    dragging_ = true;
    moveTo(x, y);
}

void DovrelJoystickState::moveTo(double x, double y)
{
    if (!dragging_)
        return;
    const QPointF v = QPointF(x, y) - QPointF(kSize / 2, kSize / 2);
    const double d = std::hypot(v.x(), v.y());
    // The offset is scaled, not cut per axis, so the knob keeps its angle: a pointer at (200, 100)
    // is 100 px out and puts the knob at (63, 0).
    knob_ = d > kMaxRadius ? v * (kMaxRadius / d) : v;
    const std::optional<Direction> previous = direction_;
    direction_ = d >= kDeadZone ? std::optional(directionOf(v)) : std::nullopt;
    Q_EMIT changed();
    // Moves within one sector end here; without this each pointer move would run the group again.
    if (direction_ == previous || !commands_)
        return;
    if (direction_)
        commands_->run(actionOf(*direction_), 1, true);
    else
        commands_->stop();
}

void DovrelJoystickState::release()
{
    // Read before the reset below, which would otherwise hide that a stop is due.
    const bool wasDirected = direction_.has_value();
    const bool moved = dragging_ || !knob_.isNull();
    dragging_ = false;
    knob_ = QPointF();
    direction_.reset();
    if (moved)
        Q_EMIT changed();
    if (wasDirected && commands_)
        commands_->stop();
}
