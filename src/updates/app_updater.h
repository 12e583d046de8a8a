#pragma once

#include "updates/app_installer.h"
#include "updates/app_update_info.h"
#include "updates/update_stage.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The phases of an in-place update, in QML AppUpdatePhase.Downloading.
namespace AppUpdatePhase {
Q_NAMESPACE
QML_ELEMENT

enum Value { Available, Downloading, Verifying, Installing, ReadyToRestart, Failed, ManualOnly };
Q_ENUM_NS(Value)

} // namespace AppUpdatePhase

// The observable object behind the update banner: decides whether the application may
// install the offered update itself, drives the stage through download and
// verification, has the installer unpack and check the new version, and on request
// puts it in place and restarts into it.
class AppUpdater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root when an update is offered")

    Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
    // The download fraction 0..1, or null while unknown.
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    struct Options {
        std::shared_ptr<AppInstaller> installer;  // null: defaultAppInstaller()
        std::function<std::unique_ptr<QNetworkAccessManager>()> createHttpClient; // null: createOrvexHttpClient
        std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
        // Awaited before the process exits to install; null: every store's pending writes.
        std::function<QCoro::Task<>()> flushPendingWrites;
    };

    explicit AppUpdater(AppUpdateInfo info, QObject *parent = nullptr);
    AppUpdater(AppUpdateInfo info, Options options, QObject *parent = nullptr);
    ~AppUpdater() override;

    // Runs the update up to readyToRestart, failed or manualOnly.
    QCoro::Task<> start();
    // Stops a running download and returns to available.
    Q_INVOKABLE void cancel();
    // Flushes pending store writes, installs the new version and ends the process.
    QCoro::Task<> restartIntoUpdate();
    // Stops the download and lets go of the HTTP client and the listeners; keeps the lock.
    void dispose();

    // The same for the banner, which does not wait.
    Q_INVOKABLE void requestStart();
    Q_INVOKABLE void requestRestartIntoUpdate();

    AppUpdatePhase::Value phase() const { return phase_; }
    int phaseValue() const { return phase_; }
    std::optional<double> progress() const { return progress_; }
    QVariant progressValue() const { return progress_ ? QVariant(*progress_) : QVariant(); }
    QString message() const { return message_; }
    const AppUpdateInfo &info() const { return info_; }
    UpdateStage *stage() const { return stage_.get(); }

Q_SIGNALS:
    void changed();

private:
    void set(AppUpdatePhase::Value phase, const QString &message = QString(),
             std::optional<double> progress = std::nullopt);
    void applyStageEvent(const UpdateStageProgress &event);

    AppUpdateInfo info_;
    Options options_;
    std::unique_ptr<UpdateStage> stage_;
    AppUpdatePhase::Value phase_ = AppUpdatePhase::Available;
    std::optional<double> progress_;
    QString message_;
    std::optional<QString> newBundle_;
    quint64 run_ = 0; // a cancel abandons the start that is running
    bool restarting_ = false;
};
