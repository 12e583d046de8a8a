#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// Runs a program inside a private D-Bus session with gnome-keyring unlocked by a
// throwaway password, in a throwaway home folder, so no real keyring is touched. The
// session ends with the program.
namespace private_keyring {

struct Run {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output; // standard output and error together
};

// Where the tools are missing, nothing (the machine cannot host the session).
inline std::optional<QStringList> tools()
{
    const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbus.isEmpty() || keyring.isEmpty())
        return std::nullopt;
    return QStringList{dbus, keyring};
}

// `environment` is added to the program's own (e.g. a marker that it runs inside).
inline Run run(const QStringList &tools, const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment = {}, int timeoutMs = 120000)
{
    QTemporaryDir home;
    QProcessEnvironment inside = QProcessEnvironment::systemEnvironment();
    inside.insert(QStringLiteral("HOME"), home.path());
    inside.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    inside.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    inside.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    inside.insert(environment);
    inside.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess session;
    session.setProcessEnvironment(inside);
    session.setProcessChannelMode(QProcess::MergedChannels);
    // The daemon reads the unlock password on stdin.
    const QString script = QStringLiteral(
        "printf '%s' \"$1\" | \"$2\" --unlock --components=secrets >/dev/null || exit 97; shift 2; exec \"$@\"");
    QStringList command{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                        QStringLiteral("sh"), QStringLiteral("orvexdeck-test-keyring"), tools.at(1), program};
    command << arguments;
    session.start(tools.at(0), command);
    Run result;
    if (!session.waitForStarted())
        return result;
    result.finished = session.waitForFinished(timeoutMs);
    result.exitStatus = session.exitStatus();
    result.exitCode = session.exitCode();
    result.output = QString::fromLocal8Bit(session.readAll());
    return result;
}

} // namespace private_keyring
