#pragma once

#include "device_setup/login/device_ssh_session.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A device's open login as QML passes it around: the hub hands it to the device's
// workbench, whose tools borrow its connection. The hub keeps ownership and closes it.
class DeviceSshSessionHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed over by the device hub")
    Q_PROPERTY(QString host READ host CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)

public:
    explicit DeviceSshSessionHandle(std::shared_ptr<DeviceSshSession> session, QObject *parent = nullptr)
        : QObject(parent), session_(std::move(session))
    {
    }

    const std::shared_ptr<DeviceSshSession> &session() const { return session_; }
    QString host() const { return session_ ? session_->device().address.toString() : QString(); }
    QString username() const { return session_ ? session_->credentials().username : QString(); }

private:
    std::shared_ptr<DeviceSshSession> session_;
};
