#pragma once

#include "brevian/brevian_controller.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the phone's arm sliders show and send: a slider position becomes a whole pulse,
// a joint's polled position becomes degrees, and the readout joins the two.
namespace MobileBrevianReadout {

// The slider's value rounded to a pulse, halves away from zero.
int sliderPulse(double value);
// The joint's polled position in degrees; none before a poll or when the state lacks it.
std::optional<double> jointDegrees(const BrevianController &controller, int joint);
// "512" alone, or "512 · 37.5°" with the angle to one decimal.
QString readout(int pulse, std::optional<double> degrees);

} // namespace MobileBrevianReadout

// The arm controls' view entry points over the workspace's arm controller: reads for the
// rows and the controller's own operations, not awaited (the view follows `changed`).
class MobileBrevianControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MobileBrevianControl(QObject *parent = nullptr);

    Q_INVOKABLE int pulseOf(BrevianController *controller, int joint) const;
    // The joint row's readout; joint -1 is the gripper, which never shows an angle.
    Q_INVOKABLE QString readoutOf(BrevianController *controller, int joint) const;
    Q_INVOKABLE void setJoint(BrevianController *controller, int joint, double value) const;
    Q_INVOKABLE void setGripper(BrevianController *controller, double value) const;
    Q_INVOKABLE void resetWorld(BrevianController *controller) const;
    // The five joints in order: [{joint, key, label}].
    Q_INVOKABLE QVariantList joints() const;
};
