#include "code/code_atomic_upload.h"

#include "code/code_time_stamp.h"
#include "code/code_workspace_exception.h"

#include <exception>

namespace CodeAtomicUpload {

namespace {

// The file a write to path lands in: a link's target, or path itself when it does not
// exist yet or cannot be resolved.
QCoro::Task<QString> resolvedTarget(std::shared_ptr<SftpConnection> sftp, QString path)
{
    try {
        auto resolving = sftp->canonicalize(path);
        const QString resolved = co_await resolving;
        if (!resolved.isEmpty())
            co_return resolved;
    } catch (...) {
    }
    co_return path;
}

// The failure of a step, if any (a task cannot carry an exception_ptr as its value).
struct StepOutcome {
    std::exception_ptr error;
    explicit operator bool() const { return bool(error); }
};

QCoro::Task<StepOutcome> attempt(QCoro::Task<> task)
{
    StepOutcome outcome;
    try {
        co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Puts temporary in place of target; fails with the first error that matters.
QCoro::Task<> replace(std::shared_ptr<SftpConnection> sftp, QString temporary, QString target, QString backup)
{
    auto direct = attempt(sftp->rename(temporary, target));
    const std::exception_ptr renameFailure = (co_await direct).error;
    if (!renameFailure)
        co_return;
    auto aside = attempt(sftp->rename(target, backup));
    if (co_await aside)
        std::rethrow_exception(renameFailure);
    auto into = attempt(sftp->rename(temporary, target));
    if (const std::exception_ptr placeFailure = (co_await into).error) {
        auto restore = attempt(sftp->rename(backup, target));
        if (co_await restore)
            throw CodeWorkspaceException(QStringLiteral("保存未完成，原文件已保留为同目录备份。"));
        std::rethrow_exception(placeFailure);
    }
    auto dropBackup = attempt(sftp->deleteFile(backup));
    co_await dropBackup;
}

} // namespace

QCoro::Task<> uploadStream(std::shared_ptr<SftpConnection> sftp, QString path, SshChunkSource chunks, qint64 size)
{
    auto resolving = resolvedTarget(sftp, path);
    const QString target = co_await resolving;
    std::optional<quint32> mode;
    try {
        auto reading = sftp->permissions(target);
        mode = co_await reading;
    } catch (...) {
        // Without the old mode the new file keeps the device's default.
    }
    const QString stamp = codeMicrosecondStamp();
    const QString temporary = target + QStringLiteral(".orvexdeck-") + stamp + QStringLiteral(".tmp");
    const QString backup = target + QStringLiteral(".orvexdeck-") + stamp + QStringLiteral(".bak");
    std::exception_ptr failure;
    try {
        auto uploading = sftp->uploadStream(temporary, size, std::move(chunks));
        co_await uploading;
        if (mode) {
            auto chmod = attempt(sftp->setPermissions(temporary, *mode));
            co_await chmod;
        }
        auto replacing = replace(sftp, temporary, target, backup);
        co_await replacing;
    } catch (...) {
        failure = std::current_exception();
    }
    // After a successful rename there is nothing left to delete; the error is ignored.
    auto cleanup = attempt(sftp->deleteFile(temporary));
    co_await cleanup;
    if (failure)
        std::rethrow_exception(failure);
}

SshChunkSource singleChunk(QByteArray bytes)
{
    auto given = std::make_shared<bool>(false);
    return [bytes = std::move(bytes), given]() -> QCoro::Task<std::optional<QByteArray>> {
        if (*given)
            co_return std::nullopt;
        *given = true;
        co_return QByteArray(bytes);
    };
}

QCoro::Task<> writeFile(std::shared_ptr<SftpConnection> sftp, QString path, QByteArray bytes)
{
    const qint64 size = bytes.size();
    auto uploading = uploadStream(std::move(sftp), std::move(path), singleChunk(std::move(bytes)), size);
    co_await uploading;
}

} // namespace CodeAtomicUpload
