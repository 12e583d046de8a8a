/*
 * Turns keys and joystick drags into velocity commands. Both inputs end in setStick(), which
 * stores the position, announces it and either sends a command and keeps the ticker running, or
 * stops the ticker and sends one stop. Each tick computes the command afresh from the stick and
 * the strafe setting and passes it to the controller's bridge. The texts and flags for the panel
 * are derived from the same state, which is why a change in the controller is also announced as
 * stickChanged.
 */
#include "halvek/halvek_drive.h"

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_controller.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace HalvekDrive {

HalvekTwist command(QPointF stick, bool strafing)
{
    HalvekTwist twist;
    // Up is negative on the pad and right is negative for the car, hence the minus signs. Stick
    // (0, -1) gives 0.35 m/s forward; stick (1, 0) gives -1.2 rad/s, or -0.35 m/s sideways when
    // strafing.
    twist.linearX = -stick.y() * kLinearScale;
    if (strafing)
        twist.linearY = -stick.x() * kLinearScale;
    else
        twist.angularZ = -stick.x() * kAngularScale;
    return twist;
}

QPointF joystickStick(QPointF p)
{
    // The centre is at (66, 66). A pointer at (88, 66) lies 22 to the right and gives (0.5, 0);
    // one at (132, 66) lies 66 away, is pulled back to 44 and gives (1, 0).
    QPointF v = p - QPointF(kPadSize / 2, kPadSize / 2);
    const double length = std::hypot(v.x(), v.y());
    if (length > kStickRadius)
        v *= kStickRadius / length;
    return v / kStickRadius;
}

std::optional<QPointF> keyOffset(int key)
{
    switch (key) {
    case Qt::Key_W:
    case Qt::Key_Up: return QPointF(0, -1);
    case Qt::Key_S:
    case Qt::Key_Down: return QPointF(0, 1);
    case Qt::Key_A:
    case Qt::Key_Left: return QPointF(-1, 0);
    case Qt::Key_D:
    case Qt::Key_Right: return QPointF(1, 0);
    default: return std::nullopt;
    }
}

} // namespace HalvekDrive

namespace {

// Two decimals without a minus sign on zero.
QString speed(double value)
{
    // The text is compared, not the number, because a small value such as -0.001 also rounds to
    // "-0.00".
    const QString text = QString::number(value, 'f', 2);
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}

} // namespace

HalvekDriveState::HalvekDriveState(QObject *parent) : QObject(parent)
{
    ticker_.setInterval(HalvekDrive::kCommandPeriodMs);
    // Qt's default coarse timers may drift by about 5 percent; this one holds the period to the
    // millisecond.
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &HalvekDriveState::sendCommand);
}

void HalvekDriveState::setController(HalvekController *controller)
{
    if (controller_ == controller)
        return;
    // Drops the old controller's signals, so its changes no longer refresh this panel.
    if (controller_)
        disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_)
        connect(controller_, &ProductController::changed, this, &HalvekDriveState::stickChanged);
    Q_EMIT controllerChanged();
    Q_EMIT stickChanged();
}

void HalvekDriveState::setStrafeMode(bool on)
{
    if (strafeMode_ == on)
        return;
    strafeMode_ = on;
    Q_EMIT stickChanged();
    // A moving car takes the new mode at once instead of at the next tick; a centred stick has
    // nothing to resend.
    if (!stick_.isNull())
        sendCommand();
}

bool HalvekDriveState::canStrafe() const
{
    return !controller_ || controller_->canStrafe();
}

bool HalvekDriveState::connected() const
{
    return controller_ && controller_->connected();
}

QString HalvekDriveState::stateText() const
{
    if (!connected())
        return QStringLiteral("未连接机器人");
    return stick_.isNull() ? QStringLiteral("待命") : QStringLiteral("行驶中");
}

