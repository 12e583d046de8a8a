/*
 * Connects the phone's arm sliders to an arm controller. The free functions convert between slider
 * values, pulses, radians and display text; the QML-facing methods guard against a null
 * controller, then read from it or forward to it, keeping no state of their own.
 */
#include "mobile/product_controls/mobile_brevian_control.h"

#include "brevian/brevian_joint.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MobileBrevianReadout {

int sliderPulse(double value)
{
    // NaN would pass through std::clamp unchanged and make the cast to int undefined. Infinities
    // also give 0, not the bound.
    if (!std::isfinite(value))
        return 0;
    // std::round takes halves away from zero; the bound keeps the cast defined.
    return int(std::round(std::clamp(value, -1e9, 1e9)));
}

std::optional<double> jointDegrees(const BrevianController &controller, int joint)
{
    // The index is checked before at() is reached, and the state before it is dereferenced.
    if (joint < 0 || joint >= brevianJoints().size() || !controller.state())
        return std::nullopt;
    const std::optional<double> radians = controller.state()->positionFor(brevianJoints().at(joint).key);
    if (!radians)
        return std::nullopt;
    // Radians to degrees: a position of pi / 4 gives 45.
    return *radians * 180.0 / std::numbers::pi;
}

QString readout(int pulse, std::optional<double> degrees)
{
    if (!degrees)
        return QString::number(pulse);
    return QStringLiteral("%1 · %2°").arg(pulse).arg(*degrees, 0, 'f', 1);
}

} // namespace MobileBrevianReadout

MobileBrevianControl::MobileBrevianControl(QObject *parent) : QObject(parent) {}

int MobileBrevianControl::pulseOf(BrevianController *controller, int joint) const
{
    if (!controller)
        return BrevianController::kInitialPulse;
    if (joint < 0)
        return controller->gripper();
    return controller->pulseOf(BrevianJoint(joint));
}

QString MobileBrevianControl::readoutOf(BrevianController *controller, int joint) const
{
    if (!controller)
        return QString();
    // A negative joint gets no angle, so readout() falls back to the bare pulse.
    const std::optional<double> degrees =
        joint < 0 ? std::nullopt : MobileBrevianReadout::jointDegrees(*controller, joint);
    return MobileBrevianReadout::readout(pulseOf(controller, joint), degrees);
}

void MobileBrevianControl::setJoint(BrevianController *controller, int joint, double value) const
{
    // A negative joint is ignored here, while the reads take it as the gripper; the gripper has
    // its own setter.
    if (controller && joint >= 0 && joint < brevianJoints().size())
        controller->setJoint(BrevianJoint(joint), MobileBrevianReadout::sliderPulse(value));
}

void MobileBrevianControl::setGripper(BrevianController *controller, double value) const
{
    if (controller)
        controller->setGripper(MobileBrevianReadout::sliderPulse(value));
}

void MobileBrevianControl::resetWorld(BrevianController *controller) const
{
    if (controller)
        controller->resetWorld(); // not awaited: its outcome arrives as `changed`
}

QVariantList MobileBrevianControl::joints() const
{
    QVariantList rows;
    for (const BrevianJointInfo &joint : brevianJoints())
        rows << QVariantMap{{QStringLiteral("joint"), int(joint.joint)},
                            {QStringLiteral("key"), joint.key},
                            {QStringLiteral("label"), joint.label}};
    return rows;
}
