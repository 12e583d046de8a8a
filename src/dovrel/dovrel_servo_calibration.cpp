/*
 * Runs one servo operation at a time on the robot and keeps its outcome for the view. run() checks
 * the view's number and starts runNow(), which raises busy_, awaits the RPC call and stores either
 * a list of values or a status line. The changed signal goes out when the work starts and again
 * when it ends.
 */
#include "dovrel/dovrel_servo_calibration.h"

namespace {

const QString kDovrelServoFailed = QStringLiteral("操作失败，请确认机器人已连接。");

QVariantList dovrelValueList(const std::optional<QList<int>> &values)
{
    QVariantList list;
    if (values)
        for (const int value : *values)
            list << value;
    return list;
}

} // namespace

DovrelServoCalibration::DovrelServoCalibration(QObject *parent) : QObject(parent) {}

void DovrelServoCalibration::setController(DovrelController *controller)
{
    if (controller_ == controller)
        return;
    controller_ = controller;
    Q_EMIT controllerChanged();
}

QVariantList DovrelServoCalibration::pulseValues() const
{
    return dovrelValueList(pulses_);
}

QVariantList DovrelServoCalibration::deviationValues() const
{
    return dovrelValueList(deviations_);
}

QCoro::Task<> DovrelServoCalibration::runNow(Operation operation)
{
    if (busy_)
        co_return;
    QPointer<DovrelServoCalibration> self(this);
    busy_ = true;
    message_.reset();
    Q_EMIT changed();
    // Without a controller the operation counts as failed from the start: the robot part is
    // skipped and the failure line still appears.
    bool failed = !controller_;
    // Each result is kept only while the panel that asked is still there.
    try {
        if (controller_) {
            DovrelRpc &rpc = controller_->rpc();
            if (operation == ReadPulses || operation == ReadDeviations) {
                auto reading = operation == ReadPulses ? rpc.getServoPulses() : rpc.getServoDeviations();
                QList<int> values = co_await reading;
                if (self)
                    (operation == ReadPulses ? pulses_ : deviations_) = std::move(values);
            } else {
                auto calling = operation == PowerDown ? rpc.unloadServos() : rpc.saveServoDeviations();
                co_await calling;
                if (self)
                    message_ = operation == PowerDown ? QStringLiteral("已掉电，可手动摆位。")
                                                      : QStringLiteral("偏差已保存到机器人。");
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // A failed read keeps the values of the earlier one; a good read shows no line, since message_
    // was reset at the start.
    if (failed)
        message_ = kDovrelServoFailed;
    busy_ = false;
    Q_EMIT changed();
}

void DovrelServoCalibration::run(int operation)
{
    // PowerDown is 0 and SaveDeviations is 3, so -1 or 4 is ignored. runNow() saves the deviations
    // for whatever is neither a read nor PowerDown, so a new operation needs its own branch there.
    if (operation >= PowerDown && operation <= SaveDeviations)
        runNow(Operation(operation)); // not awaited: the view follows `changed`
}
