#pragma once

#include "device_tools/ssh/ssh_command_shell.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// The device login a robot overview's state uses for a shell of its own: host, user and
// password set by the view from the connection; the port and connector are 22 and the
// application's unless a test points them elsewhere.
class ProductOverviewLogin : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY loginChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY loginChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY loginChanged)

public:
    using QObject::QObject;

    const QString &host() const { return login_.host; }
    void setHost(const QString &host);
    const QString &username() const { return login_.username; }
    void setUsername(const QString &username);
    const QString &password() const { return login_.password; }
    void setPassword(const QString &password);
    void setPortAndConnector(int port, std::shared_ptr<SshConnector> connector);
    const SshShellLogin &shellLogin() const { return login_; }

Q_SIGNALS:
    void loginChanged();

private:
    SshShellLogin login_;
};
