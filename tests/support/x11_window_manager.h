#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

// openbox on the display in $DISPLAY, for tests where the window manager does the work
// (maximising, a frame around the window). Its output goes to a file: read back when it
// fails, and never a full pipe that stalls it. One that quits before it is ready is
// started again, a few times.
namespace x11_window_manager {

// Only stops a hung wait; nothing is measured against it.
constexpr int kGiveUpMs = 60000;

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kGiveUpMs))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Waits without an event loop: for programs that drive other processes only.
inline bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kGiveUpMs) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// Ready means done starting: openbox names itself on the root window early in its start,
// before it handles the windows that ask to be shown, and a window shown then may stay
// unmapped for good. The command it runs once started marks the end.
inline bool start(QProcess &windowManager, const QString &logFile)
{
    windowManager.setProcessChannelMode(QProcess::MergedChannels);
    windowManager.setStandardOutputFile(logFile, QIODevice::Append);
    const QString startedMark = logFile + QStringLiteral(".started");
    for (int attempt = 0; attempt < 3; ++attempt) {
        QFile::remove(startedMark);
        windowManager.start(QStringLiteral("openbox"),
                            {QStringLiteral("--startup"), QStringLiteral("touch ") + startedMark});
        if (!windowManager.waitForStarted(kGiveUpMs))
            return false;
        const bool ready = waitFor([&] {
            // Without an event loop, only a wait notices that it ended.
            return windowManager.waitForFinished(0) || QFile::exists(startedMark);
        });
        if (ready && windowManager.state() != QProcess::NotRunning)
            return true;
        windowManager.waitForFinished(kGiveUpMs);
    }
    return false;
}

inline QByteArray logOf(const QString &logFile)
{
    QFile log(logFile);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no output)");
}

} // namespace x11_window_manager
