#pragma once

#include <QFile>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// The desktop of a device played by the private sshd: an Xvfb display of the test's own
// and a socket folder that lists only it, for the remote desktop set-up script
// (`socketDirectory`). The script runs as the device's user: a folder that user cannot
// read lists nothing, and the script then falls back to display :0, which is this one
// only when no other X server on the machine had that number.
class DeviceDesktopDisplay {
public:
    DeviceDesktopDisplay() = default;
    DeviceDesktopDisplay(const DeviceDesktopDisplay &) = delete;
    DeviceDesktopDisplay &operator=(const DeviceDesktopDisplay &) = delete;
    ~DeviceDesktopDisplay()
    {
        server_.kill();
        server_.waitForFinished(5000);
    }

    // Empty when the display runs, else what failed.
    QString start(QSize size)
    {
        if (!sockets_.isValid())
            return QStringLiteral("no socket folder");
        // The server picks a free display number and writes it on its standard output.
        // It keeps its abstract socket: without it, it would take over the socket file of
        // a server already on that number, whose abstract socket clients try first.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"),
                                               QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForReadyRead(20000))
            return QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        number_ = QString::fromLatin1(server_.readLine().trimmed());
        if (!QFile::setPermissions(sockets_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
            return QStringLiteral("the socket folder cannot be opened to the device's user");
        if (!QFile::link(QStringLiteral("/tmp/.X11-unix/X") + number_, sockets_.filePath(QStringLiteral("X")) + number_))
            return QStringLiteral("the display cannot be listed in the socket folder");
        return {};
    }

    // ":N"
    QString display() const { return QLatin1Char(':') + number_; }
    QString socketFolder() const { return sockets_.path(); }

private:
    QProcess server_;
    QTemporaryDir sockets_;
    QString number_;
};
