/*
 * Finds the descendants of a process from a ps listing and ends them together with it, either as a
 * coroutine or blocking. Both ways list first, send SIGTERM, poll until the grace is over and then
 * send SIGKILL. The listing has to come before the first signal: once a parent ends, its children
 * get another parent and can no longer be traced to the task. If the listing fails, the descendant
 * list is empty and the task itself is still signalled.
 */
#include "lerobot/runner/lerobot_process_tree.h"

#include "lerobot/runner/lerobot_process_wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds kPollInterval(50);

// The trailing "=" after each column name suppresses the header, so each line is just a pid and
// its parent's pid. The caller owns ps and must keep it alive until the output is read.
QProcess *startPs(QProcess &ps)
{
    ps.setProgram(QStringLiteral("ps"));
    ps.setArguments({QStringLiteral("-axo"), QStringLiteral("pid=,ppid=")});
    ps.setStandardInputFile(QProcess::nullDevice());
    ps.setStandardErrorFile(QProcess::nullDevice());
    ps.start();
    return &ps;
}

// The list holds parents before their children, so walking it backwards signals children first.
// For 10 with children 20 and 40, and 30 under 20, the list is 20, 30, 40 and the signals go to
// 40, 30, 20, 10. The guard matters because kill() with pid 0 would signal the caller's own group.
void signalAll(const QList<qint64> &descendants, qint64 pid, int signal)
{
    for (auto it = descendants.crbegin(); it != descendants.crend(); ++it)
        ::kill(static_cast<pid_t>(*it), signal);
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), signal);
}

bool anyAlive(const QList<qint64> &descendants, qint64 pid)
{
    return leRobotProcessAlive(pid)
           || std::any_of(descendants.begin(), descendants.end(), [](qint64 child) { return leRobotProcessAlive(child); });
}

void killRemaining(const QList<qint64> &descendants, qint64 pid)
{
    signalAll(descendants, pid, SIGKILL);
    // The task leads its own group; whatever it started after the listing goes too.
    const pid_t group = ::getpgid(static_cast<pid_t>(pid));
    // Only a group that pid itself leads is signalled; a task still in the application's group
    // would take the application down with it. For a pid that is gone getpgid gives -1, which does
    // not match.
    if (group == static_cast<pid_t>(pid))
        ::killpg(group, SIGKILL);
}

} // namespace

bool leRobotProcessAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the pid can be signalled. A zombie still
    // answers, hence the look at its state below.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The state letter follows the program name, which may itself hold spaces and parentheses, so
    // the last ')' counts: in "42 (a) b) Z 1" the letter two places after it is Z.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

QList<qint64> leRobotDescendantsFromListing(const QString &listing, qint64 pid)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QHash<qint64, QList<qint64>> children;
    for (const QString &line : listing.split(u'\n')) {
        const QStringList fields = line.trimmed().split(blanks, Qt::SkipEmptyParts);
        if (fields.size() != 2)
            continue;
        bool pidOk = false;
        bool parentOk = false;
        const qint64 child = fields.at(0).toLongLong(&pidOk);
        const qint64 parent = fields.at(1).toLongLong(&parentOk);
        if (pidOk && parentOk && child != parent)
            children[parent] << child;
    }
    QList<qint64> descendants;
    // Depth first, each child directly before its own descendants, the order signalAll needs. The
    // contains check ends cycles and duplicates, and the depth limit bounds the recursion: depth 0
    // adds the first level, depth 64 the last.
    const std::function<void(qint64, int)> walk = [&](qint64 parent, int depth) {
        if (depth > 64)
            return;
        for (qint64 child : children.value(parent)) {
            if (descendants.contains(child))
                continue;
            descendants << child;
            walk(child, depth + 1);
        }
    };
    walk(pid, 0);
    return descendants;
}

QList<qint64> listLeRobotDescendants(qint64 pid)
{
    QProcess ps;
    startPs(ps);
    if (!ps.waitForFinished(5000) || ps.exitStatus() != QProcess::NormalExit || ps.exitCode() != 0)
        return {};
    return leRobotDescendantsFromListing(QString::fromLocal8Bit(ps.readAllStandardOutput()), pid);
}

LeRobotProcessTreeTerminator leRobotProcessTreeTerminator(std::chrono::milliseconds grace)
{
    // The coroutine reads grace from this closure, not from its own frame, so a caller must keep
    // the returned terminator alive until the task it gave has finished.
    return [grace](QPointer<QProcess> process, qint64 pid) -> QCoro::Task<> {
        QList<qint64> descendants;
        {
            // Listed without blocking the UI thread.
            auto ps = std::make_unique<QProcess>();
            startPs(*ps);
            const std::chrono::milliseconds listingLimit(5000);
            auto ended = waitForLeRobotProcessEnd(ps.get(), listingLimit);
            const bool listed = co_await ended;
            // The wait also reports true when ps could not start, so the error is checked as well.
            if (listed && ps->error() != QProcess::FailedToStart && ps->exitStatus() == QProcess::NormalExit
                && ps->exitCode() == 0)
                descendants = leRobotDescendantsFromListing(QString::fromLocal8Bit(ps->readAllStandardOutput()), pid);
        }
        signalAll(descendants, pid, SIGTERM);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < grace.count()) {
            // A QProcess deleted meanwhile leaves a null pointer here and counts as no longer
            // running.
            const bool taskRunning = process && process->state() != QProcess::NotRunning;
            if (!taskRunning && !std::any_of(descendants.begin(), descendants.end(),
                                             [](qint64 child) { return leRobotProcessAlive(child); }))
                co_return;
            auto pause = pauseLeRobotTask(kPollInterval);
            co_await pause;
        }
        killRemaining(descendants, pid);
    };
}

void terminateLeRobotProcessTreeNow(qint64 pid, std::chrono::milliseconds grace)
{
    if (pid <= 0)
        return;
    const QList<qint64> descendants = listLeRobotDescendants(pid);
    signalAll(descendants, pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms, a fifth of the coroutine's interval, since the caller is blocked
    // meanwhile. A child not yet reaped is a zombie and counts as ended, so it does not use up the
    // grace.
    while (anyAlive(descendants, pid) && waited.elapsed() < grace.count())
        QThread::msleep(static_cast<unsigned long>(kPollInterval.count() / 5));
    killRemaining(descendants, pid);
}
