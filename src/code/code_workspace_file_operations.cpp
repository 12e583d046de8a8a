// The workspace's operations that change the device's files other than by editing:
// create, rename, delete, copy, move, uploads and downloads.
#include "code/code_time_stamp.h"
#include "code/code_workspace_session.h"

#include "code/code_atomic_upload.h"
#include "code/code_local_download.h"
#include "code/code_remote_paths.h"
#include "code/code_transfer_budget.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session_gone.h"
#include "common/file_system_exception.h"
#include "workbench/file_transfer/file_transfer_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


using CodeWorkspaceSessionDetail::SessionGone;

namespace {

QString quoted(const QString &name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

QString uploadLimitText() { return FileTransferFormat::bytes(CodeWorkspaceLimits::maxUploadBytes); }

// A source reading a local file chunk by chunk.
SshChunkSource localFileSource(const QString &path)
{
    // QFile cannot be copied, so the closure holds it through a shared_ptr; copies of the closure
    // then read on from one common position.
    auto file = std::make_shared<QFile>(path);
    return [file]() -> QCoro::Task<std::optional<QByteArray>> {
        // Opens on the first call, so a file that cannot be opened fails when the first chunk is
        // asked for. Callers must stop at nullopt: the file is closed by then, and a further call
        // would open it again and read from the start.
        if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
            throw FileSystemException::cannotRead(file->fileName(), file->errorString());
        const QByteArray chunk = file->read(256 * 1024);
        // read() gives an empty array both at the end and on an error, so error() has to tell them
        // apart. A 600 KiB file yields chunks of 256, 256 and 88 KiB, then an empty read and
        // nullopt.
        if (chunk.isEmpty()) {
            if (file->error() != QFileDevice::NoError)
                throw FileSystemException::cannotRead(file->fileName(), file->errorString());
            file->close();
            co_return std::nullopt;
        }
        co_return QByteArray(chunk);
    };
}

} // namespace

// Returns the trimmed name, which callers must use in place of their argument: " a.txt " becomes
// "a.txt". For a bad name such as "a/b" or ".." it sets errorMessage_, notifies and returns
// nullopt, so the caller just leaves without reporting again.
std::optional<QString> CodeWorkspaceSession::validatedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    std::optional<QString> failure;
    if (trimmed.isEmpty() || trimmed == u"." || trimmed == u"..")
        failure = QStringLiteral("请输入有效的名称。");
    else if (trimmed.contains(u'/') || trimmed.contains(u'\\') || trimmed.contains(QChar(0)))
        failure = QStringLiteral("名称中不能包含路径分隔符。");
    if (failure) {
        errorMessage_ = failure;
        notify();
        return std::nullopt;
    }
    return trimmed;
}

