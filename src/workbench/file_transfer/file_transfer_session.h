#pragma once

#include "workbench/file_transfer/file_entry.h"
#include "workbench/file_transfer/file_entry_list_model.h"
#include "workbench/file_transfer/remote_stage.h"
#include "workbench/file_transfer/transfer_task.h"
#include "workbench/file_transfer/transfer_task_list_model.h"
#include "workbench/session/workbench_device_login.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// The two-pane file transfer of one device: the local pane browses this computer,
// the remote pane the device over SFTP, and files selected in one pane are queued for
// the folder open in the other. One worker runs the queue a file at a time.
//
// The workbench constructs it from the device's login (with the shared connection of
// the device's open login, when there is one) and calls dispose() when the user
// leaves the device. Views call start() when they are made and never dispose it.
class FileTransferSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("File transfer sessions are created by the device workbench.")
    Q_PROPERTY(QString host READ host CONSTANT)
    Q_PROPERTY(QString localName READ localName CONSTANT)
    Q_PROPERTY(RemoteStage::Value remoteStage READ remoteStage NOTIFY changed)
    Q_PROPERTY(QString remoteError READ remoteError NOTIFY changed)
    Q_PROPERTY(QString remoteHostName READ remoteHostName NOTIFY changed)
    Q_PROPERTY(QString localCwd READ localCwd NOTIFY changed)
    Q_PROPERTY(bool localLoading READ localLoading NOTIFY changed)
    Q_PROPERTY(QString localError READ localError NOTIFY changed)
    Q_PROPERTY(bool localCanUp READ localCanUp NOTIFY changed)
    Q_PROPERTY(bool localCanBack READ localCanBack NOTIFY changed)
    Q_PROPERTY(int localSelectionCount READ localSelectionCount NOTIFY changed)
    Q_PROPERTY(QString remoteFolder READ remoteFolder NOTIFY changed)
    Q_PROPERTY(bool remoteBusy READ remoteBusy NOTIFY changed)
    Q_PROPERTY(QString remoteOperationError READ remoteOperationError NOTIFY changed)
    Q_PROPERTY(bool remoteCanUp READ remoteCanUp NOTIFY changed)
    Q_PROPERTY(bool remoteCanBack READ remoteCanBack NOTIFY changed)
    Q_PROPERTY(int remoteSelectionCount READ remoteSelectionCount NOTIFY changed)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY changed)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY changed)
    Q_PROPERTY(bool hasFinishedTasks READ hasFinishedTasks NOTIFY changed)
    Q_PROPERTY(FileEntryListModel *localEntries READ localEntriesModel CONSTANT)
    Q_PROPERTY(FileEntryListModel *remoteEntries READ remoteEntriesModel CONSTANT)
    Q_PROPERTY(TransferTaskListModel *taskList READ taskListModel CONSTANT)

