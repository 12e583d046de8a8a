#pragma once

#include "dovrel/dovrel_remote_commands.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The on-screen joystick of the humanoid's remote control: the knob follows the pointer
// up to 63 px from the centre; beyond the dead zone (0.4 of that) its sector is a
// direction. Entering a sector, or moving into another, runs that direction's group
// once; coming back inside the dead zone, or letting go with a direction active, stops.
// A joystick that goes away mid-drag (its mode left, its panel hidden) lets go too.
class DovrelJoystickState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DovrelRemoteCommands *commands READ commands WRITE setCommands NOTIFY commandsChanged)
    Q_PROPERTY(double knobX READ knobX NOTIFY changed)
    Q_PROPERTY(double knobY READ knobY NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
    Q_PROPERTY(int direction READ directionIndex NOTIFY changed)

public:
    enum class Direction { Forward, Back, Left, Right };
    Q_ENUM(Direction)

    static constexpr double kSize = 200;
    static constexpr double kMaxRadius = 63;
    static constexpr double kDeadZone = 0.4 * kMaxRadius;

    explicit DovrelJoystickState(QObject *parent = nullptr);
    ~DovrelJoystickState() override;

    // The sector of an offset from the centre (y grows downwards; a tie is vertical).
    static Direction directionOf(QPointF v);
    // The group a direction runs.
    static QString actionOf(Direction direction);

    DovrelRemoteCommands *commands() const { return commands_; }
    void setCommands(DovrelRemoteCommands *commands);
    QPointF knob() const { return knob_; }
    double knobX() const { return knob_.x(); }
    double knobY() const { return knob_.y(); }
    bool dragging() const { return dragging_; }
    std::optional<Direction> direction() const { return direction_; }
    int directionIndex() const { return direction_ ? int(*direction_) : -1; }

    // Pointer positions in the joystick's square.
    Q_INVOKABLE void press(double x, double y);
    Q_INVOKABLE void moveTo(double x, double y);
    // The drag ended, was cancelled, or the joystick goes away.
    Q_INVOKABLE void release();

Q_SIGNALS:
    void commandsChanged();
    void changed();

private:
    QPointer<DovrelRemoteCommands> commands_;
    QPointF knob_;
    bool dragging_ = false;
    std::optional<Direction> direction_;
};
