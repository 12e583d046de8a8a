/*
 * Drives the phone's file view over one SFTP channel: connecting, browsing folders, creating
 * folders, uploading and downloading. connectChannel opens the channel and lists the start folder;
 * a retry closes the old channel and runs it again. Browsing goes through loadTask under loading_,
 * while changes and transfers run under busy_, from beginOperation to finishOperationAfter. The
 * object can be disposed or destroyed during a wait, so the coroutines copy the shared channel
 * pointer and use a QPointer to see whether the object still exists. The listing is replaced only
 * after a new one has arrived.
 */
#include "mobile/files/mobile_file_transfer_controller.h"

#include "mobile/files/mobile_file_size.h"

#include "device_tools/ssh/ssh_exceptions.h"
#include "workbench/file_transfer/file_transfer_paths.h"

#include <QPointer>

namespace {

const QString kFileTransferFailed = QStringLiteral("文件操作失败，请稍后重试。");
constexpr int kMaxNameLength = 255;

} // namespace

MobileFileTransferController::MobileFileTransferController(std::shared_ptr<ClientSshConnection> connection,
                                                           std::shared_ptr<MobileFilePicker> picker, QObject *parent)
    : QObject(parent), connection_(std::move(connection)), picker_(std::move(picker))
{
}

MobileFileTransferController::~MobileFileTransferController()
{
    dispose();
}

// Silent after dispose(), so a coroutine that ends late can still call it.
void MobileFileTransferController::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

QString MobileFileTransferController::stage() const
{
    switch (stage_) {
    case Stage::ready:
        return QStringLiteral("ready");
    case Stage::failed:
        return QStringLiteral("failed");
    case Stage::connecting:
        break;
    }
    return QStringLiteral("connecting");
}

QString MobileFileTransferController::joinRemote(const QString &folder, const QString &name)
{
    return FileTransferPaths::join(folder.isEmpty() ? QStringLiteral("/") : folder, name);
}

QString MobileFileTransferController::parentRemote(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("/") : FileTransferPaths::parent(path);
}

bool MobileFileTransferController::validName(const QString &name)
{
    // size() counts UTF-16 units, so the limit of 255 is on those and not on encoded bytes.
    return FileTransferPaths::isSingleComponent(name) && name.size() <= kMaxNameLength;
}

QString MobileFileTransferController::pickedFileName(const QString &name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    // "docs\a.txt" becomes "docs/a.txt" and gives "a.txt". Without a slash lastIndexOf() is -1, so
    // mid(0) keeps the whole name; a name that ends in a slash gives an empty one.
    return path.mid(path.lastIndexOf(u'/') + 1).trimmed();
}

