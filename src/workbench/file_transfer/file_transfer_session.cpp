/*
 * Runs two folder panes and a transfer queue as coroutines that suspend while the network or a
 * worker thread does the slow part. start() lists the local folder and opens SFTP; remote refresh,
 * navigation and folder creation then go through remoteGuard(), one at a time, while local
 * listings may overlap and an outdated one is ignored. Selected files become tasks that pump()
 * passes through run() to upload() or download(). notify() publishes state by syncing the task
 * model and then emitting changed(). The session can be destroyed during a co_await, so coroutines
 * that use members afterwards check a QPointer first.
 */
#include "workbench/file_transfer/file_transfer_session.h"

#include "workbench/file_transfer/file_transfer_paths.h"
#include "workbench/session/workbench_connection_rule.h"

#include "common/environment.h"
#include "common/file_system_exception.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>

namespace {

// Local reads handed to an upload per pull.
constexpr qint64 kUploadChunk = 256 * 1024;

// A transfer ended early because its task was cancelled or the session went away.
struct TransferStopped : std::exception {
    const char *what() const noexcept override { return "transfer stopped"; }
};

// Rethrows the stored error only to sort it by type: the two SSH exception types carry a text fit
// for the user, anything else gives the fallback. The pointer must not be null, as
// std::rethrow_exception requires.
QString userMessage(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const SshConnectionException &failure) {
        return failure.message();
    } catch (const SftpConnectionException &failure) {
        return failure.message();
    } catch (...) {
        return fallback;
    }
}

QString initialLocalFolder()
{
    // Whether the folder exists is not checked here; listLocal() reports one that cannot be read.
    if (auto home = OrvexEnvironment::nonBlank("HOME"))
        return *home;
    if (auto profile = OrvexEnvironment::nonBlank("USERPROFILE"))
        return *profile;
    return QDir::currentPath();
}

QString thisMachineName()
{
    QString name = QSysInfo::machineHostName();
    // The suffix has six characters, so "desk.local" becomes "desk".
    if (name.endsWith(QStringLiteral(".local")))
        name.chop(6);
    return name;
}

// Runs on a background worker: the folder's items, or nothing when it cannot be read.
// Items are not followed when listed, but their status is read through links; an item
// whose status cannot be read (a dangling link) is left out.
std::optional<QList<FileEntry>> readLocalFolder(const QString &folder)
{
    // QDirIterator yields no items both for an empty folder and for one it cannot open. Opening
    // the folder once beforehand tells the two apart, so the caller can show an error instead of
    // an empty pane.
    DIR *probe = ::opendir(QFile::encodeName(folder).constData());
    if (!probe)
        return std::nullopt;
    ::closedir(probe);
    QList<FileEntry> entries;
    QDirIterator items(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (items.hasNext()) {
        const QFileInfo info = items.nextFileInfo();
        if (!info.exists())
            continue;
        FileEntry entry{info.fileName(), info.isDir(), info.isDir() ? 0 : info.size(), std::nullopt};
        const QDateTime modified = info.lastModified();
        if (modified.isValid())
            entry.modified = modified;
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(), FileTransferPaths::lessThan);
    return entries;
}

// Ends what a session opened after the session itself has gone.
QCoro::Task<> closeInBackground(std::shared_ptr<SftpConnection> sftp, std::shared_ptr<ClientSshConnection> owned)
{
    // The channel closes before the connection that carries it. Callers drop the returned task; a
    // QCoro task starts at once and runs on without its handle, and the by-value pointers keep
    // both objects alive until the end. A null pointer means there is nothing to close, which is
    // how close() spares a shared connection.
    if (sftp)
        sftp->close();
    if (owned) {
        auto closing = owned->close();
        co_await closing;
    }
}

QString temporaryDownloadPath(const QString &target)
{
    // The time makes the name differ between attempts, and the suffix is added to the full target
    // path, so the file lies in the target's own folder and the final rename stays within one
    // directory.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return target + QStringLiteral(".orvexdeck-") + QString::number(micros) + QStringLiteral(".tmp");
}

} // namespace

