#pragma once

#include "mobile/files/mobile_file_picker.h"

#include "device_tools/ssh/client_ssh_connection.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The workspace's file section: one SFTP channel of its own on the device's shared
// connection, one folder at a time, one operation at a time. Uploads stream the picked
// file; downloads are held in memory up to 64 MiB, then handed to the save dialog. It
// closes only its channel, never the connection. Failures become the message (the SFTP
// layer's own text, else a fixed one); nothing is reported after dispose().
class MobileFileTransferController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The file section's controller is made by the device workspace.")

    // "connecting", "ready" or "failed".
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    // {name, isDirectory, size, detail}: detail is "文件夹" or the size, then the date.
    // Announced only when the listing changes: a new list resets the view showing it.
    Q_PROPERTY(QVariantList entries READ entriesValue NOTIFY entriesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(QString operationLabel READ operationLabel NOTIFY changed)
    // 0 to 1; below 0 when it cannot be measured.
    Q_PROPERTY(double progress READ progressValue NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)

public:
    static constexpr qint64 kDownloadLimit = 64LL * 1024 * 1024;

    MobileFileTransferController(std::shared_ptr<ClientSshConnection> connection,
                                 std::shared_ptr<MobileFilePicker> picker, QObject *parent = nullptr);
    ~MobileFileTransferController() override;

    // The first call opens the channel and lists the login folder.
    Q_INVOKABLE void start() { startTask(); }
    QCoro::Task<> startTask();
    // A new channel in place of the old one (not while an operation runs).
    Q_INVOKABLE void retry() { retryTask(); }
    QCoro::Task<> retryTask();
    Q_INVOKABLE void refresh() { loadTask(currentPath_, false); }
    Q_INVOKABLE void goUp();
    QCoro::Task<> goUpTask();
    // A folder of the current listing, by name.
    Q_INVOKABLE void enter(const QString &name) { enterTask(name); }
    QCoro::Task<> enterTask(QString name);
    QCoro::Task<> loadTask(QString path, bool canonicalize);
    Q_INVOKABLE void createDirectory(const QString &name) { createDirectoryTask(name); }
    QCoro::Task<> createDirectoryTask(QString name);
    Q_INVOKABLE void upload() { uploadTask(); }
    QCoro::Task<> uploadTask();
    // A file of the current listing, by name.
    Q_INVOKABLE void download(const QString &name) { downloadTask(name); }
    QCoro::Task<> downloadTask(QString name);
    Q_INVOKABLE void clearMessage();
    // Closes the channel; the SSH connection is left alone.
    Q_INVOKABLE void dispose();

    QString stage() const;
    QString currentPath() const { return currentPath_; }
    const QList<SftpEntry> &entries() const { return entries_; }
    QVariantList entriesValue() const;
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool canGoUp() const { return currentPath_ != u"/"; }
    QString operationLabel() const { return operationLabel_; }
    std::optional<double> progress() const { return progress_; }
    double progressValue() const { return progress_.value_or(-1); }
    QString message() const { return message_; }
    bool messageIsError() const { return messageIsError_; }
    bool hasChannel() const { return sftp_ != nullptr; }
    bool disposed() const { return disposed_; }

    // Path rules of the device's side: the joined child, the parent ("/" at the top),
    // whether a name is one plain component of at most 255 characters, and the file
    // name of a picked file (after its last "/" or "\").
    static QString joinRemote(const QString &folder, const QString &name);
    static QString parentRemote(const QString &path);
    static bool validName(const QString &name);
    static QString pickedFileName(const QString &name);
    // " · 2024-03-05 09:07" in local time; empty without a time.
    static QString modifiedSuffix(const std::optional<QDateTime> &time);

Q_SIGNALS:
    void changed();
    void entriesChanged();

private:
    enum class Stage { connecting, ready, failed };

    QCoro::Task<> connectChannel();
    QCoro::Task<QList<SftpEntry>> listFolder(QString path);
    const SftpEntry *entryNamed(const QString &name) const;
    bool canOperate() const { return sftp_ && !busy_ && !loading_ && !disposed_; }
    void beginOperation(const QString &label, std::optional<double> progress);
    QCoro::Task<> finishOperationAfter(QCoro::Task<> step);
    QCoro::Task<> changeFolderTask(std::function<QCoro::Task<>(SftpConnection &sftp, const QString &folder)> change,
                                   QString doneMessage);
    QCoro::Task<> downloadAndSaveTask(QString name);
    // Progress of a transfer for as long as this controller lives.
    SshProgress progressReporter();
    void finishOperation();
    void updateProgress(qint64 done, qint64 total);
    void setEntries(QList<SftpEntry> entries);
    void setError(const std::exception_ptr &error);
    void setMessage(const QString &text, bool isError);
    void closeChannel();
    void notify();

    std::shared_ptr<ClientSshConnection> connection_;
    std::shared_ptr<MobileFilePicker> picker_;
    // Shared with the steps under way, which keep a closed channel alive until they end.
    std::shared_ptr<SftpConnection> sftp_;
    Stage stage_ = Stage::connecting;
    QString currentPath_ = QStringLiteral("/");
    QList<SftpEntry> entries_;
    bool loading_ = false;
    bool busy_ = false;
    QString operationLabel_;
    std::optional<double> progress_;
    QString message_;
    bool messageIsError_ = false;
    bool started_ = false;
    bool disposed_ = false;
};
