#pragma once

#include "device_tools/ssh/ssh_test_support.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "mobile/devices/mobile_connected_device.h"
#include "mobile/files/mobile_file_picker.h"
#include "support/coro_test_support.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <QProcess>

#include <memory>
#include <optional>

namespace mobile_workspace_test {

// A device connected from the phone whose one session is a login to the private sshd.
struct PhoneDeviceOnSshd {
    ssh_test::IsolatedConnector connector;
    MobileConnectedDevice device;

    bool open(const SshdFixture &sshd, const QString &productType = QStringLiteral("JETSON_ORIN_NANO"),
              const QString &serial = QStringLiteral("JN-2041"))
    {
        std::shared_ptr<SshConnection> connection;
        try {
            connection = ssh_test::await(connector->connect(ssh_test::profileFor(sshd)));
        } catch (...) {
            return false;
        }
        device.device.productType = productType;
        device.device.serial = serial;
        device.device.address = QHostAddress(sshd.host());
        device.device.port = sshd.port();
        device.credentials = {sshd.user(), sshd.password()};
        device.session = std::make_shared<DeviceSshSession>(device.device, device.credentials, connection);
        return true;
    }

    std::shared_ptr<ClientSshConnection> connection() const
    {
        return std::dynamic_pointer_cast<ClientSshConnection>(device.session->connection());
    }
};

// The processes of the device's user whose command line matches `pattern` (pgrep -f).
inline int remoteProcesses(const SshdFixture &sshd, const QString &pattern)
{
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-c"), QStringLiteral("-u"), sshd.user(), QStringLiteral("-f"),
                                           QStringLiteral("--"), pattern});
    pgrep.waitForFinished(10000);
    return QString::fromLatin1(pgrep.readAllStandardOutput()).trimmed().toInt();
}

// The login shells the phone's terminal starts ("… -l" as the user).
inline int remoteLoginShells(const SshdFixture &sshd)
{
    return remoteProcesses(sshd, QStringLiteral("sh -l$"));
}

// A picker that hands over what the test gives it and records the saves.
class ScriptedFilePicker : public MobileFilePicker {
public:
    std::optional<MobilePickedFile> next;
    bool acceptSave = true;
    QByteArray savedBytes;
    QString savedName;
    int saves = 0;

    QCoro::Task<std::optional<MobilePickedFile>> pickUpload() override { co_return next; }
    QCoro::Task<bool> saveDownload(QByteArray bytes, QString suggestedName) override
    {
        ++saves;
        savedName = suggestedName;
        if (acceptSave)
            savedBytes = bytes;
        co_return acceptSave;
    }
};

} // namespace mobile_workspace_test