// Looks in directoryCache_ and not on the device. A folder without a cached listing counts as
// empty, so callers await loadDirectory for that folder before they rely on the answer. The
// comparison is exact, including case.
std::optional<CodeWorkspaceEntry> CodeWorkspaceSession::findChild(const QString &folder, const QString &name) const
{
    for (const CodeWorkspaceEntry &entry : directoryCache_.value(folder)) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

// Works on the cached listing, like findChild. exceptPath leaves out the entry being renamed, so
// that it is not taken for a clash with itself.
void CodeWorkspaceSession::throwIfNameExists(const QString &folder, const QString &name,
                                             const QString &exceptPath) const
{
    for (const CodeWorkspaceEntry &entry : directoryCache_.value(folder)) {
        if (entry.name == name && entry.path != exceptPath)
            throw CodeWorkspaceException(quoted(name) + QStringLiteral("已存在，请使用其它名称。"));
    }
}

// Supplies the test for a taken name, answered from the cached listing; the result is therefore
// only as fresh as the folder's last load.
QString CodeWorkspaceSession::availableName(const QString &folder, const QString &name) const
{
    return CodeRemotePaths::availableName(
        name, [this, &folder](const QString &candidate) { return findChild(folder, candidate).has_value(); });
}

QCoro::Task<> CodeWorkspaceSession::createFile(QString folder, QString name)
{
    const std::optional<QString> valid = validatedName(name);
    if (!valid || !readyForAction())
        co_return;
    // The session can be destroyed while a co_await is pending. QPointer then turns null, which
    // tells the code after the wait that members must not be touched; it throws SessionGone
    // instead.
    QPointer<CodeWorkspaceSession> self(this);
    const QString path = CodeRemotePaths::join(folder, *valid);
    // A coroutine lambda reads its captures from the closure object and not from its own frame, so
    // a closure has to stay alive until the body has finished. Keeping it in a named local across
    // the co_await of guard ensures that.
    Action action = [this, self, folder, path, valid]() -> QCoro::Task<> {
        // The local shared_ptr keeps this connection alive and in use through all the waits below,
        // even if sftp_ changes meanwhile.
        const auto sftp = sftp_;
        // Loading comes before the name check because throwIfNameExists sees just the cache;
        // without it, a name taken on the device could go unnoticed and the write below would go
        // to that path.
        auto listing = loadDirectory(folder);
        co_await listing;
        throwIfNameExists(folder, *valid);
        auto writing = CodeAtomicUpload::writeFile(sftp, path, QByteArray());
        co_await writing;
        if (!self)
            throw SessionGone();
        auto relisting = loadDirectory(folder);
        co_await relisting;
    };
    auto guarded = guard(action);
    const bool done = co_await guarded;
    // The order of the tests matters: errorMessage_ is a member, so self must be known to be alive
    // before it is read. A message left by the action also keeps the new file from being opened.
    if (done && self && !errorMessage_) {
        auto opening = openFile(path);
        co_await opening;
    }
}

QCoro::Task<> CodeWorkspaceSession::createDirectory(QString folder, QString name)
{
    const std::optional<QString> valid = validatedName(name);
    if (!valid || !readyForAction())
        co_return;
    QPointer<CodeWorkspaceSession> self(this);
    Action action = [this, self, folder, valid]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        auto listing = loadDirectory(folder);
        co_await listing;
        throwIfNameExists(folder, *valid);
        auto creating = sftp->createDirectory(CodeRemotePaths::join(folder, *valid));
        co_await creating;
        if (!self)
            throw SessionGone();
        auto relisting = loadDirectory(folder);
        co_await relisting;
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Gives open documents their new paths after a rename or move. When /w/a becomes /w/b, an open
// /w/a/x.txt is to become /w/b/x.txt; a path that relocated() returns unchanged is skipped.
void CodeWorkspaceSession::relocateOpenDocuments(const QString &from, const QString &to)
{
    for (int i = 0; i < documents_.size(); ++i) {
        const QString moved = CodeRemotePaths::relocated(documents_[i].path, from, to);
        if (moved == documents_[i].path)
            continue;
        // Must run while documents_[i] still has its old path. After replaceDocument the
        // comparison would fail, and activePath_ would go on naming a path that no document has.
        if (activePath_ == documents_[i].path)
            activePath_ = moved;
        // Changes a copy, since documents are replaced as whole values. content and savedContent
        // go along untouched, so unsaved edits survive the rename.
        CodeWorkspaceDocument document = documents_[i];
        document.path = moved;
        replaceDocument(i, document);
    }
}

// Moves the cached listings and the expanded folders to the new paths. Both the keys and the paths
// inside the lists must change, or lookups by folder and by entry would disagree. Entry names are
// not changed here, so callers reload the folders concerned afterwards. A new hash is built
// because keys cannot be altered in place.
void CodeWorkspaceSession::relocateDirectoryCache(const QString &from, const QString &to)
{
    QHash<QString, QList<CodeWorkspaceEntry>> cache;
    for (auto it = directoryCache_.cbegin(); it != directoryCache_.cend(); ++it) {
        QList<CodeWorkspaceEntry> entries = it.value();
        for (CodeWorkspaceEntry &entry : entries)
            entry.path = CodeRemotePaths::relocated(entry.path, from, to);
        cache.insert(CodeRemotePaths::relocated(it.key(), from, to), entries);
    }
    directoryCache_ = cache;
    QSet<QString> expanded;
    for (const QString &path : std::as_const(expanded_))
        expanded.insert(CodeRemotePaths::relocated(path, from, to));
    expanded_ = expanded;
}

// Shared by renameEntry and moveEntry. The device goes first and local state follows only on
// success, so a failed rename leaves documents and cache as they were.
QCoro::Task<> CodeWorkspaceSession::renameOnDevice(std::shared_ptr<SftpConnection> sftp, QString from, QString to)
{
    QPointer<CodeWorkspaceSession> self(this);
    auto renaming = sftp->rename(from, to);
    co_await renaming;
    if (!self)
        throw SessionGone();
    relocateOpenDocuments(from, to);
    relocateDirectoryCache(from, to);
}

QCoro::Task<> CodeWorkspaceSession::renameEntry(CodeWorkspaceEntry entry, QString newName)
{
    const std::optional<QString> valid = validatedName(newName);
    // The comparison uses the trimmed name, so entering "a.txt " for a.txt counts as no change and
    // ends without a message.
    if (!valid || !readyForAction() || *valid == entry.name)
        co_return;
    QPointer<CodeWorkspaceSession> self(this);
    const QString parent = CodeRemotePaths::dirname(entry.path);
    const QString target = CodeRemotePaths::join(parent, *valid);
    Action action = [this, self, entry, parent, target, valid]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        auto listing = loadDirectory(parent);
        co_await listing;
        throwIfNameExists(parent, *valid, entry.path);
        auto renaming = renameOnDevice(sftp, entry.path, target);
        co_await renaming;
        // Brings in the entry's new name, which relocateDirectoryCache leaves as it was.
        auto relisting = loadDirectory(parent);
        co_await relisting;
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Deletes depth first: a folder's children go before the folder itself, because SFTP removes only
// empty directories. The first failure ends the walk, and what was removed up to then stays
// removed. It uses the sftp argument and no session state, so it needs no check that the session
// still exists.
QCoro::Task<> CodeWorkspaceSession::deleteRecursively(std::shared_ptr<SftpConnection> sftp, QString path,
                                                      bool isDirectory)
{
    if (!isDirectory) {
        auto deleting = sftp->deleteFile(path);
        co_await deleting;
        co_return;
    }
    auto listing = sftp->listDirectory(path);
    const QList<SftpEntry> children = co_await listing;
    for (const SftpEntry &child : children) {
        auto deleting = deleteRecursively(sftp, CodeRemotePaths::safeChildPath(path, child.name), child.isDirectory);
        co_await deleting;
    }
    auto removing = sftp->deleteDirectory(path);
    co_await removing;
}

QCoro::Task<> CodeWorkspaceSession::deleteEntry(CodeWorkspaceEntry entry)
{
    // The workspace's root is refused without a message.
    if (!readyForAction() || entry.path == rootPath_)
        co_return;
    QPointer<CodeWorkspaceSession> self(this);
    Action action = [this, self, entry]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        // Documents, cache and expanded folders are cleared only after the whole deletion has
        // succeeded; if it throws, control leaves before any of them is touched.
        auto deleting = deleteRecursively(sftp, entry.path, entry.isDirectory);
        co_await deleting;
        if (!self)
            throw SessionGone();
        // Matches the deleted entry itself as well as everything beneath it, so the same test
        // serves for a file and for a folder.
        const auto inside = [&entry](const QString &path) {
            return path == entry.path || CodeRemotePaths::isWithin(path, entry.path);
        };
        for (const CodeWorkspaceDocument &document : documents()) {
            if (inside(document.path))
                closeDocument(document.path, true);
        }
        // keys() returns a separate list, so removing from the hash does not disturb the loop. The
        // copy of expanded_ below serves the same purpose.
        for (const QString &key : directoryCache_.keys()) {
            if (inside(key))
                directoryCache_.remove(key);
        }
        for (const QString &path : QSet<QString>(expanded_)) {
            if (inside(path))
                expanded_.remove(path);
        }
        auto relisting = loadDirectory(CodeRemotePaths::dirname(entry.path));
        co_await relisting;
    };
    auto guarded = guard(action);
    co_await guarded;
}

bool CodeWorkspaceSession::hasDirtyDocumentWithin(const QString &path) const
{
    for (const CodeWorkspaceDocument &document : documents_) {
        if ((document.path == path || CodeRemotePaths::isWithin(document.path, path)) && document.dirty())
            return true;
    }
    return false;
}

// Works out where a copy or move ends up: resolves the folder, refuses impossible targets, then
// picks a free name. It creates nothing on the device, so a refusal here leaves nothing to undo.
QCoro::Task<CodeWorkspaceSession::TransferTarget> CodeWorkspaceSession::transferTarget(CodeWorkspaceEntry entry,
                                                                                       QString destination,
                                                                                       bool refuseOwnFolder)
{
    QPointer<CodeWorkspaceSession> self(this);
    const auto sftp = sftp_;
    // The checks below compare path strings, so the destination must be in canonical form first.
    // For an entry /w/a, the destination /w/b/.. becomes /w (if b is a plain folder) and is
    // recognised as the entry's own folder.
    auto resolving = sftp->canonicalize(destination);
    const QString folder = co_await resolving;
    if (!self)
        throw SessionGone();
    // Only a move asks for this refusal. A copy into the same folder is allowed and gets an
    // adjusted name further down.
    if (refuseOwnFolder && folder == CodeRemotePaths::dirname(entry.path))
        throw CodeWorkspaceException(QStringLiteral("该项目已经位于所选文件夹中。"));
    // Moving /w/a into /w/a/sub would make the folder its own ancestor, and a copy would be
    // written inside the tree it is reading from.
    if (entry.isDirectory && (folder == entry.path || CodeRemotePaths::isWithin(folder, entry.path)))
        throw CodeWorkspaceException(QStringLiteral("不能把文件夹复制或移动到自身内部。"));
    auto listing = loadDirectory(folder);
    co_await listing;
    // A name taken in the destination (the entry's own folder included) gets a number.
    const bool nameAdjusted = findChild(folder, entry.name).has_value();
    const QString name = nameAdjusted ? availableName(folder, entry.name) : entry.name;
    co_return TransferTarget{folder, CodeRemotePaths::join(folder, name), nameAdjusted};
}

// The bytes travel through this program: the file is read whole into memory and then written back
// under the new path. budget is a reference, so it has to outlive the task; callers await the task
// while their budget is still in scope.
QCoro::Task<> CodeWorkspaceSession::copyRemoteFile(std::shared_ptr<SftpConnection> sftp, QString source,
                                                   QString target, qint64 size, CodeTransferBudget &budget)
{
    if (size > CodeWorkspaceLimits::maxUploadBytes)
        throw CodeWorkspaceException(quoted(source.mid(source.lastIndexOf(u'/') + 1)) +
                                     QStringLiteral("超过单文件复制上限 ") + uploadLimitText() + QStringLiteral("。"));
    // The listed size is just tested, and the length really read is what gets counted below. With
    // 1.99 GiB counted against the 2 GiB limit, a file listed at 20 MiB is refused here, before
    // its content is read.
    budget.ensureBytesAvailable(size);
    auto reading = sftp->downloadBytes(source, CodeWorkspaceLimits::maxUploadBytes);
    const QByteArray bytes = co_await reading;
    budget.addBytes(bytes.size());
    auto writing = CodeAtomicUpload::writeFile(sftp, target, bytes);
    co_await writing;
}

// Copies the contents of source into target, which must already exist; subfolders are created
// before the walk enters them. One budget is passed down through all levels, so the limits hold
// for the whole tree and not for each folder. The top folder itself is not counted as an entry.
QCoro::Task<> CodeWorkspaceSession::copyRemoteDirectory(std::shared_ptr<SftpConnection> sftp, QString source,
                                                        QString target, CodeTransferBudget &budget)
{
    auto listing = sftp->listDirectory(source);
    const QList<SftpEntry> children = co_await listing;
    for (const SftpEntry &child : children) {
        budget.addEntry();
        const QString sourceChild = CodeRemotePaths::safeChildPath(source, child.name);
        const QString targetChild = CodeRemotePaths::safeChildPath(target, child.name);
        if (child.isDirectory) {
            auto creating = sftp->createDirectory(targetChild);
            co_await creating;
            auto copying = copyRemoteDirectory(sftp, sourceChild, targetChild, budget);
            co_await copying;
        } else {
            auto copying = copyRemoteFile(sftp, sourceChild, targetChild, child.size, budget);
            co_await copying;
        }
    }
}

QCoro::Task<std::optional<CodeWorkspaceTransferResult>> CodeWorkspaceSession::copyEntry(CodeWorkspaceEntry entry,
                                                                                         QString destination)
{
    if (!readyForAction())
        co_return std::nullopt;
    QPointer<CodeWorkspaceSession> self(this);
    std::function<QCoro::Task<CodeWorkspaceTransferResult>()> step =
        [this, self, entry, destination]() -> QCoro::Task<CodeWorkspaceTransferResult> {
        const auto sftp = sftp_;
        // The copy reads the file on the device, which lacks the unsaved edits, so the result
        // would silently differ from what the editor shows.
        if (hasDirtyDocumentWithin(entry.path))
            throw CodeWorkspaceException(QStringLiteral("要复制的内容包含尚未保存的修改，请先保存后再复制。"));
        auto resolving = transferTarget(entry, destination, false);
        const TransferTarget resolved = co_await resolving;
        const QString &dest = resolved.folder;
        const QString &target = resolved.path;
        const bool nameAdjusted = resolved.nameAdjusted;
        CodeTransferBudget budget(QStringLiteral("复制"));
        if (!entry.isDirectory) {
            auto copying = copyRemoteFile(sftp, entry.path, target, entry.size, budget);
            co_await copying;
        } else {
            // Built under a hidden name and renamed into place only when complete, so a
            // failed copy leaves nothing in the destination.
            const QString staging =
                CodeRemotePaths::join(dest, QStringLiteral(".orvexdeck-copy-") + codeMicrosecondStamp() + QStringLiteral(".tmp"));
            // C++ does not allow co_await inside a catch handler, and removing the staging folder
            // needs it. The failure is therefore stored, the cleaning done after the handler, and
            // the exception thrown again at the end.
            std::exception_ptr failure;
            try {
                auto creating = sftp->createDirectory(staging);
                co_await creating;
                auto copying = copyRemoteDirectory(sftp, entry.path, staging, budget);
                co_await copying;
                // Staging lies in the destination folder itself, so this rename stays within one
                // directory and no content has to be sent again.
                auto renaming = sftp->rename(staging, target);
                co_await renaming;
            } catch (...) {
                failure = std::current_exception();
            }
            // Starting at true sends a failed copy straight to the cleaning, without a probe.
            // After a successful copy, a listing that throws, for whatever reason, is taken to
            // mean that the staging folder is gone.
            bool stagingLeft = true;
            if (!failure) {
                // After the rename the staging name is normally gone; check before deleting.
                try {
                    auto probing = sftp->listDirectory(staging);
                    co_await probing;
                } catch (...) {
                    stagingLeft = false;
                }
            }
            if (stagingLeft) {
                // An error while cleaning is dropped, so that it does not hide the copy's own
                // failure or turn a finished copy into a failed one.
                try {
                    auto cleaning = deleteRecursively(sftp, staging, true);
                    co_await cleaning;
                } catch (...) {
                }
            }
            if (failure)
                std::rethrow_exception(failure);
        }
        // Tested only after the cleaning: the steps above work through the local sftp, so the
        // staging folder is dealt with even when the session has gone in the meantime.
        if (!self)
            throw SessionGone();
        auto relisting = loadDirectory(dest);
        co_await relisting;
        co_return CodeWorkspaceTransferResult{target, nameAdjusted};
    };
    auto guarded = guardValue(step);
    co_return co_await guarded;
}

QCoro::Task<std::optional<CodeWorkspaceTransferResult>> CodeWorkspaceSession::moveEntry(CodeWorkspaceEntry entry,
                                                                                         QString destination)
{
    if (!readyForAction())
        co_return std::nullopt;
    QPointer<CodeWorkspaceSession> self(this);
    std::function<QCoro::Task<CodeWorkspaceTransferResult>()> step =
        [this, self, entry, destination]() -> QCoro::Task<CodeWorkspaceTransferResult> {
        const auto sftp = sftp_;
        // Passing true refuses the entry's present folder. Unlike copyEntry, a move does not ask
        // for unsaved edits to be saved first, because content is not read: open documents just
        // get new paths and keep their edits.
        auto resolving = transferTarget(entry, destination, true);
        const TransferTarget resolved = co_await resolving;
        const QString &dest = resolved.folder;
        const QString &target = resolved.path;
        const bool nameAdjusted = resolved.nameAdjusted;
        const QString parent = CodeRemotePaths::dirname(entry.path);
        auto renaming = renameOnDevice(sftp, entry.path, target);
        co_await renaming;
        // Both folders are reloaded, since the entry has left one and appeared in the other.
        // renameOnDevice has itself checked that the session still exists after its wait.
        auto listingParent = loadDirectory(parent);
        co_await listingParent;
        auto listingDest = loadDirectory(dest);
        co_await listingDest;
        co_return CodeWorkspaceTransferResult{target, nameAdjusted};
    };
    auto guarded = guardValue(step);
    co_return co_await guarded;
}

// The common core of the three file uploads. It expects a name that is already trimmed and
// validated, and a negative size stands for one that could not be determined. Failures are thrown,
// so it is run as the step of guardedUpload.
QCoro::Task<CodeUploadResult> CodeWorkspaceSession::uploadSource(CodeUploadConflictPolicy policy, QString name,
                                                                 std::function<SshChunkSource()> openStream,
                                                                 QString folder, qint64 size)
{
    QPointer<CodeWorkspaceSession> self(this);
    if (size < 0)
        throw CodeWorkspaceException(QStringLiteral("无法确认") + quoted(name) + QStringLiteral("的文件大小，请重新选择。"));
    if (size > CodeWorkspaceLimits::maxUploadBytes)
        throw CodeWorkspaceException(quoted(name) + QStringLiteral("大小为 ") + FileTransferFormat::bytes(size) +
                                     QStringLiteral("，超过单文件上传上限 ") + uploadLimitText() + QStringLiteral("。"));
    const auto sftp = sftp_;
    auto listing = loadDirectory(folder);
    co_await listing;
    CodeUploadResult result;
    QString finalName = name;
    // The policy matters only when the name is taken; otherwise the file goes up under its own
    // name and both result flags set here stay untouched.
    if (const std::optional<CodeWorkspaceEntry> existing = findChild(folder, name)) {
        switch (policy) {
        case CodeUploadConflictPolicy::keepBoth:
            finalName = availableName(folder, name);
            result.nameAdjusted = true;
            break;
        case CodeUploadConflictPolicy::reject:
            throw CodeWorkspaceException(quoted(name) + QStringLiteral("已存在，请选择处理方式。"));
        case CodeUploadConflictPolicy::replace: {
            if (existing->isDirectory)
                throw CodeWorkspaceException(quoted(name) + QStringLiteral("是已有文件夹，无法用文件替换。"));
            // A replaced file's open document is closed after the upload, which would discard
            // unsaved edits; a dirty document therefore stops the upload before it begins.
            const int open = documentIndex(existing->path);
            if (open >= 0 && documents_[open].dirty())
                throw CodeWorkspaceException(quoted(name) + QStringLiteral("有尚未保存的修改，请先保存后再替换。"));
            result.replaced = true;
            break;
        }
        }
    }
    result.path = CodeRemotePaths::join(folder, finalName);
    // openStream is called only here, after the checks have passed, so a refused upload does not
    // create its source.
    auto uploading = CodeAtomicUpload::uploadStream(sftp, result.path, openStream(), size);
    co_await uploading;
    if (!self)
        throw SessionGone();
    // The open document still holds the text of the replaced file. It is closed only once the
    // upload has succeeded, so a failed upload leaves it open.
    if (result.replaced)
        closeDocument(result.path, true);
    auto relisting = loadDirectory(folder);
    co_await relisting;
    co_return result;
}

QCoro::Task<std::optional<CodeUploadResult>> CodeWorkspaceSession::guardedUpload(
    QString name, std::function<QCoro::Task<CodeUploadResult>()> step)
{
    if (!readyForAction())
        co_return std::nullopt;
    // Used just for the check and its error message; the trimmed result is dropped because the
    // callers have already put their own trimmed copy into the step.
    if (!validatedName(name))
        co_return std::nullopt;
    auto guarded = guardValue(step);
    co_return co_await guarded;
}

QCoro::Task<std::optional<CodeUploadResult>> CodeWorkspaceSession::uploadFileStream(
    CodeUploadConflictPolicy policy, QString name, std::function<SshChunkSource()> openStream, QString folder,
    qint64 size)
{
    const QString trimmed = name.trimmed();
    // This lambda is not a coroutine: it hands its captures to uploadSource, whose by-value
    // parameters keep them for the life of the task.
    std::function<QCoro::Task<CodeUploadResult>()> step = [this, policy, trimmed, openStream, folder, size]() {
        return uploadSource(policy, trimmed, openStream, folder, size);
    };
    auto uploading = guardedUpload(name, step);
    co_return co_await uploading;
}

QCoro::Task<std::optional<CodeUploadResult>> CodeWorkspaceSession::uploadLocalFile(QString localPath, QString folder,
                                                                                    CodeUploadConflictPolicy policy,
                                                                                    QString name)
{
    const QString trimmed = name.trimmed();
    std::function<QCoro::Task<CodeUploadResult>()> step = [this, policy, trimmed, localPath, folder]() {
        // The file is examined when the step runs, not when it is built, so a missing file is
        // thrown as a failure of the step and the size is read just before the upload.
        const QFileInfo info(localPath);
        if (!info.exists() || !info.isFile())
            throw CodeWorkspaceException(QStringLiteral("所选本机文件已不存在。"));
        std::function<SshChunkSource()> open = [localPath] { return localFileSource(localPath); };
        return uploadSource(policy, trimmed, open, folder, info.size());
    };
    auto uploading = guardedUpload(name, step);
    co_return co_await uploading;
}

QCoro::Task<std::optional<CodeUploadResult>> CodeWorkspaceSession::uploadBytes(QByteArray bytes, QString name,
                                                                                QString folder,
                                                                                CodeUploadConflictPolicy policy)
{
    const QString trimmed = name.trimmed();
    std::function<QCoro::Task<CodeUploadResult>()> step = [this, policy, trimmed, bytes, folder]() {
        std::function<SshChunkSource()> open = [bytes] { return CodeAtomicUpload::singleChunk(bytes); };
        return uploadSource(policy, trimmed, open, folder, bytes.size());
    };
    auto uploading = guardedUpload(name, step);
    co_return co_await uploading;
}

QCoro::Task<std::optional<CodeUploadResult>> CodeWorkspaceSession::ensureUploadDirectory(QString folder, QString name,
                                                                                          CodeUploadConflictPolicy policy)
{
    const QString trimmed = name.trimmed();
    QPointer<CodeWorkspaceSession> self(this);
    std::function<QCoro::Task<CodeUploadResult>()> step = [this, self, policy, trimmed,
                                                           folder]() -> QCoro::Task<CodeUploadResult> {
        const auto sftp = sftp_;
        auto listing = loadDirectory(folder);
        co_await listing;
        CodeUploadResult result;
        QString finalName = trimmed;
        // With "docs" already present, reject throws, replace merges into the existing folder, and
        // the remaining policy creates a folder under a free name. A file called "docs" cannot be
        // merged into, so replace throws for it.
        if (const std::optional<CodeWorkspaceEntry> existing = findChild(folder, trimmed)) {
            if (policy == CodeUploadConflictPolicy::reject)
                throw CodeWorkspaceException(quoted(trimmed) + QStringLiteral("已存在，请选择处理方式。"));
            if (policy == CodeUploadConflictPolicy::replace) {
                if (!existing->isDirectory)
                    throw CodeWorkspaceException(quoted(trimmed) + QStringLiteral("是已有文件，无法直接合并为文件夹。"));
                // An existing folder is used as it stands: nothing is created on the device, so no
                // reload is needed.
                co_return CodeUploadResult{existing->path, false, false, true};
            }
            finalName = availableName(folder, trimmed);
            result.nameAdjusted = true;
        }
        result.path = CodeRemotePaths::join(folder, finalName);
        auto creating = sftp->createDirectory(result.path);
        co_await creating;
        if (!self)
            throw SessionGone();
        auto relisting = loadDirectory(folder);
        co_await relisting;
        co_return result;
    };
    auto ensuring = guardedUpload(name, step);
    co_return co_await ensuring;
}

QCoro::Task<std::optional<QByteArray>> CodeWorkspaceSession::downloadFileBytes(QString path)
{
    if (!readyForAction())
        co_return std::nullopt;
    const auto sftp = sftp_;
    // Captures the connection and not this, so the read itself does not depend on the session. Its
    // limit is maxCallerReadBytes, separate from the one for downloads to disk.
    std::function<QCoro::Task<QByteArray>()> step = [sftp, path]() {
        return sftp->downloadBytes(path, CodeWorkspaceLimits::maxCallerReadBytes);
    };
    auto guarded = guardValue(step);
    co_return co_await guarded;
}

QCoro::Task<> CodeWorkspaceSession::downloadFileToLocal(QString remotePath, QString localPath)
{
    if (!readyForAction())
        co_return;
    Action action = [this, remotePath, localPath]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        // The whole file is in memory before localPath is touched, so a failed read leaves an
        // existing local file as it was. After the wait only locals and captures are used, hence
        // no check of the session.
        auto reading = sftp->downloadBytes(remotePath, CodeWorkspaceLimits::maxUploadBytes);
        const QByteArray bytes = co_await reading;
        CodeLocalFiles::writeFileAtomically(localPath, bytes);
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Fills localFolder, which must already exist, with the contents of remoteFolder. mkdir below
// creates one level and fails if the folder is there already.
QCoro::Task<> CodeWorkspaceSession::downloadDirectory(std::shared_ptr<SftpConnection> sftp, QString remoteFolder,
                                                      QString localFolder, CodeTransferBudget &budget)
{
    // Starts empty for each folder, because local names have to differ only among siblings.
    QSet<QString> used;
    auto listing = sftp->listDirectory(remoteFolder);
    const QList<SftpEntry> children = co_await listing;
    for (const SftpEntry &child : children) {
        budget.addEntry();
        const QString localName = CodeLocalFiles::availableLocalName(child.name, used);
        // The remote path keeps the device's name even when the local one had to differ; using
        // localName here would look for something the device does not have.
        const QString remoteChild = CodeRemotePaths::safeChildPath(remoteFolder, child.name);
        const QString localChild = QDir(localFolder).filePath(localName);
        if (child.isDirectory) {
            if (!QDir().mkdir(localChild))
                throw FileSystemException(QStringLiteral("无法创建本机文件夹。"), localChild);
            auto descending = downloadDirectory(sftp, remoteChild, localChild, budget);
            co_await descending;
            continue;
        }
        if (child.size > CodeWorkspaceLimits::maxUploadBytes)
            throw CodeWorkspaceException(quoted(child.name) + QStringLiteral("超过单文件下载上限 ") + uploadLimitText() +
                                         QStringLiteral("。"));
        budget.ensureBytesAvailable(child.size);
        auto reading = sftp->downloadBytes(remoteChild, CodeWorkspaceLimits::maxUploadBytes);
        const QByteArray bytes = co_await reading;
        // Counted before the write, so a file that takes the total over the limit is not written
        // to disk.
        budget.addBytes(bytes.size());
        CodeLocalFiles::writeFileAtomically(localChild, bytes);
    }
}

QCoro::Task<> CodeWorkspaceSession::downloadDirectoryToLocal(QString remoteFolder, QString localPath)
{
    if (!readyForAction())
        co_return;
    Action action = [this, remoteFolder, localPath]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        const QFileInfo target(localPath);
        // exists() follows links and is false for one whose target is missing; isSymLink() catches
        // that case, so the link is not mistaken for a free place.
        if (target.exists() || target.isSymLink())
            throw CodeWorkspaceException(QStringLiteral("本机目标位置已经存在，请选择其它保存位置。"));
        // Staging is a sibling of the target: "out" with stamp 123 gives "out.orvexdeck-123.tmp".
        // The final rename thus stays in one parent folder, and localPath does not appear until
        // the download is complete.
        const QString staging = localPath + QStringLiteral(".orvexdeck-") + codeMicrosecondStamp() + QStringLiteral(".tmp");
        CodeTransferBudget budget(QStringLiteral("下载"));
        std::exception_ptr failure;
        try {
            if (!QDir().mkpath(staging))
                throw FileSystemException(QStringLiteral("无法创建本机文件夹。"), staging);
            auto downloading = downloadDirectory(sftp, remoteFolder, staging, budget);
            co_await downloading;
            if (!QDir().rename(staging, localPath))
                throw FileSystemException(QStringLiteral("无法写入本机文件夹。"), localPath);
        } catch (...) {
            failure = std::current_exception();
        }
        // After a successful rename nothing is left under this name and the step is skipped. After
        // a failure the partial tree is removed, and the result of the removal is ignored so that
        // the stored failure is the one reported.
        if (QFileInfo::exists(staging))
            QDir(staging).removeRecursively();
        if (failure)
            std::rethrow_exception(failure);
    };
    auto guarded = guard(action);
    co_await guarded;
}
