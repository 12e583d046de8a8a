/*
 * Walks dropped items or picked files one at a time, sends each through the session and gathers
 * the outcomes in summary_. Both public imports begin by resetting policy_ and summary_, which the
 * helpers share, so one importer must not serve two runs at once. Each top-level item and each
 * entry of a local folder runs inside attemptItem, where an exception becomes a failed count and
 * the next sibling still gets its turn. A folder is created on the device before its contents, and
 * the path in that result becomes their parent.
 */
#include "code/code_workspace_importer.h"

#include "code/code_workspace_exception.h"
#include "code/code_workspace_session.h"
#include "common/file_system_exception.h"
#include "workbench/file_transfer/file_transfer_format.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString uploadingStatus(const QString &name) { return QStringLiteral("正在上传 ") + name; }

} // namespace

CodeWorkspaceImporter::CodeWorkspaceImporter(CodeWorkspaceSession &session, StatusCallback onStatus)
    : session_(session), onStatus_(std::move(onStatus))
{
}

// Falls back from the trimmed name to the last part of the local path, then to a fixed text, so
// the result is never empty.
QString CodeWorkspaceImporter::droppedItemName(const CodeDroppedItem &item)
{
    const QString trimmed = item.name.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (!item.localPath.isEmpty()) {
        // cleanPath drops a trailing slash, which would make fileName() empty: "/tmp/photos/"
        // gives "photos".
        const QString base = QFileInfo(QDir::cleanPath(item.localPath)).fileName();
        if (!base.isEmpty() && base != u".")
            return base;
    }
    return QStringLiteral("未命名文件");
}

// Rethrowing is how the type behind an exception_ptr is found. Two known types supply their own
// message; any other gets the general text.
QString CodeWorkspaceImporter::failureReason(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CodeWorkspaceException &failure) {
        return failure.message();
    } catch (const FileSystemException &failure) {
        return failure.message();
    } catch (...) {
    }
    return QStringLiteral("读取或传输未完成");
}

