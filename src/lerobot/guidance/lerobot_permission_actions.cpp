/*
 * Carries out what the permission guidance offers: on Linux its command runs in a terminal window,
 * on macOS and Windows a settings target is opened. The functions that start programs are passed
 * in as arguments, so the choice of program and arguments is separate from the launching. The
 * terminal path reports only that a terminal was started, not how the command ended; the settings
 * path waits for the exit code.
 */
#include "lerobot/guidance/lerobot_permission_actions.h"

#include "common/shell_quote.h"
#include "lerobot/runner/lerobot_process_wait.h"

#include <QProcess>

#include <memory>

namespace {

// printf with the text as one single-quoted argument.
QString printLine(const QString &format, const QString &text)
{
    // The format lands between single quotes unescaped, so it must not contain one. The text is an
    // argument of printf rather than part of the format, so percent signs in it are printed as
    // they are.
    return QStringLiteral("printf '") + format + QStringLiteral("' ") + shellQuote(text);
}

// The only commands a terminal may run: those the guidance itself offers.
bool isGuidanceCommand(const QString &command)
{
    // The guidance of all three platforms is searched, so a match does not tell the platform; the
    // caller checks that separately. The comparison is exact.
    for (const LeRobotHostPlatform platform :
         {LeRobotHostPlatform::macos, LeRobotHostPlatform::windows, LeRobotHostPlatform::linux}) {
        for (const LeRobotPermissionGuidance &guidance :
             {serialPermissionGuidance(platform), cameraPermissionGuidance(platform)}) {
            if (guidance.terminalCommand && *guidance.terminalCommand == command)
                return true;
        }
    }
    return false;
}

} // namespace

bool startLeRobotDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

QCoro::Task<std::optional<int>> runLeRobotTool(QString program, QStringList arguments)
{
    // Owned by the coroutine, so the process object outlives the suspension below and is released
    // on every return.
    auto process = std::make_unique<QProcess>();
    process->start(program, arguments);
    QCoro::Task<bool> waiting = waitForLeRobotProcessEnd(process.get(), std::chrono::seconds(30));
    const bool ended = co_await std::move(waiting);
    if (!ended) {
        // The process is killed and given up to one second to finish before its object is
        // destroyed; this short wait blocks the thread.
        process->kill();
        process->waitForFinished(1000);
        co_return std::nullopt;
    }
    // An exit code means something only after a normal exit, so a failed start or a crash gives
    // none instead of a number.
    if (process->error() == QProcess::FailedToStart || process->exitStatus() != QProcess::NormalExit)
        co_return std::nullopt;
    co_return process->exitCode();
}

QString leRobotPermissionTerminalScript(const QString &command)
{
    // The command appears twice: quoted to be shown, then bare to be executed. Its status is saved
    // on the very next line because the following printf would overwrite $?. The read keeps the
    // window open until Enter, and the shell then exits with the saved status.
    const QStringList lines{
        printLine(QStringLiteral("%s\\n"), QStringLiteral("OrvexDeck 需要系统权限。请确认下面的命令，并按提示输入登录密码：")),
        printLine(QStringLiteral("%s\\n\\n"), command),
        command,
        QStringLiteral("ORVEXDECK_STATUS=$?"),
        printLine(QStringLiteral("\\n%s\\n"), QStringLiteral("命令已结束。若执行成功，请注销并重新登录，然后回到 OrvexDeck 重试。")),
        printLine(QStringLiteral("%s\\n"), QStringLiteral("按 Enter 关闭此终端。")),
        QStringLiteral("read -r _"),
        QStringLiteral("exit \"$ORVEXDECK_STATUS\""),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QCoro::Task<bool> openLeRobotPermissionTerminal(LeRobotHostPlatform platform, QString command,
                                                LeRobotDetachedStarter start)
{
    const QString trimmed = command.trimmed();
    if (platform != LeRobotHostPlatform::linux || trimmed.isEmpty() || !isGuidanceCommand(trimmed))
        co_return false;
    const QString script = leRobotPermissionTerminalScript(trimmed);
    // Tried in this order; the second part is what each terminal expects before the command to
    // run, and kitty takes the command directly.
    const QList<std::pair<QString, QStringList>> terminals{
        {QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("kitty"), {}},
        {QStringLiteral("alacritty"), {QStringLiteral("-e")}},
    };
    for (const auto &[program, leading] : terminals) {
        // The whole script is one argument of bash, so it needs no further quoting. The first
        // successful start ends the loop, so at most one terminal is reported as opened.
        if (start(program, leading + QStringList{QStringLiteral("bash"), QStringLiteral("-lc"), script}))
            co_return true;
    }
    co_return false;
}

QCoro::Task<bool> openLeRobotPermissionSettings(LeRobotHostPlatform platform, QString target, LeRobotToolRunner run)
{
    QString program;
    QStringList arguments;
    switch (platform) {
    case LeRobotHostPlatform::macos:
        program = QStringLiteral("open");
        arguments = {target};
        break;
    case LeRobotHostPlatform::windows:
        program = QStringLiteral("cmd");
        // start takes a quoted first argument as the window title; the empty argument fills that
        // place so that target is opened instead.
        arguments = {QStringLiteral("/c"), QStringLiteral("start"), QString(), target};
        break;
    case LeRobotHostPlatform::linux:
        co_return false;
    }
    QCoro::Task<std::optional<int>> running = run(program, arguments);
    const std::optional<int> exitCode = co_await std::move(running);
    // No exit code and a nonzero one both count as failure.
    co_return exitCode.has_value() && *exitCode == 0;
}