// Nothing is listed or connected before start(). The three models are children of the session, so
// Qt deletes them with it.
FileTransferSession::FileTransferSession(WorkbenchDeviceLogin login, QObject *parent)
    : QObject(parent),
      login_(std::move(login)),
      localName_(thisMachineName()),
      localCwd_(initialLocalFolder()),
      localEntries_(new FileEntryListModel(this)),
      remoteEntries_(new FileEntryListModel(this)),
      taskList_(new TransferTaskListModel(this))
{
    // The lambda shares ownership of the timer, so copies of clock_ all count from the same start.
    // Elapsed time serves the progress throttle better than the time of day, which can be set
    // back.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    clock_ = [clock] { return clock->elapsed(); };
}

FileTransferSession::~FileTransferSession()
{
    dispose();
}

void FileTransferSession::notify()
{
    if (disposed_)
        return;
    // The model is synced first, so a handler of changed() finds task rows that agree with the
    // properties it reads.
    taskList_->sync(tasks());
    Q_EMIT changed();
}

void FileTransferSession::start()
{
    if (started_ || disposed_)
        return;
    // Never reset, so a second view that calls start() finds the panes as they are. The two tasks
    // below are not awaited: a slow connection does not hold up the local listing.
    started_ = true;
    listLocal();
    connect();
}

void FileTransferSession::dispose()
{
    if (disposed_)
        return;
    // Set before anything is closed: notify() falls silent at once, and coroutines that resume
    // later see the flag. The cancel flags below make a running transfer stop at its next chunk.
    disposed_ = true;
    for (const TaskPointer &task : std::as_const(tasks_))
        task->cancelRequested = true;
    close();
}

// ---- connection -------------------------------------------------------------------