public:
    // Running transfers announce their progress at most this often.
    static constexpr qint64 kProgressIntervalMs = 150;
    // The download cap of a file listed without a size, and the slack over a listed size.
    static constexpr qint64 kUnknownSizeCap = 128LL * 1024 * 1024 + 1024 * 1024;
    static constexpr qint64 kGrowthSlack = 1024 * 1024;

    explicit FileTransferSession(WorkbenchDeviceLogin login, QObject *parent = nullptr);
    ~FileTransferSession() override;

    // Once per session: lists the local folder and connects the remote pane.
    Q_INVOKABLE void start();
    // Connects the remote pane; never throws. Nothing while connecting, once disposed
    // or while a channel is open.
    QCoro::Task<> connect();
    Q_INVOKABLE void retryRemote();
    // Cancels every task, closes what this session opened; nothing is announced after.
    void dispose();

    // Remote pane. A remote operation started while another runs is dropped.
    Q_INVOKABLE void refreshRemote();
    Q_INVOKABLE void remoteUp();
    Q_INVOKABLE void enterRemote(const QString &name);
    Q_INVOKABLE void remoteBack();
    Q_INVOKABLE void remoteMkdir(const QString &name);
    Q_INVOKABLE void toggleRemote(const QString &name);

    // Local pane.
    Q_INVOKABLE void refreshLocal();
    Q_INVOKABLE void localUp();
    Q_INVOKABLE void enterLocal(const QString &name);
    Q_INVOKABLE void localBack();
    Q_INVOKABLE void localMkdir(const QString &name);
    Q_INVOKABLE void toggleLocal(const QString &name);

    // Queue the selected files of one pane for the folder open in the other.
    Q_INVOKABLE void sendToRemote();
    Q_INVOKABLE void sendToLocal();

    // The queue; tasks are named by id.
    QList<TransferTask> tasks() const;
    Q_INVOKABLE void cancelTask(quint64 id);
    Q_INVOKABLE void removeTask(quint64 id);
    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE void cancelAll();
    Q_INVOKABLE void pauseAll();
    Q_INVOKABLE void startAll();

    QString host() const { return login_.host; }
    QString localName() const { return localName_; }
    RemoteStage::Value remoteStage() const { return remoteStage_; }
    QString remoteError() const { return remoteError_; }
    QString remoteHostName() const { return remoteHostName_; }
    QString localCwd() const { return localCwd_; }
    bool localLoading() const { return localLoading_; }
    QString localError() const { return localError_; }
    bool localCanUp() const;
    bool localCanBack() const { return !localHistory_.isEmpty(); }
    const QStringList &localSelection() const { return localEntries_->selection(); }
    int localSelectionCount() const { return int(localSelection().size()); }
    const QList<FileEntry> &localEntries() const { return localEntries_->entries(); }
    QString remoteFolder() const { return remoteFolder_; }
    bool remoteBusy() const { return remoteBusy_; }
    QString remoteOperationError() const { return remoteOperationError_; }
    bool remoteCanUp() const { return remoteFolder_ != u"/"; }
    bool remoteCanBack() const { return !remoteHistory_.isEmpty(); }
    const QStringList &remoteSelection() const { return remoteEntries_->selection(); }
    int remoteSelectionCount() const { return int(remoteSelection().size()); }
    const QList<FileEntry> &remoteEntries() const { return remoteEntries_->entries(); }
    const QStringList &remoteHistory() const { return remoteHistory_; }
    int doneCount() const;
    int taskCount() const { return int(tasks_.size()); }
    bool hasFinishedTasks() const;
    bool isConnecting() const { return connecting_; }
    bool isPumping() const { return pumping_; }
    bool isDisposed() const { return disposed_; }
    // Whether the connection in use was opened by this session.
    bool ownsConnection() const { return ownsConnection_; }
    FileEntryListModel *localEntriesModel() const { return localEntries_; }
    FileEntryListModel *remoteEntriesModel() const { return remoteEntries_; }
    TransferTaskListModel *taskListModel() const { return taskList_; }

    // The clock of the progress throttle, in milliseconds (tests drive their own).
    void setProgressClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    // Moves the local pane to a folder, dropping nothing from the history (tests).
    void setLocalFolder(const QString &folder);

Q_SIGNALS:
    void changed();

private:
    using TaskPointer = std::shared_ptr<TransferTask>;

    void notify();
    QCoro::Task<> openConnection();
    void close();
    QCoro::Task<> listRemote();
    QCoro::Task<> listLocal();
    QCoro::Task<> remoteGuard(std::function<QCoro::Task<>()> action);
    QCoro::Task<> pump();
    QCoro::Task<> run(TaskPointer task);
    QCoro::Task<> upload(TaskPointer task, std::shared_ptr<SftpConnection> sftp);
    QCoro::Task<> download(TaskPointer task, std::shared_ptr<SftpConnection> sftp);
    QCoro::Task<> refreshTargetOf(TaskPointer task);
    void queueSelection(TransferDirection::Value direction);
    TaskPointer findTask(quint64 id) const;
    void cancel(TransferTask &task);
    std::function<void(qint64, qint64)> progressReporter(const TaskPointer &task);

    WorkbenchDeviceLogin login_;
    std::shared_ptr<ClientSshConnection> connection_;
    std::shared_ptr<SftpConnection> sftp_;
    bool ownsConnection_ = false;
    RemoteStage::Value remoteStage_ = RemoteStage::Connecting;
    QString remoteError_;
    QString remoteHostName_;
    bool connecting_ = false;
    bool disposed_ = false;
    bool started_ = false;

    QString localName_;
    QString localCwd_;
    FileEntryListModel *localEntries_;
    QStringList localHistory_;
    bool localLoading_ = false;
    QString localError_;

    QString remoteFolder_ = QStringLiteral("/");
    FileEntryListModel *remoteEntries_;
    QStringList remoteHistory_;
    bool remoteBusy_ = false;
    QString remoteOperationError_;

    QList<TaskPointer> tasks_;
    TransferTaskListModel *taskList_;
    quint64 nextTaskId_ = 1;
    bool pumping_ = false;
    bool queueRunning_ = true;
    std::function<qint64()> clock_;
};
