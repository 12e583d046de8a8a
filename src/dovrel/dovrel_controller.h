#pragma once

#include "dovrel/dovrel_catalog.h"
#include "dovrel/dovrel_rpc.h"

#include "products/product_controller.h"

#include <QPointer>
#include <QVariantList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// The controller of one connected humanoid: the built-in function running on the robot
// (kept alive by a heartbeat every 3 s), action groups run and stopped, and the last
// failure as one line for the panels. Listeners are told only where a state they show
// changes.
class DovrelController : public ProductController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the humanoid's plug-in")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int running READ runningIndex NOTIFY changed)
    // The running function's name ("colorTrack"), "" when none runs.
    Q_PROPERTY(QString runningFunction READ runningFunctionName NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kHeartbeatInterval{3000};

    explicit DovrelController(std::unique_ptr<DovrelRpc> rpc, QObject *parent = nullptr);
    ~DovrelController() override;

    DovrelRpc &rpc() const { return *rpc_; }
    const std::optional<DovrelFunction> &running() const { return running_; }
    int runningIndex() const { return running_ ? int(*running_) : -1; }
    QString runningFunctionName() const { return running_ ? dovrelFunctionName(*running_) : QString(); }
    bool busy() const { return busy_; }
    const std::optional<QString> &error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    bool heartbeatActive() const { return heartbeat_.isActive(); }

    // Starts the function, or stops it when it is the one running.
    QCoro::Task<> toggleFunction(DovrelFunction function);
    QCoro::Task<> stopFunction();
    // Failures other than the robot's go to the caller.
    QCoro::Task<> runAction(QString name, int times = 1);
    QCoro::Task<> stopAction();
    QCoro::Task<> standUp();

    // The catalog's actions of a DovrelActionCategory, in order: [{name, label}].
    Q_INVOKABLE QVariantList actionsIn(int category) const;

    // For the panels: the same calls, not awaited. A tap has no caller to take a
    // failure, so every failure of the action ends as the kept message.
    Q_INVOKABLE void runActionNamed(const QString &name);
    Q_INVOKABLE void stopActionNow();
    // A function row by the function's name: its label, and its start or stop.
    Q_INVOKABLE QString functionLabel(const QString &name) const;
    Q_INVOKABLE void toggleFunctionNamed(const QString &name);

    // Stops the heartbeat and closes the RPC client; nothing is sent to the robot and
    // nothing is told afterwards.
    void dispose() override;

private:
    void notify();
    void startHeartbeat();
    QCoro::Task<> afterRobotCall(QCoro::Task<> call);
    QCoro::Task<> runActionKeepingFailure(QString name);

    std::unique_ptr<DovrelRpc> rpc_;
    std::optional<DovrelFunction> running_;
    bool busy_ = false;
    std::optional<QString> error_;
    QTimer heartbeat_;
    bool disposed_ = false;
};