QCoro::Task<> FileTransferSession::connect()
{
    if (disposed_ || connecting_ || sftp_)
        co_return;
    QPointer<FileTransferSession> self(this);
    // Stays set through the home lookup, the host name and the first listing, so retryRemote()
    // cannot replace the connection while those steps use it.
    connecting_ = true;
    remoteStage_ = RemoteStage::Connecting;
    remoteError_.clear();
    notify();

    std::exception_ptr failure;
    try {
        auto opening = openConnection();
        co_await opening;
        if (!self)
            co_return;
        if (!disposed_) {
            // The local copy keeps the channel object alive during the await even if close()
            // empties sftp_ meanwhile. Resolving "." yields the folder the SFTP server starts in,
            // which becomes the first remote folder.
            auto sftp = sftp_;
            auto resolving = sftp->canonicalize(QStringLiteral("."));
            const QString home = co_await resolving;
            if (!self)
                co_return;
            remoteFolder_ = home;
            QString hostName;
            try {
                auto connection = connection_;
                auto asking = connection->runCommand(QStringLiteral("hostname"));
                const SshCommandResult result = co_await asking;
                hostName = result.stdoutText.trimmed();
            } catch (...) {
                // The address stands in for a name the device will not tell.
            }
            if (!self)
                co_return;
            remoteHostName_ = hostName.isEmpty() ? login_.host : hostName;
            auto listing = listRemote();
            co_await listing;
            if (!self)
                co_return;
        }
    } catch (...) {
        // Only stored here and handled further down, because the session may have gone by now and
        // the members must not be touched before the check.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // dispose() may have run while the connection was still opening, when its own close() had
    // nothing to find. What openConnection() stored since then is closed here.
    if (disposed_) {
        close();
    } else if (failure) {
        // A failure can come after the channel opened, for example from the first listing. Closing
        // empties sftp_, without which connect() would refuse to run again.
        close();
        remoteStage_ = RemoteStage::Failed;
        remoteError_ = userMessage(failure, QStringLiteral("无法连接文件传输（SFTP），请检查设备连接后重试。"));
        notify();
    } else {
        remoteStage_ = RemoteStage::Ready;
        notify();
    }
    connecting_ = false;
}

QCoro::Task<> FileTransferSession::openConnection()
{
    QPointer<FileTransferSession> self(this);
    const WorkbenchDeviceLogin login = login_;
    // A channel on the device's shared connection is tried first. If there is no such connection,
    // or it yields no channel, the code falls through to opening its own.
    if (auto shared = WorkbenchConnectionRule::sharedClientConnection(login)) {
        std::shared_ptr<SftpConnection> sftp;
        try {
            auto opening = shared->openSftp();
            sftp = co_await opening;
        } catch (...) {
            // The shared connection refused a channel: this attempt opens its own.
        }
        if (sftp) {
            // Only the channel belongs to this attempt; the shared connection has other users and
            // stays open.
            if (!self) {
                sftp->close();
                co_return;
            }
            connection_ = shared;
            sftp_ = sftp;
            ownsConnection_ = false;
            co_return;
        }
        if (!self)
            co_return;
    }
    auto connecting = WorkbenchConnectionRule::openOwnConnection(
        login, WorkbenchConnectionRule::kToolConnectTimeout,
        std::make_exception_ptr(SftpConnectionException(QStringLiteral("当前 SSH 组件不支持文件传输。"))));
    std::shared_ptr<ClientSshConnection> own = co_await connecting;
    // Nobody else holds the new connection once the session is gone, so it has to be closed from
    // here.
    if (!self) {
        closeInBackground(nullptr, own);
        co_return;
    }
    // Stored before the channel is requested: if openSftp() throws, the close() in connect() finds
    // the connection and, with ownsConnection_ set, ends it.
    connection_ = own;
    ownsConnection_ = true;
    auto opening = own->openSftp();
    std::shared_ptr<SftpConnection> sftp = co_await opening;
    if (!self) {
        closeInBackground(sftp, own);
        co_return;
    }
    sftp_ = sftp;
}

void FileTransferSession::close()
{
    // The members are emptied before any closing begins, so code that runs meanwhile finds no
    // channel. With nothing open the call has no effect. ownsConnection_ is read before its reset,
    // since it decides whether the connection is closed or merely let go.
    std::shared_ptr<SftpConnection> sftp = std::move(sftp_);
    sftp_.reset();
    std::shared_ptr<ClientSshConnection> connection = std::move(connection_);
    connection_.reset();
    closeInBackground(sftp, ownsConnection_ ? connection : std::shared_ptr<ClientSshConnection>());
    ownsConnection_ = false;
}

void FileTransferSession::retryRemote()
{
    if (disposed_ || connecting_)
        return;
    // Also drops a channel that still works, because connect() returns at once while sftp_ is set.
    // The remote pane then starts again from the home folder, but remoteHistory_ is kept.
    close();
    connect();
}

// ---- remote pane ------------------------------------------------------------------

QCoro::Task<> FileTransferSession::listRemote()
{
    QPointer<FileTransferSession> self(this);
    auto sftp = sftp_;
    // Throws instead of returning, so that remoteGuard() or connect() turns the lost channel into
    // a visible message.
    if (!sftp)
        throw SftpConnectionException(QStringLiteral("SFTP 通道已关闭。"));
    auto listing = sftp->listDirectory(remoteFolder_);
    const QList<SftpEntry> listed = co_await listing;
    if (!self)
        co_return;
    QList<FileEntry> entries;
    entries.reserve(listed.size());
    for (const SftpEntry &item : listed) {
        // A name that is not one plain component could point a download outside its
        // folder; such entries are not shown.
        if (FileTransferPaths::isSingleComponent(item.name))
            entries.append(FileEntry{item.name, item.isDirectory, item.size, item.modified});
    }
    std::sort(entries.begin(), entries.end(), FileTransferPaths::lessThan);
    // The model changes only once the whole listing has arrived, so a failed one leaves the
    // previous items in place.
    remoteEntries_->setEntries(std::move(entries));
}

QCoro::Task<> FileTransferSession::remoteGuard(std::function<QCoro::Task<>()> action)
{
    if (disposed_ || !sftp_ || remoteBusy_)
        co_return;
    QPointer<FileTransferSession> self(this);
    // Set before the first suspension, so a second operation started from the event loop meets the
    // check above. Each path on which the session survives resets it below.
    remoteBusy_ = true;
    notify();
    QString failure;
    try {
        // The lambda lives in this coroutine's parameter, which keeps its captures valid across
        // the awaits inside it. Starting it from a temporary would leave those captures dangling.
        auto running = action();
        co_await running;
    } catch (...) {
        failure = userMessage(std::current_exception(), QStringLiteral("操作失败，请重试。"));
    }
    if (!self)
        co_return;
    // Empty after a success, which clears the message of an earlier failure. The selection is
    // dropped in both cases.
    remoteOperationError_ = failure;
    remoteBusy_ = false;
    remoteEntries_->clearSelection();
    notify();
}

void FileTransferSession::refreshRemote()
{
    remoteGuard([this]() -> QCoro::Task<> {
        auto listing = listRemote();
        co_await listing;
    });
}

void FileTransferSession::remoteUp()
{
    if (!remoteCanUp())
        return;
    remoteGuard([this]() -> QCoro::Task<> {
        QPointer<FileTransferSession> self(this);
        remoteHistory_.append(remoteFolder_);
        auto sftp = sftp_;
        // The device resolves the path, so remoteFolder_ holds what the server reports and not
        // just the text cut by parent().
        auto resolving = sftp->canonicalize(FileTransferPaths::parent(remoteFolder_));
        const QString target = co_await resolving;
        if (!self)
            co_return;
        remoteFolder_ = target;
        auto listing = listRemote();
        co_await listing;
    });
}

void FileTransferSession::enterRemote(const QString &name)
{
    const FileEntry *entry = remoteEntries_->entryNamed(name);
    if (!entry || !entry->isDirectory)
        return;
    // The name is captured by value because the caller's string may be gone when the coroutine
    // resumes.
    remoteGuard([this, name]() -> QCoro::Task<> {
        QPointer<FileTransferSession> self(this);
        remoteHistory_.append(remoteFolder_);
        auto sftp = sftp_;
        auto resolving = sftp->canonicalize(FileTransferPaths::join(remoteFolder_, name));
        const QString target = co_await resolving;
        if (!self)
            co_return;
        remoteFolder_ = target;
        auto listing = listRemote();
        co_await listing;
    });
}

void FileTransferSession::remoteBack()
{
    if (remoteHistory_.isEmpty())
        return;
    remoteGuard([this]() -> QCoro::Task<> {
        // takeLast() needs a non-empty list, and remoteGuard() has run the handlers of changed()
        // since the first check.
        if (remoteHistory_.isEmpty())
            co_return;
        // The folder being left is not recorded, so going back has no way forward again.
        remoteFolder_ = remoteHistory_.takeLast();
        auto listing = listRemote();
        co_await listing;
    });
}

void FileTransferSession::remoteMkdir(const QString &name)
{
    remoteGuard([this, name]() -> QCoro::Task<> {
        QPointer<FileTransferSession> self(this);
        auto sftp = sftp_;
        auto creating = sftp->createDirectory(FileTransferPaths::join(remoteFolder_, name));
        co_await creating;
        if (!self)
            co_return;
        // Reached only if the folder was created; a failure goes straight to remoteGuard() and its
        // message.
        auto listing = listRemote();
        co_await listing;
    });
}

void FileTransferSession::toggleRemote(const QString &name)
{
    remoteEntries_->toggle(name);
    notify();
}

// ---- local pane -------------------------------------------------------------------

QCoro::Task<> FileTransferSession::listLocal()
{
    if (disposed_)
        co_return;
    QPointer<FileTransferSession> self(this);
    localLoading_ = true;
    notify();
    const QString folder = localCwd_;
    // The worker gets its own copy of the path and never touches the session, so it may outlive
    // it.
    QFuture<std::optional<QList<FileEntry>>> reading = QtConcurrent::run(readLocalFolder, folder);
    const std::optional<QList<FileEntry>> entries = co_await reading;
    if (!self)
        co_return;
    // A listing of a folder the pane has left since is stale: the newer one shows.
    if (folder == localCwd_) {
        // On failure the old items stay visible beside the error. The loading flag is cleared only
        // by a listing of the current folder: after a quick move from A to B, the result for A
        // leaves it set until B arrives.
        if (entries) {
            localEntries_->setEntries(*entries);
            localError_.clear();
        } else {
            localError_ = QStringLiteral("无法读取目录，请检查文件权限后重试。");
        }
        localLoading_ = false;
        localEntries_->clearSelection();
    }
    notify();
}

void FileTransferSession::refreshLocal()
{
    listLocal();
}

bool FileTransferSession::localCanUp() const
{
    // parent() returns "/" unchanged, so the root compares equal and there is no way up.
    return FileTransferPaths::parent(localCwd_) != localCwd_;
}

void FileTransferSession::localUp()
{
    if (!localCanUp())
        return;
    localHistory_.append(localCwd_);
    // Cut from the text without asking the file system: after entering a linked folder, going up
    // returns to the folder that holds the link.
    localCwd_ = FileTransferPaths::parent(localCwd_);
    listLocal();
}

void FileTransferSession::enterLocal(const QString &name)
{
    const FileEntry *entry = localEntries_->entryNamed(name);
    if (!entry || !entry->isDirectory)
        return;
    localHistory_.append(localCwd_);
    localCwd_ = FileTransferPaths::join(localCwd_, name);
    listLocal();
}

void FileTransferSession::localBack()
{
    if (localHistory_.isEmpty())
        return;
    localCwd_ = localHistory_.takeLast();
    listLocal();
}

void FileTransferSession::localMkdir(const QString &name)
{
    if (disposed_)
        return;
    // Creates one level only and fails if a parent is missing. The message stays until a listing
    // of the current folder succeeds.
    if (!QDir().mkdir(FileTransferPaths::join(localCwd_, name))) {
        localError_ = QStringLiteral("新建文件夹失败，请检查目录权限后重试。");
        notify();
        return;
    }
    listLocal();
}

void FileTransferSession::toggleLocal(const QString &name)
{
    localEntries_->toggle(name);
    notify();
}

void FileTransferSession::setLocalFolder(const QString &folder)
{
    localCwd_ = folder;
    listLocal();
}

// ---- queue ------------------------------------------------------------------------

void FileTransferSession::sendToRemote()
{
    queueSelection(TransferDirection::Upload);
}

void FileTransferSession::sendToLocal()
{
    queueSelection(TransferDirection::Download);
}

void FileTransferSession::queueSelection(TransferDirection::Value direction)
{
    // Without a channel the selection is left alone, so the user can send it after reconnecting.
    if (disposed_ || !sftp_)
        return;
    FileEntryListModel *source = direction == TransferDirection::Upload ? localEntries_ : remoteEntries_;
    for (const QString &name : source->selection()) {
        const FileEntry *found = source->entryNamed(name);
        if (!found || found->isDirectory)
            continue;
        auto task = std::make_shared<TransferTask>();
        task->id = nextTaskId_++;
        task->name = found->name;
        task->direction = direction;
        task->size = found->size;
        // Both paths are fixed now, from the folders open in the panes at this moment. Browsing
        // elsewhere later does not redirect a queued file.
        task->localPath = FileTransferPaths::join(localCwd_, found->name);
        task->remotePath = FileTransferPaths::join(remoteFolder_, found->name);
        tasks_.append(task);
    }
    source->clearSelection();
    notify();
    // Returns at once if the worker is already busy; its loop looks for queued tasks again after
    // each file and finds the new ones.
    pump();
}

QList<TransferTask> FileTransferSession::tasks() const
{
    // Hands out copies, so what the worker changes later does not show in a list already given to
    // a caller.
    QList<TransferTask> copy;
    copy.reserve(tasks_.size());
    for (const TaskPointer &task : tasks_)
        copy.append(*task);
    return copy;
}

int FileTransferSession::doneCount() const
{
    return int(std::count_if(tasks_.begin(), tasks_.end(),
                             [](const TaskPointer &task) { return task->status == TransferStatus::Done; }));
}

bool FileTransferSession::hasFinishedTasks() const
{
    return std::any_of(tasks_.begin(), tasks_.end(),
                       [](const TaskPointer &task) { return TransferStatus::isFinished(task->status); });
}

FileTransferSession::TaskPointer FileTransferSession::findTask(quint64 id) const
{
    for (const TaskPointer &task : tasks_)
        if (task->id == id)
            return task;
    return nullptr;
}

void FileTransferSession::cancel(TransferTask &task)
{
    if (TransferStatus::isFinished(task.status))
        return;
    // A running task keeps its status: the transfer notices the flag at its next chunk and pump()
    // then sets the outcome. A task that is not running has nobody to do that, so it ends here.
    task.cancelRequested = true;
    if (task.status != TransferStatus::Running)
        task.status = TransferStatus::Canceled;
}

void FileTransferSession::cancelTask(quint64 id)
{
    if (TaskPointer task = findTask(id)) {
        cancel(*task);
        notify();
    }
}

void FileTransferSession::removeTask(quint64 id)
{
    TaskPointer task = findTask(id);
    // The worker still holds a running task, and removing it would let the transfer go on unseen.
    // It has to be cancelled first.
    if (!task || task->status == TransferStatus::Running)
        return;
    tasks_.removeOne(task);
    notify();
}

void FileTransferSession::clearFinished()
{
    tasks_.removeIf([](const TaskPointer &task) { return TransferStatus::isFinished(task->status); });
    notify();
}

void FileTransferSession::cancelAll()
{
    for (const TaskPointer &task : std::as_const(tasks_))
        cancel(*task);
    notify();
}

void FileTransferSession::pauseAll()
{
    // The file in transfer runs to its end; the worker stops before the next one. Files queued
    // while paused stay Queued until startAll().
    queueRunning_ = false;
    for (const TaskPointer &task : std::as_const(tasks_))
        if (task->status == TransferStatus::Queued)
            task->status = TransferStatus::Paused;
    notify();
}

void FileTransferSession::startAll()
{
    queueRunning_ = true;
    for (const TaskPointer &task : std::as_const(tasks_)) {
        // Cancelled tasks are not revived. A failed one starts again from the first byte, and its
        // cancel flag is cleared because pump() would otherwise cancel it straight away.
        if (task->status == TransferStatus::Paused || task->status == TransferStatus::Failed) {
            task->status = TransferStatus::Queued;
            task->cancelRequested = false;
        }
    }
    notify();
    pump();
}

// ---- the worker -------------------------------------------------------------------

QCoro::Task<> FileTransferSession::pump()
{
    // Queueing and startAll() both call this; the flag keeps a second call from running another
    // transfer beside the first.
    if (pumping_ || disposed_)
        co_return;
    QPointer<FileTransferSession> self(this);
    pumping_ = true;
    while (!disposed_ && queueRunning_) {
        // Searched afresh each round, because tasks can be added, removed or paused during the
        // awaits and an iterator would not survive that. The shared pointer taken below keeps the
        // task alive even if the list changes.
        const auto next = std::find_if(tasks_.begin(), tasks_.end(), [](const TaskPointer &task) {
            return task->status == TransferStatus::Queued;
        });
        if (next == tasks_.end())
            break;
        const TaskPointer task = *next;
        if (task->cancelRequested) {
            task->status = TransferStatus::Canceled;
            notify();
            continue;
        }
        task->status = TransferStatus::Running;
        task->transferred = 0;
        notify();
        // Becomes true only when run() returns without throwing. After an exception the task's
        // cancel flag, not the exception type, tells a cancelled transfer from a failed one.
        bool completed = false;
        try {
            auto running = run(task);
            co_await running;
            completed = true;
        } catch (...) {
            // A task keeps no failure text: its status says what the user needs.
        }
        if (!self)
            co_return;
        // A transfer that completed before a late cancel reached it is in place: it
        // counts as done rather than pretending nothing was moved.
        if (completed)
            task->status = TransferStatus::Done;
        else
            task->status = task->cancelRequested ? TransferStatus::Canceled : TransferStatus::Failed;
        if (completed) {
            auto refreshing = refreshTargetOf(task);
            co_await refreshing;
            if (!self)
                co_return;
        }
        notify();
    }
    pumping_ = false;
}

std::function<void(qint64, qint64)> FileTransferSession::progressReporter(const TaskPointer &task)
{
    QPointer<FileTransferSession> self(this);
    // Shared, so copies of the callback keep one common time. With a callback made at 1000 ms, a
    // report at 1100 only stores the byte count, one at 1160 is announced, and the next follows no
    // earlier than 1310.
    auto reference = std::make_shared<qint64>(clock_());
    return [self, task, reference](qint64 done, qint64) {
        if (!self)
            return;
        task->transferred = done;
        const qint64 now = self->clock_();
        if (now - *reference >= kProgressIntervalMs) {
            *reference = now;
            self->notify();
        }
    };
}

QCoro::Task<> FileTransferSession::run(TaskPointer task)
{
    auto sftp = sftp_;
    // Fails the task, and pump() goes on: with the channel gone, the queued tasks fail one after
    // another until startAll() queues them again.
    if (!sftp)
        throw FileSystemException(QStringLiteral("未连接"), task->remotePath);
    if (task->direction == TransferDirection::Upload) {
        auto uploading = upload(task, sftp);
        co_await uploading;
    } else {
        auto downloading = download(task, sftp);
        co_await downloading;
    }
}

QCoro::Task<> FileTransferSession::upload(TaskPointer task, std::shared_ptr<SftpConnection> sftp)
{
    // A QFile cannot be copied; the shared pointer lets the chunk source own it for as long as the
    // upload pulls from it.
    auto file = std::make_shared<QFile>(task->localPath);
    if (!file->open(QIODevice::ReadOnly))
        throw FileSystemException::cannotRead(task->localPath, file->errorString());
    QPointer<FileTransferSession> self(this);
    // A stop fails the upload, so the SSH layer drops its temporary file and whatever
    // the device held at the target stays as it was.
    SshChunkSource chunks = [file, task, self]() -> QCoro::Task<std::optional<QByteArray>> {
        if (task->cancelRequested || !self || self->disposed_)
            throw TransferStopped();
        if (file->atEnd())
            co_return std::nullopt;
        // A file of 600 KB goes out as 256, 256 and 88 KB, then the end is signalled. An empty
        // read before the end is an error, since passing it on would make no headway.
        QByteArray chunk = file->read(kUploadChunk);
        if (chunk.isEmpty())
            throw FileSystemException::cannotRead(task->localPath, file->errorString());
        co_return chunk;
    };
    auto uploading = sftp->uploadStream(task->remotePath, task->size, std::move(chunks), progressReporter(task));
    co_await uploading;
}

QCoro::Task<> FileTransferSession::download(TaskPointer task, std::shared_ptr<SftpConnection> sftp)
{
    QPointer<FileTransferSession> self(this);
    // A listed size of 10 MB allows 11 MB, leaving room for a file that grew since the listing. A
    // size below 1 counts as unknown and allows 129 MB, since some files, such as those in /proc,
    // report 0 bytes yet have content.
    const qint64 cap = task->size >= 1 ? task->size + kGrowthSlack : kUnknownSizeCap;
    // The bytes go to a sibling that replaces the target only once complete, so a
    // failed or cancelled download never damages a file that was already there.
    const QString temporary = temporaryDownloadPath(task->localPath);
    QFile out(temporary);
    // NewOnly makes the open fail if the name is already taken, so an existing file is not
    // overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw FileSystemException(QStringLiteral("无法写入本机文件，请检查目录权限后重试。"), task->localPath,
                                  out.errorString());
    std::unique_ptr<SftpDownloadStream> stream = sftp->downloadStream(task->remotePath, cap, progressReporter(task));
    bool stopped = false;
    try {
        for (;;) {
            auto reading = stream->next();
            const std::optional<QByteArray> chunk = co_await reading;
            // The end is tested before the cancel flag, so a cancel that comes after the last
            // chunk lets the file finish and count as done.
            if (!chunk)
                break;
            if (task->cancelRequested || !self || self->disposed_) {
                stopped = true;
                stream->cancel();
                break;
            }
            if (out.write(*chunk) != chunk->size())
                throw FileSystemException(QStringLiteral("无法写入本机文件，请检查磁盘空间后重试。"), task->localPath,
                                          out.errorString());
        }
    } catch (...) {
        // Uses only locals and the task, so the partial file is removed even when the session has
        // gone.
        out.close();
        out.remove();
        throw;
    }
    // Buffered bytes may fail to reach the disk only now, and close() returns no result, so the
    // flush is checked before the file may replace the target.
    const bool flushed = out.flush();
    out.close();
    if (stopped || !flushed) {
        QFile::remove(temporary);
        // Throwing keeps pump() from taking a stopped download for a completed one.
        if (stopped)
            throw TransferStopped();
        throw FileSystemException(QStringLiteral("无法写入本机文件，请检查磁盘空间后重试。"), task->localPath);
    }
    // POSIX rename replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(task->localPath).constData()) != 0) {
        QFile::remove(temporary);
        throw FileSystemException(QStringLiteral("无法写入本机文件，请检查目录权限后重试。"), task->localPath);
    }
}

QCoro::Task<> FileTransferSession::refreshTargetOf(TaskPointer task)
{
    if (task->direction == TransferDirection::Download) {
        // Lists the folder open now, which need not be the one the file went to.
        auto listing = listLocal();
        co_await listing;
        co_return;
    }
    // A remote operation in progress ends with its own listing, and a second one beside it would
    // fill the same model.
    if (!sftp_ || remoteBusy_)
        co_return;
    try {
        // Runs outside remoteGuard(), so the pane is not marked busy and its error text stays as
        // it was.
        auto listing = listRemote();
        co_await listing;
    } catch (...) {
        // The queue goes on whether or not the remote folder could be listed again.
    }
}
