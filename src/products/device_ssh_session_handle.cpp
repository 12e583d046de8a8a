#include "products/device_ssh_session_handle.h"

#include "device_setup/login/device_ssh_session.h"

DeviceSshSessionHandle::DeviceSshSessionHandle(std::shared_ptr<DeviceSshSession> session, QObject *parent)
    : QObject(parent), session_(std::move(session))
{
}

QString DeviceSshSessionHandle::host() const { return session_ ? session_->device().address.toString() : QString(); }
