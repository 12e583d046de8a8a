#pragma once

#include <QByteArray>
#include <QString>

// The set-up script fed to "bash -se" on the device: installs x11vnc when missing,
// finds the X display and its cookie, and starts x11vnc on the device's loopback port.
// Progress is printed as "ODRD:<word>" lines.
struct RemoteDesktopScript {
    // The device's loopback port of the package proxy, 0 for none.
    int proxyPort = 0;
    int vncPort = 5901;
    // Tried when the device shows no X sockets.
    QString fallbackDisplay = QStringLiteral(":0");
    // Where the X server sockets live (tests use their own folder).
    QString socketDirectory = QStringLiteral("/tmp/.X11-unix");

    // The script text. It holds no password: it reads both from its own standard input.
    QString text() const;
    // What the shell is fed: each of the script's two first lines reads a password
    // (base64, so no byte of it can end a line or run as a command) from the line
    // right after it; then the rest of the script.
    QByteArray standardInput(const QString &sudoPassword, const QString &vncPassword) const;
    // The apt-get proxy options, empty without a proxy.
    QString aptProxyOptions() const;
};
