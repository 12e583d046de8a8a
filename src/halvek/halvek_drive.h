#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class HalvekController;

// One velocity command: m/s forward and to the left, rad/s counter-clockwise.
struct HalvekTwist {
    double linearX = 0;
    double linearY = 0;
    double angularZ = 0;
    bool operator==(const HalvekTwist &) const = default;
};

namespace HalvekDrive {

constexpr double kLinearScale = 0.35;
constexpr double kAngularScale = 1.2;
constexpr int kCommandPeriodMs = 120;
constexpr double kPadSize = 132;
constexpr double kStickRadius = 44;

// Stick (x right, y down, each -1..1) to a command: up drives forward; right turns
// clockwise or, when strafing, moves right.
HalvekTwist command(QPointF stick, bool strafing);
// The stick for a pointer at p on the pad (from its top-left corner): kept inside the
// unit circle.
QPointF joystickStick(QPointF p);
// A drive key's offset, or nothing for any other key (W/A/S/D and the arrows).
std::optional<QPointF> keyOffset(int key);

} // namespace HalvekDrive

// The drive panel's state: the stick, moved by the joystick or the held keys, and the
// 120 ms command ticker while it is off centre. Anything that can lose a key-up (the
// panel hidden, focus gone, the window deactivated) releases every held key and stops
// the car, so it never keeps driving on a key the panel no longer sees.
class HalvekDriveState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(HalvekController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double stickX READ stickX NOTIFY stickChanged)
    Q_PROPERTY(double stickY READ stickY NOTIFY stickChanged)
    Q_PROPERTY(bool strafeMode READ strafeMode WRITE setStrafeMode NOTIFY stickChanged)
    Q_PROPERTY(bool canStrafe READ canStrafe NOTIFY stickChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stickChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY stickChanged)
    Q_PROPERTY(QString valuesText READ valuesText NOTIFY stickChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY stickChanged)

public:
    explicit HalvekDriveState(QObject *parent = nullptr);

    HalvekController *controller() const { return controller_; }
    void setController(HalvekController *controller);

    QPointF stick() const { return stick_; }
    double stickX() const { return stick_.x(); }
    double stickY() const { return stick_.y(); }
    bool strafeMode() const { return strafeMode_; }
    void setStrafeMode(bool on);
    bool canStrafe() const;
    bool strafing() const { return strafeMode_ && canStrafe(); }
    bool connected() const;
    bool ticking() const { return ticker_.isActive(); }
    QString stateText() const;
    QString valuesText() const;
    QString hintText() const;

    // Key events of the panel; true when the key is a drive key (repeats included,
    // which change nothing).
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat);
    Q_INVOKABLE bool keyReleased(int key, bool autoRepeat);
    // The joystick: a drag at p on the pad, and its end or cancel.
    Q_INVOKABLE void dragTo(double x, double y);
    Q_INVOKABLE void endDrag();
    // Focus lost or window deactivated: held keys are forgotten and a moving car stops.
    Q_INVOKABLE void release();
    // The panel was hidden: as release, and one stop is sent even when nothing moved.
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void controllerChanged();
    void stickChanged();

private:
    bool onKey(int key, bool autoRepeat, bool down);
    void setStick(QPointF stick);
    void sendCommand();
    void sendStop();
    QPointF keyStick() const;

    QPointer<HalvekController> controller_;
    QPointF stick_;
    bool strafeMode_ = false;
    QTimer ticker_;
    QSet<int> pressedKeys_;
    bool dragging_ = false;
};
