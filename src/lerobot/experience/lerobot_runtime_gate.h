#pragma once

#include "lerobot/experience/lerobot_runtime_gate_view.h"
#include "lerobot/inspection/lerobot_runtime_service.h"
#include "lerobot/paths/lerobot_runtime_paths.h"
#include "runtime/runtime_download_service.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class CancelSignal;

// The screen's side of the managed runtime: inspects it when the screen opens, finds a
// package to offer (the local one first, else the remote manifest), installs a local one
// by itself, lets the user download, pause, resume, repair online or keep the current
// runtime, re-inspects after every installation and probes the training device once the
// runtime is ready. While it is not usable the workbench shows the gate instead.
class LeRobotRuntimeGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the LeRobot experience state")

    Q_PROPERTY(bool checked READ checked NOTIFY changed)
    Q_PROPERTY(bool needsDownload READ needsDownload NOTIFY changed)
    Q_PROPERTY(QVariantMap view READ view NOTIFY changed)

public:
    struct Services {
        std::shared_ptr<LeRobotRuntimeService> runtime;
        std::shared_ptr<LeRobotTrainingCapabilityService> capabilities;
        std::shared_ptr<RuntimeDownloadService> downloader;
        LeRobotRuntimePaths paths;
    };

    explicit LeRobotRuntimeGate(Services services, QObject *parent = nullptr);
    ~LeRobotRuntimeGate() override;

    // The start-up inspection, once.
    void start();
    // Cancels an installation in progress; results arriving later are dropped.
    void dispose();

    bool checked() const { return checked_; }
    bool needsDownload() const;
    bool needsUpdate() const;
    bool smolVlaAvailable() const;
    std::optional<QString> previewPython() const;
    const std::optional<LeRobotRuntimeReport> &report() const { return report_; }
    // The latest report's Hugging Face check is ready (false without a report).
    bool hubAuthenticated() const { return report_ && report_->huggingFaceAuthenticated(); }
    const QString &trainingDevice() const { return trainingDevice_; }
    const std::optional<LeRobotTrainingCapabilities> &trainingCapabilities() const { return capabilities_; }
    bool trainingCapabilitiesChecked() const { return capabilitiesChecked_; }
    const std::optional<QString> &message() const { return message_; }
    const std::optional<RuntimeInstallProgress> &progress() const { return progress_; }
    const std::optional<RuntimePackage> &offeredPackage() const { return offerPackage_; }
    bool offerLoading() const { return offerLoading_; }
    bool repairAvailable() const { return repairAvailable_; }
    bool canContinueExisting() const { return canContinueExisting_; }
    bool platformUnsupported() const { return platformUnsupported_; }
    // No package beside the application, no remote manifest host and no installed runtime
    // set: nothing can provide the runtime until one of them is set.
    bool sourceUnconfigured() const { return sourceUnconfigured_; }
    // An installation runs exactly while it holds the cancel token.
    bool downloading() const { return cancelToken_ != nullptr; }
    bool updateAvailable() const { return updateAvailable_; }

    LeRobotRuntimeGateInputs inputs() const;
    QVariantMap view() const;

    // The gate's actions.
    Q_INVOKABLE void download();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void continueWithExisting();
    Q_INVOKABLE void repairOnline();

    QCoro::Task<> downloadRuntime();
    QCoro::Task<> repairRuntimeOnline();
    // After a task found the runtime incomplete, or a switch to SmolVLA without support.
    QCoro::Task<> offerRuntimeRepair();
    void inspectTrainingCapabilitiesInBackground(const LeRobotRuntimeReport &report);
    // Inspects the runtime again (after a Hub login changed what it reports).
    QCoro::Task<> reinspect() { return inspectRuntimeInBackground(); }

Q_SIGNALS:
    void changed();
    // A status line for the screen (the unfinished update kept the current runtime).
    void statusAnnounced(const QString &text);

private:
    QCoro::Task<> inspectRuntimeInBackground();
    QCoro::Task<> applyRuntimeInspection(LeRobotRuntimeReport report);
    QCoro::Task<> loadRuntimeOffer();
    // Reads a manifest and applies its offer; whether it offers a package to install. A
    // manifest that cannot be read shows why (the failure prefixed, or the unreachable
    // text) and offers the repair; without a remote host it names the missing source
    // (or the broken local package) and offers no repair, which could only ask the
    // same missing host.
    QCoro::Task<bool> fetchRuntimeOffer(QCoro::Task<RuntimeManifest> (RuntimeDownloadService::*fetch)(),
                                        QString failurePrefix, QString unreachableMessage);
    bool applyRuntimeOfferManifest(const RuntimeManifest &manifest);
    QCoro::Task<> probeTrainingCapabilities(int generation, LeRobotRuntimeReport report);
    void failRun(const QString &message, bool repair, bool fallBack);
    // Online repair can run: the downloader has a usable manifest host.
    bool onlineRepair() const;
    // A local package's failure: `fault` and `repairAdvice` with a host, else the folder
    // to fix and the settings that give a runtime.
    QString localPackageFailure(const QString &fault, const QString &repairAdvice) const;

    Services services_;
    bool disposed_ = false;

    std::optional<LeRobotRuntimeReport> report_;
    bool checked_ = false;
    QString trainingDevice_ = QStringLiteral("auto");
    std::optional<LeRobotTrainingCapabilities> capabilities_;
    bool capabilitiesChecked_ = false;
    int trainingInspectionGeneration_ = 0;
    std::optional<RuntimeInstallProgress> progress_;
    std::optional<RuntimeComponent> offerComponent_;
    std::optional<RuntimePackage> offerPackage_;
    std::shared_ptr<CancelSignal> cancelToken_;
    std::optional<QString> message_;
    bool offerLoading_ = false;
    bool platformUnsupported_ = false;
    bool sourceUnconfigured_ = false;
    bool repairAvailable_ = false;
    bool canContinueExisting_ = false;
    int installRuns_ = 0; // runs started, so a caller sees whether an offer load installed
    bool updateAvailable_ = false;
};

// Whether the report's "smolvla" check is ready (true when it has none).
bool leRobotSmolVlaAvailableFromReport(const LeRobotRuntimeReport &report);
