/*
 * Measures free space by running a small Python script through the injected runner and turning its
 * marked output line into a report. A blank path is answered before any process starts. A runner
 * that throws, a non-zero exit code and unusable output all end in the same failure message, so
 * the caller gets a report in each case.
 */
#include "lerobot/storage/system_lerobot_storage_service.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Must match the text printed by the script below, or no answer is recognised.
const QString kMarker = QStringLiteral("ORVEXDECK_STORAGE_PROBE=");

QString emptyPathMessage() { return QStringLiteral("保存位置为空，请重新选择保存位置。"); }
QString probeFailedMessage()
{
    return QStringLiteral("无法检查保存位置的可用空间。请确认该磁盘已连接，并且当前用户可以访问此位置。");
}

// Climbs from the target to the nearest existing folder; the loop ends at the root, whose parent
// is itself. If even that does not exist, the working directory is measured, so the probed path
// can be unrelated to the target and has to be compared with it before the figure is used.
const char *const kProbeScript = R"PY(import json, os, shutil, sys
path = os.path.abspath(os.path.expanduser(sys.argv[1]))
while not os.path.exists(path):
    parent = os.path.dirname(path)
    if parent == path:
        break
    path = parent
if not os.path.exists(path):
    path = os.getcwd()
usage = shutil.disk_usage(path)
print("ORVEXDECK_STORAGE_PROBE=" + json.dumps({"probedPath": path, "availableBytes": usage.free}), flush=True)
)PY";

// Takes a JSON number or a text such as "1024"; other kinds give none rather than 0, which would
// read as a full disk.
std::optional<qint64> bytesOf(const QJsonValue &value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

LeRobotStorageReport failed(const QString &target, const QString &message)
{
    LeRobotStorageReport report;
    report.targetPath = target;
    report.message = message;
    return report;
}

} // namespace

SystemLeRobotStorageService::SystemLeRobotStorageService(LeRobotRuntimePaths runtime, LeRobotProbeRunner runner,
                                                         std::chrono::milliseconds limit)
    : runtime_(std::move(runtime)), runner_(std::move(runner)), limit_(limit)
{
}

LeRobotStorageReport SystemLeRobotStorageService::reportFromOutput(const QString &targetPath, const QString &output)
{
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        // Lines without the marker at their start are skipped, so other output around the answer
        // does no harm.
        if (!line.startsWith(kMarker))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line.mid(kMarker.size()).trimmed().toUtf8());
        // The first marker line decides: a broken one ends the search, and later lines are not
        // tried.
        if (!document.isObject())
            break;
        const QJsonObject object = document.object();
        const std::optional<qint64> available = bytesOf(object.value(QLatin1String("availableBytes")));
        const QString probed = object.value(QLatin1String("probedPath")).toVariant().toString().trimmed();
        if (!available || *available < 0 || probed.isEmpty())
            break;
        LeRobotStorageReport report;
        report.targetPath = targetPath;
        report.probedPath = probed;
        report.availableBytes = *available;
        return report;
    }
    return failed(targetPath, probeFailedMessage());
}

QCoro::Task<LeRobotStorageReport> SystemLeRobotStorageService::inspect(QString path)
{
    const QString target = path.trimmed();
    if (target.isEmpty())
        co_return failed(target, emptyPathMessage());
    // The target travels as its own argument, read as sys.argv[1], so quotes or spaces in it never
    // become part of the Python code.
    const QStringList arguments{QStringLiteral("-c"), QString::fromUtf8(kProbeScript), target};
    LeRobotProbeResult result;
    try {
        QCoro::Task<LeRobotProbeResult> running = runner_(runtime_.pythonExecutable(), arguments, limit_);
        result = co_await std::move(running);
    } catch (...) {
        // An exception leaves a default result, which passes through the checks below instead of
        // reaching the caller.
        result = LeRobotProbeResult{};
    }
    if (result.exitCode != 0)
        co_return failed(target, probeFailedMessage());
    co_return reportFromOutput(target, result.standardOutput);
}