QString MobileFileTransferController::modifiedSuffix(const std::optional<QDateTime> &time)
{
    // An unknown time adds nothing, so the detail is then only the size or the folder label.
    if (!time || !time->isValid())
        return QString();
    return QStringLiteral(" · ") + time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QVariantList MobileFileTransferController::entriesValue() const
{
    QVariantList list;
    for (const SftpEntry &entry : entries_) {
        const QString detail = entry.isDirectory ? QStringLiteral("文件夹") : formatFileSize(entry.size);
        list.append(QVariantMap{{QStringLiteral("name"), entry.name},
                                {QStringLiteral("isDirectory"), entry.isDirectory},
                                {QStringLiteral("size"), entry.size},
                                {QStringLiteral("detail"), detail + modifiedSuffix(entry.modified)}});
    }
    return list;
}

// The pointer goes into entries_ and is valid only until the next setEntries(); copy the entry
// before waiting.
const SftpEntry *MobileFileTransferController::entryNamed(const QString &name) const
{
    for (const SftpEntry &entry : entries_) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// Sends entriesChanged alone; callers that also changed other state call notify() themselves.
void MobileFileTransferController::setEntries(QList<SftpEntry> entries)
{
    entries_ = std::move(entries);
    if (!disposed_)
        Q_EMIT entriesChanged();
}

// Only stores the text. The caller notifies afterwards, so the message and other changes go out in
// one signal.
void MobileFileTransferController::setMessage(const QString &text, bool isError)
{
    message_ = text;
    messageIsError_ = isError;
}

void MobileFileTransferController::setError(const std::exception_ptr &error)
{
    try {
        // Rethrown to sort it by type: an SftpConnectionException brings its own text for the
        // user, anything else gets the general one.
        std::rethrow_exception(error);
    } catch (const SftpConnectionException &sftp) {
        setMessage(sftp.message(), true);
        return;
    } catch (...) {
    }
    setMessage(kFileTransferFailed, true);
}

void MobileFileTransferController::clearMessage()
{
    if (message_.isEmpty())
        return;
    message_.clear();
    notify();
}

// Closes the channel and gives up this object's share. A coroutine with its own copy still holds a
// valid object, though a closed channel.
void MobileFileTransferController::closeChannel()
{
    if (sftp_) {
        sftp_->close();
        sftp_.reset();
    }
}

// A listing of the device: names that would leave their folder are not shown.
QCoro::Task<QList<SftpEntry>> MobileFileTransferController::listFolder(QString path)
{
    const std::shared_ptr<SftpConnection> sftp = sftp_;
    if (!sftp)
        throw SftpConnectionException(QStringLiteral("SFTP 通道已关闭。"));
    auto listing = sftp->listDirectory(std::move(path));
    // No member is used after this wait, so the object's end needs no check here.
    QList<SftpEntry> listed = co_await std::move(listing);
    listed.removeIf([](const SftpEntry &entry) { return !FileTransferPaths::isSingleComponent(entry.name); });
    co_return listed;
}

QCoro::Task<> MobileFileTransferController::startTask()
{
    if (started_ || disposed_)
        co_return;
    // Never reset, not even after a failure: later attempts go through retryTask().
    started_ = true;
    auto connecting = connectChannel();
    co_await std::move(connecting);
}

QCoro::Task<> MobileFileTransferController::retryTask()
{
    // A retry closes the channel, which would cut off a running operation.
    if (disposed_ || busy_)
        co_return;
    closeChannel();
    stage_ = Stage::connecting;
    message_.clear();
    notify();
    auto connecting = connectChannel();
    co_await std::move(connecting);
}

QCoro::Task<> MobileFileTransferController::connectChannel()
{
    QPointer<MobileFileTransferController> self(this);
    try {
        // Thrown inside the try block, so a missing connection ends in the failed stage like any
        // other error.
        if (!connection_)
            throw SftpConnectionException(QStringLiteral("SFTP 通道已关闭。"));
        auto opening = connection_->openSftp();
        std::unique_ptr<SftpConnection> opened = co_await std::move(opening);
        // The new channel is not in sftp_ yet, so dispose() could not have closed it; it has to be
        // closed here.
        if (!self || disposed_) {
            opened->close();
            co_return;
        }
        sftp_ = std::move(opened);
        const std::shared_ptr<SftpConnection> sftp = sftp_;
        // In SFTP "." stands for the folder the session starts in, normally the user's home.
        auto resolving = sftp->canonicalize(QStringLiteral("."));
        const QString home = co_await std::move(resolving);
        if (!self || disposed_)
            co_return;
        auto listing = listFolder(home);
        QList<SftpEntry> listed = co_await std::move(listing);
        if (!self || disposed_)
            co_return;
        currentPath_ = home;
        setEntries(std::move(listed));
        stage_ = Stage::ready;
        message_.clear();
        notify();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self || disposed_)
            co_return;
        // If the channel opened but the first listing failed, sftp_ stays set until a retry or
        // dispose() closes it.
        stage_ = Stage::failed;
        setError(error);
        notify();
    }
}

QCoro::Task<> MobileFileTransferController::loadTask(QString path, bool canonicalize)
{
    // One listing at a time, and none while an operation is using the current folder.
    if (!sftp_ || loading_ || busy_ || disposed_)
        co_return;
    QPointer<MobileFileTransferController> self(this);
    loading_ = true;
    message_.clear();
    notify();
    try {
        const std::shared_ptr<SftpConnection> sftp = sftp_;
        QString target = currentPath_;
        // The server turns the path into its absolute form, which then becomes currentPath_, so
        // going up starts from a resolved path. Without this flag `path` is ignored and the
        // current folder is listed again.
        if (canonicalize) {
            auto resolving = sftp->canonicalize(path);
            target = co_await std::move(resolving);
        }
        auto listing = listFolder(target);
        QList<SftpEntry> listed = co_await std::move(listing);
        if (!self)
            co_return;
        // Path and entries change together, after the listing has arrived; a failed load leaves
        // the old folder on show.
        if (!disposed_) {
            currentPath_ = target;
            setEntries(std::move(listed));
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self)
            co_return;
        if (!disposed_)
            setError(error);
    }
    // Reached after success and failure alike; otherwise the check at the top would refuse all
    // later loads.
    loading_ = false;
    notify();
}

void MobileFileTransferController::goUp()
{
    // A QCoro task starts at once and goes on when its handle is dropped, so nothing has to wait
    // for it.
    goUpTask();
}

QCoro::Task<> MobileFileTransferController::goUpTask()
{
    if (canGoUp()) {
        auto loading = loadTask(parentRemote(currentPath_), true);
        co_await std::move(loading);
    }
}

QCoro::Task<> MobileFileTransferController::enterTask(QString name)
{
    // The name is looked up in the listing on show; an unknown name or a file does nothing.
    const SftpEntry *entry = entryNamed(name);
    if (!entry || !entry->isDirectory)
        co_return;
    auto loading = loadTask(joinRemote(currentPath_, name), true);
    co_await std::move(loading);
}

// Without a value for `progress` the operation has no measurable share. The previous message is
// cleared, so a message seen afterwards belongs to this operation.
void MobileFileTransferController::beginOperation(const QString &label, std::optional<double> progress)
{
    busy_ = true;
    operationLabel_ = label;
    progress_ = progress;
    message_.clear();
    notify();
}

// Sends no signal: finishOperationAfter() notifies once the state and the message are both in
// place.
void MobileFileTransferController::finishOperation()
{
    busy_ = false;
    operationLabel_.clear();
    progress_.reset();
}

void MobileFileTransferController::updateProgress(qint64 done, qint64 total)
{
    if (disposed_)
        return;
    // A total of zero or less gives no share, which also avoids dividing by zero. 50 of 200 gives
    // 0.25, and a count beyond the total stays at 1.0.
    progress_ = total <= 0 ? std::nullopt : std::optional<double>(std::clamp(double(done) / double(total), 0.0, 1.0));
    notify();
}

QCoro::Task<> MobileFileTransferController::createDirectoryTask(QString name)
{
    name = name.trimmed();
    // Tested before canOperate(), so a bad name is reported even when nothing can be started.
    if (!validName(name)) {
        setMessage(QStringLiteral("文件夹名称不能包含路径分隔符。"), true);
        notify();
        co_return;
    }
    if (!canOperate())
        co_return;
    // Must come before the step is made: a QCoro task runs as soon as it is called, so the change
    // is already under way when finishOperationAfter() receives it.
    beginOperation(QStringLiteral("正在创建 ") + name, std::nullopt);
    auto creating = finishOperationAfter(changeFolderTask(
        [name](SftpConnection &sftp, const QString &folder) { return sftp.createDirectory(joinRemote(folder, name)); },
        QStringLiteral("已创建文件夹 ") + name + QStringLiteral("。")));
    co_await std::move(creating);
}

// The operation begun for `step` ends with it; its failure becomes the message.
QCoro::Task<> MobileFileTransferController::finishOperationAfter(QCoro::Task<> step)
{
    QPointer<MobileFileTransferController> self(this);
    try {
        // An error must not pass this point, or busy_ would stay set and loadTask() and
        // retryTask() would refuse from then on.
        co_await std::move(step);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self)
            setError(error);
    }
    if (!self)
        co_return;
    finishOperation();
    notify();
}

