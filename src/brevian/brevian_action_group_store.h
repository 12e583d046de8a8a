#pragma once

#include "brevian/brevian_action_row.h"

#include "device_tools/ssh/ssh_command_shell.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The arm's action groups, one SQLite file "<name>.d6a" each in the robot's ActionGroups
// folder, read and written with the robot's own python3 over SSH. Every operation opens
// its own connection (12 s to connect, the host key checked) and closes it before it
// ends, whether it succeeded or not; the folder, once found, is kept. Failures are
// BrevianActionGroupException, or the SSH layer's SshConnectionException unchanged.
// Operations may outlive the store.
class BrevianActionGroupStore {
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{12000};

    explicit BrevianActionGroupStore(SshShellLogin login);

    const SshShellLogin &login() const { return shared_->login; }
    // The folder the first operation found; nothing before.
    std::optional<QString> folder() const { return shared_->folder; }

    QCoro::Task<QStringList> list();
    QCoro::Task<QList<BrevianActionRow>> read(QString name);
    // Replaces the group's frames (making its file when there is none).
    QCoro::Task<> save(QString name, QList<BrevianActionRow> rows);
    // A missing group is not an error.
    QCoro::Task<> remove(QString name);
    QCoro::Task<> removeAll();

private:
    struct Shared {
        SshShellLogin login;
        std::optional<QString> folder;
    };
    // Connects, finds the folder, runs `command(folder)` and closes the connection.
    static QCoro::Task<SshCommandResult> runInFolder(std::shared_ptr<Shared> shared,
                                                     std::function<QString(const QString &)> command);
    static QCoro::Task<QString> locate(std::shared_ptr<Shared> shared, std::shared_ptr<SshConnection> connection);

    std::shared_ptr<Shared> shared_;
};
