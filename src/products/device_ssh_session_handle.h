#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class DeviceSshSession;

// A device's open SSH login as QML passes it around (the `sshSession` of a product
// connection). It shares the session and never closes it: the opener does.
class DeviceSshSessionHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("SSH session handles are made by whoever opened the login.")
    Q_PROPERTY(QString host READ host CONSTANT)

public:
    explicit DeviceSshSessionHandle(std::shared_ptr<DeviceSshSession> session, QObject *parent = nullptr);

    const std::shared_ptr<DeviceSshSession> &session() const { return session_; }
    QString host() const;

private:
    std::shared_ptr<DeviceSshSession> session_;
};