QString HalvekDriveState::valuesText() const
{
    // Signs and scales must match HalvekDrive::command(), or the panel shows other speeds than
    // those sent.
    const QString forward = QStringLiteral("前进 ") + speed(-stick_.y() * HalvekDrive::kLinearScale)
                            + QStringLiteral(" m/s    ");
    if (strafing())
        return forward + QStringLiteral("横移 ") + speed(-stick_.x() * HalvekDrive::kLinearScale) + QStringLiteral(" m/s");
    return forward + QStringLiteral("转向 ") + speed(-stick_.x() * HalvekDrive::kAngularScale) + QStringLiteral(" rad/s");
}

QString HalvekDriveState::hintText() const
{
    QString hint = QStringLiteral("拖动摇杆或按 W/A/S/D 驾驶，松开即停。");
    if (!canStrafe())
        hint += QStringLiteral(" 该底盘为阿克曼转向，不能横向平移。");
    return hint;
}

bool HalvekDriveState::keyPressed(int key, bool autoRepeat)
{
    return onKey(key, autoRepeat, true);
}

bool HalvekDriveState::keyReleased(int key, bool autoRepeat)
{
    return onKey(key, autoRepeat, false);
}

bool HalvekDriveState::onKey(int key, bool autoRepeat, bool down)
{
    // Only drive keys get past this point, and keyStick() relies on that when it dereferences the
    // offset of each held key.
    if (!HalvekDrive::keyOffset(key))
        return false;
    // X11 reports a held key as release + press pairs marked as repeats.
    if (autoRepeat)
        return true;
    if (down)
        pressedKeys_.insert(key);
    else
        pressedKeys_.remove(key);
    // The stick is recomputed from all held keys, so releasing D while W is held goes on straight
    // ahead.
    setStick(keyStick());
    return true;
}

void HalvekDriveState::dragTo(double x, double y)
{
    if (!connected())
        return;
    dragging_ = true;
    setStick(HalvekDrive::joystickStick(QPointF(x, y)));
}

void HalvekDriveState::endDrag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    setStick(QPointF());
}

void HalvekDriveState::release()
{
    // Read before the state is cleared; with nothing held and the stick centred, no stop is sent.
    const bool held = !pressedKeys_.isEmpty() || dragging_ || !stick_.isNull();
    pressedKeys_.clear();
    dragging_ = false;
    if (held)
        setStick(QPointF());
}

void HalvekDriveState::leave()
{
    const bool moving = !stick_.isNull();
    pressedKeys_.clear();
    dragging_ = false;
    // setStick() sends the stop itself, so either branch sends just one.
    if (moving)
        setStick(QPointF()); // the stop
    else
        sendStop();
}

QPointF HalvekDriveState::keyStick() const
{
    QPointF sum;
    for (int key : pressedKeys_)
        sum += *HalvekDrive::keyOffset(key);
    // W and Up together sum to -2 and are limited to -1, while W and S cancel out to a stop. W
    // with D gives (1, -1), full speed on both axes.
    return QPointF(std::clamp(sum.x(), -1.0, 1.0), std::clamp(sum.y(), -1.0, 1.0));
}

void HalvekDriveState::setStick(QPointF stick)
{
    stick_ = stick;
    Q_EMIT stickChanged();
    // Only an exact zero counts as centred; the smallest offset keeps the ticker running.
    if (stick_.isNull()) {
        ticker_.stop();
        sendStop();
        return;
    }
    // A running ticker is left alone, since restarting it on every drag movement would keep
    // postponing its next tick.
    if (!ticker_.isActive())
        ticker_.start();
    sendCommand();
}

void HalvekDriveState::sendCommand()
{
    if (!controller_ || !controller_->bridge())
        return;
    // Whether the car strafes is asked for every command, so a machine type that becomes known
    // while driving takes effect with the next one.
    const HalvekTwist twist = HalvekDrive::command(stick_, strafing());
    controller_->bridge()->drive(twist.linearX, twist.linearY, twist.angularZ);
}

void HalvekDriveState::sendStop()
{
    if (controller_ && controller_->bridge())
        controller_->bridge()->drive();
}