// One change to the current folder on the channel, then its listing again.
QCoro::Task<> MobileFileTransferController::changeFolderTask(
    std::function<QCoro::Task<>(SftpConnection &sftp, const QString &folder)> change, QString doneMessage)
{
    QPointer<MobileFileTransferController> self(this);
    const std::shared_ptr<SftpConnection> sftp = sftp_;
    // Taken once, so the change and the listing after it concern the same folder.
    const QString folder = currentPath_;
    // `change`, `sftp` and `folder` belong to this coroutine's frame, so what the step captured or
    // refers to lasts through the wait.
    auto changing = change(*sftp, folder);
    co_await std::move(changing);
    auto listing = listFolder(folder);
    QList<SftpEntry> listed = co_await std::move(listing);
    if (!self)
        co_return;
    setEntries(std::move(listed));
    // Set only once the fresh listing is in. If the change or the listing throws, this line is
    // skipped and the error becomes the message.
    setMessage(doneMessage, false);
}

SshProgress MobileFileTransferController::progressReporter()
{
    // Holds a guarded pointer instead of `this`, because a transfer may still report after the
    // controller is gone.
    return [self = QPointer<MobileFileTransferController>(this)](qint64 done, qint64 total) {
        if (self)
            self->updateProgress(done, total);
    };
}

