#pragma once

#include "runtime/runtime_install_progress.h"
#include "runtime/runtime_manifest.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// What the runtime gate is handed by the screen.
struct LeRobotRuntimeGateInputs {
    std::optional<RuntimeInstallProgress> progress;
    std::optional<RuntimePackage> package;
    bool isUpdate = false;
    bool loading = false;
    std::optional<QString> message;
    bool repairOffered = false;
    bool continueOffered = false;
    bool pauseOffered = false;
    bool canRetry = true;
    // No source of the runtime is set at all (with the message saying what to set).
    bool sourceUnconfigured = false;
};

// The gate's action area: the first that applies.
enum class LeRobotRuntimeGateAction {
    none,
    progress,       // an installation is shown
    loadingOffer,   // spinner: the manifest is being read
    readingLocal,   // spinner: the local package installs by itself
    resume,         // "继续下载" / "继续更新"
    start,          // "下载并继续" / "开始更新"
    continueOrRepair,
    repair,
    retry,
};

// Everything the gate draws, as texts and flags.
struct LeRobotRuntimeGateView {
    int glyph = 0;
    QString title;
    std::optional<QString> explanation;
    bool showsSummary = false;
    QString summaryDownload;
    QString summaryInstalled;
    QString summaryRequired;
    LeRobotRuntimeGateAction action = LeRobotRuntimeGateAction::none;
    QString spinnerText;
    QString primaryLabel;   // resume, start, continueOrRepair, repair, retry
    QString secondaryLabel; // "在线修复" beside "继续使用当前版本" when repair is offered too
    std::optional<QString> message;
    bool showsPause = false;
    // The progress view, while an installation is shown.
    bool determinate = false;
    double fraction = 0.0;
    QString stageText;
    QString bytesText; // empty when not shown
    bool showsLocalNote = false;
};

LeRobotRuntimeGateView leRobotRuntimeGateView(const LeRobotRuntimeGateInputs &inputs);
// The same as the map the gate's view reads ("action" by its name, absent texts null).
QVariantMap leRobotRuntimeGateViewMap(const LeRobotRuntimeGateView &view);

// "-" below 1 byte; GB from 1 GiB (one decimal below 10), else MB (one decimal below 100).
QString formatLeRobotRuntimeBytes(qint64 bytes);
