#pragma once

#include "dovrel/dovrel_controller.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

// What the humanoid's servo settings show: the servo positions and the stored deviations
// read last, the status line, and whether an operation runs. It talks to the robot
// through the controller's RPC client directly; one operation at a time, a second one
// while the first runs is dropped. Every failure ends in the same line.
class DovrelServoCalibration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DovrelController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString message READ messageText NOTIFY changed)
    Q_PROPERTY(bool hasPulses READ hasPulses NOTIFY changed)
    Q_PROPERTY(bool hasDeviations READ hasDeviations NOTIFY changed)
    Q_PROPERTY(QVariantList pulses READ pulseValues NOTIFY changed)
    Q_PROPERTY(QVariantList deviations READ deviationValues NOTIFY changed)

public:
    // The panel's rows, in order.
    enum Operation { PowerDown, ReadPulses, ReadDeviations, SaveDeviations };
    Q_ENUM(Operation)

    explicit DovrelServoCalibration(QObject *parent = nullptr);

    DovrelController *controller() const { return controller_; }
    void setController(DovrelController *controller);
    bool busy() const { return busy_; }
    const std::optional<QString> &message() const { return message_; }
    QString messageText() const { return message_.value_or(QString()); }
    const std::optional<QList<int>> &pulses() const { return pulses_; }
    const std::optional<QList<int>> &deviations() const { return deviations_; }
    bool hasPulses() const { return pulses_.has_value(); }
    bool hasDeviations() const { return deviations_.has_value(); }
    QVariantList pulseValues() const;
    QVariantList deviationValues() const;

    QCoro::Task<> runNow(Operation operation);
    // For the view: the same, not awaited.
    Q_INVOKABLE void run(int operation);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QPointer<DovrelController> controller_;
    std::optional<QList<int>> pulses_;
    std::optional<QList<int>> deviations_;
    bool busy_ = false;
    std::optional<QString> message_;
};
