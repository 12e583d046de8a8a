/*
 * Measures free space by running df on a worker thread and reading its text back, so the awaiting
 * caller's thread stays free meanwhile. A failed start, a timeout, a bad exit or an unreadable
 * figure ends as nothing rather than as an exception.
 */
#include "runtime/runtime_disk_space_probe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

constexpr int kDfLimitMs = 10000;

std::optional<qint64> askDf(const QString &path)
{
    QProcess df;
    df.start(QStringLiteral("df"), {QStringLiteral("-Pk"), path});
    if (!df.waitForFinished(kDfLimitMs)) {
        df.kill();
        // Reaps the killed process, so the QProcess isn't destroyed while it still runs.
        df.waitForFinished(1000);
        return std::nullopt;
    }
    if (df.exitStatus() != QProcess::NormalExit || df.exitCode() != 0)
        return std::nullopt;
    return parseDfAvailableBytes(QString::fromLocal8Bit(df.readAllStandardOutput()));
}

} // namespace

std::optional<qint64> parseDfAvailableBytes(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.size() < 2)
        return std::nullopt;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList fields = lines.last().trimmed().split(space);
    if (fields.size() < 4)
        return std::nullopt;
    bool ok = false;
    const qint64 blocks = fields.at(3).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // A last line of "/dev/sda1 1000 400 600 40% /" has 600 at index 3, giving 614400 bytes.
    return blocks * 1024;
}

QCoro::Task<std::optional<qint64>> defaultRuntimeDiskSpaceProbe(QString path)
{
    QFuture<std::optional<qint64>> running = QtConcurrent::run([path] { return askDf(path); });
    const std::optional<qint64> available = co_await running;
    co_return available;
}