// work is taken by value so that its closure lives in this frame until the awaited task ends. A
// lambda that is itself a coroutine reads its captures from that closure after each suspension.
QCoro::Task<> CodeWorkspaceImporter::attemptItem(QString name, Work work)
{
    std::exception_ptr failure;
    try {
        auto running = work();
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        summary_.fail(name, failureReason(failure));
}

// Only a size strictly above the limit is skipped. A file of exactly the limit passes, and so does
// the -1 that uploadDroppedItem uses for an unknown length.
bool CodeWorkspaceImporter::skipOversized(const QString &name, qint64 size)
{
    if (size <= CodeWorkspaceLimits::maxUploadBytes)
        return false;
    summary_.skip(name, QStringLiteral("大小为 ") + FileTransferFormat::bytes(size) + QStringLiteral("，超过 ") +
                            FileTransferFormat::bytes(CodeWorkspaceLimits::maxUploadBytes) + QStringLiteral(" 上限"));
    return true;
}

QCoro::Task<CodeWorkspaceImportSummary> CodeWorkspaceImporter::importDroppedItems(CodeUploadConflictPolicy policy,
                                                                                  QList<CodeDroppedItem> items,
                                                                                  QString destination)
{
    policy_ = policy;
    summary_ = CodeWorkspaceImportSummary();
    // items and destination are by-value parameters kept in the coroutine frame, so the references
    // the work lambda captures stay valid across the await.
    for (const CodeDroppedItem &item : std::as_const(items)) {
        const QString name = droppedItemName(item);
        if (onStatus_)
            onStatus_(uploadingStatus(name));
        // closeAccess runs only if openAccess returned true, which keeps the grant balanced. Since
        // attemptItem absorbs the upload's exceptions, the closing step is reached after a failed
        // upload too.
        const bool opened = !item.bookmark.isEmpty() && item.openAccess && item.openAccess();
        Work work = [this, &item, &destination] { return uploadDroppedItem(item, destination); };
        auto attempting = attemptItem(name, work);
        co_await attempting;
        if (opened && item.closeAccess)
            item.closeAccess();
    }
    co_return CodeWorkspaceImportSummary(summary_);
}

QCoro::Task<> CodeWorkspaceImporter::uploadDroppedItem(const CodeDroppedItem &item, QString parent)
{
    const QString name = droppedItemName(item);
    const QString path = item.localPath;
    const QFileInfo info(path);
    // Types are taken without following links.
    const bool isLink = !path.isEmpty() && info.isSymLink();
    // isDir() follows links, so the link test has to come first; without it a link to a folder
    // would be uploaded as that folder.
    const bool isDirectory = !path.isEmpty() && !isLink && info.isDir();
    if (item.reportedAsFolder || isDirectory) {
        if (isDirectory) {
            auto uploading = uploadLocalDirectory(path, parent, name);
            co_await uploading;
            co_return;
        }
        // Without a usable local directory the tree is built from the children the drop supplied.
        // A reported folder with no children either counts as failed.
        if (item.reportedAsFolder && !item.children.isEmpty()) {
            auto ensuring = session_.ensureUploadDirectory(parent, name, policy_);
            const std::optional<CodeUploadResult> folder = co_await ensuring;
            // The session's message is read right after the await, before a later session action
            // can clear or replace it.
            summary_.recordDirectory(name, folder, session_.errorMessage());
            if (!folder)
                co_return;
            for (const CodeDroppedItem &child : item.children) {
                // Children go under folder->path, not parent plus name, because the result may
                // carry an adjusted name.
                auto uploading = uploadDroppedItem(child, folder->path);
                co_await uploading;
            }
            co_return;
        }
        summary_.fail(name, QStringLiteral("无法读取文件夹内容"));
        co_return;
    }
    if (isLink) {
        summary_.skip(name, QStringLiteral("已跳过符号链接"));
        co_return;
    }
    if (!path.isEmpty() && info.isFile()) {
        auto uploading = uploadLocalFile(path, parent, name, std::nullopt);
        co_await uploading;
        co_return;
    }
    // The length is asked for before contents(), so an item known to be too large is never read
    // into memory.
    const qint64 length = item.length ? item.length() : -1;
    if (skipOversized(name, length))
        co_return;
    const QByteArray contents = item.contents ? item.contents() : QByteArray();
    auto uploading = session_.uploadBytes(contents, name, parent, policy_);
    const std::optional<CodeUploadResult> result = co_await uploading;
    summary_.recordFile(name, result, session_.errorMessage());
}

// Works depth first. The device folder is created before the local one is checked, so an
// unreadable local folder counts once as a directory and once as failed.
QCoro::Task<> CodeWorkspaceImporter::uploadLocalDirectory(QString folder, QString parent, QString name)
{
    auto ensuring = session_.ensureUploadDirectory(parent, name, policy_);
    const std::optional<CodeUploadResult> created = co_await ensuring;
    summary_.recordDirectory(name, created, session_.errorMessage());
    if (!created)
        co_return;
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable()) {
        summary_.fail(name, QStringLiteral("无法读取文件夹：") + QStringLiteral("没有读取权限或文件夹已不存在"));
        co_return;
    }
    // Hidden and System also bring in dot files, broken links and special files, so the last ones
    // reach the skip branch and are reported. Leaving out "." and ".." keeps the recursion from
    // looping.
    QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    // Sorting by path gives the same order on each run; the comparison is by character code, so
    // "B.txt" comes before "a.txt".
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.absoluteFilePath() < b.absoluteFilePath();
    });
    for (const QFileInfo &entry : std::as_const(entries)) {
        const QString entryName = entry.fileName();
        if (onStatus_)
            onStatus_(uploadingStatus(entryName));
        const QString target = created->path;
        // The captured references point at locals of this iteration, which is sound only because
        // the attempt is awaited before the iteration ends.
        Work work = [this, &entry, &entryName, &target]() -> QCoro::Task<> {
            // Types are taken without following links: a link is never uploaded.
            if (!entry.isSymLink() && entry.isDir()) {
                auto uploading = uploadLocalDirectory(entry.absoluteFilePath(), target, entryName);
                co_await uploading;
            } else if (!entry.isSymLink() && entry.isFile()) {
                auto uploading = uploadLocalFile(entry.absoluteFilePath(), target, entryName, std::nullopt);
                co_await uploading;
            } else {
                summary_.skip(entryName, QStringLiteral("已跳过符号链接或特殊文件"));
            }
        };
        auto attempting = attemptItem(entryName, work);
        co_await attempting;
    }
}

// A size given by the caller wins over the one on disk: picked files bring theirs, while the
// folder walk passes none and has the current size checked.
QCoro::Task<> CodeWorkspaceImporter::uploadLocalFile(QString file, QString parent, QString name,
                                                     std::optional<qint64> knownSize)
{
    const QFileInfo info(file);
    if (!info.exists()) {
        summary_.fail(name, QStringLiteral("本机文件已不存在"));
        co_return;
    }
    if (skipOversized(name, knownSize.value_or(info.size())))
        co_return;
    auto uploading = session_.uploadLocalFile(file, parent, policy_, name);
    const std::optional<CodeUploadResult> result = co_await uploading;
    summary_.recordFile(name, result, session_.errorMessage());
}

QCoro::Task<CodeWorkspaceImportSummary> CodeWorkspaceImporter::importLocalFiles(CodeUploadConflictPolicy policy,
                                                                                QList<CodeLocalImportFile> files,
                                                                                QString destination)
{
    policy_ = policy;
    summary_ = CodeWorkspaceImportSummary();
    for (const CodeLocalImportFile &file : std::as_const(files)) {
        if (onStatus_)
            onStatus_(uploadingStatus(file.name));
        Work work = [this, &file, &destination] { return uploadLocalFile(file.path, destination, file.name, file.size); };
        auto attempting = attemptItem(file.name, work);
        co_await attempting;
    }
    co_return CodeWorkspaceImportSummary(summary_);
}