QCoro::Task<> MobileFileTransferController::uploadTask()
{
    if (!canOperate() || !picker_)
        co_return;
    QPointer<MobileFileTransferController> self(this);
    std::optional<MobilePickedFile> picked;
    try {
        auto picking = picker_->pickUpload();
        picked = co_await std::move(picking);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self && !disposed_) {
            setError(error);
            notify();
        }
        co_return;
    }
    // A cancelled dialog leaves no message.
    if (!self || disposed_ || !picked)
        co_return;
    // The dialog was open meanwhile: another step may have taken the channel.
    if (!canOperate())
        co_return;
    const QString name = pickedFileName(picked->name);
    if (!validName(name)) {
        setMessage(QStringLiteral("无法使用该文件名称。"), true);
        notify();
        co_return;
    }
    beginOperation(QStringLiteral("正在上传 ") + name, 0.0);
    auto uploading = finishOperationAfter(changeFolderTask(
        [name, file = std::move(*picked), progress = progressReporter()](SftpConnection &sftp, const QString &folder) {
            // The file is opened only here, when the upload starts. If that fails, the exception
            // passes through changeFolderTask() to finishOperationAfter(), which shows its text.
            return sftp.uploadStream(joinRemote(folder, name), file.size, file.open(), progress);
        },
        QStringLiteral("已上传 ") + name + QStringLiteral("。")));
    co_await std::move(uploading);
}

QCoro::Task<> MobileFileTransferController::downloadTask(QString name)
{
    const SftpEntry *found = entryNamed(name);
    if (!found || found->isDirectory || !canOperate() || !picker_)
        co_return;
    // A copy, because `found` points into entries_, which a new listing replaces.
    const SftpEntry entry = *found;
    // Refused by the listed size before anything is transferred. downloadBytes() gets the same
    // limit again, since the file may have changed after the listing.
    if (entry.size > kDownloadLimit) {
        setMessage(QStringLiteral("文件超过移动端单次下载上限（") + formatFileSize(kDownloadLimit) + QStringLiteral("）。"),
                   true);
        notify();
        co_return;
    }
    beginOperation(QStringLiteral("正在下载 ") + entry.name, 0.0);
    auto downloading = finishOperationAfter(downloadAndSaveTask(entry.name));
    co_await std::move(downloading);
}

QCoro::Task<> MobileFileTransferController::downloadAndSaveTask(QString name)
{
    QPointer<MobileFileTransferController> self(this);
    const std::shared_ptr<SftpConnection> sftp = sftp_;
    // Copies of both pointers keep the channel and the picker alive through the waits, even if the
    // controller goes.
    const std::shared_ptr<MobileFilePicker> picker = picker_;
    auto downloading = sftp->downloadBytes(joinRemote(currentPath_, name), kDownloadLimit, progressReporter());
    // The whole file is held in memory until it is saved.
    const QByteArray bytes = co_await std::move(downloading);
    // After dispose() the bytes are dropped and no save dialog opens.
    if (!self || disposed_)
        co_return;
    auto saving = picker->saveDownload(bytes, name);
    const bool saved = co_await std::move(saving);
    // When nothing was saved the message stays empty, as beginOperation() left it.
    if (self && saved)
        setMessage(QStringLiteral("已保存 ") + name + QStringLiteral("。"), false);
}

void MobileFileTransferController::dispose()
{
    if (disposed_)
        return;
    // Set before the channel closes, so a wait that fails because of the closing finds the flag
    // and reports nothing.
    disposed_ = true;
    closeChannel();
}
