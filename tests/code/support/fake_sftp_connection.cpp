/*
 * Performs SFTP operations directly on the local file system, behind the same asynchronous
 * interface as a real connection. The file operations first pass through one shared entry step
 * that logs the call, suspends, and then raises the closed-channel or injected error, so an
 * injected failure leaves the disk untouched. The shell half runs commands locally and can be told
 * to fail. Operations the workspace does not need throw at once.
 */
#include "fake_sftp_connection.h"

#include "device_tools/ssh/ssh_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <qcoro/qcorotimer.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

FakeSftpConnection::FakeSftpConnection(QString home) : home_(std::move(home)) {}

// The call is logged before it can fail, so the log also holds refused calls. The closed check
// comes after the suspension and therefore catches a channel closed in the meantime, and failWhen
// is asked only while the channel is open.
QCoro::Task<> FakeSftpConnection::enter(QString operation, QString path)
{
    calls.append(operation + u' ' + path);
    // Even a zero delay goes through the event loop, so no operation completes within the call
    // that starts it; this lets tests act while one is pending.
    auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await pause;
    if (closed_)
        throw SftpConnectionException(QStringLiteral("SFTP 通道已关闭。"));
    if (failWhen && failWhen(operation, path))
        throw SftpConnectionException(QStringLiteral("注入的失败：") + operation);
}

QCoro::Task<QList<SftpEntry>> FakeSftpConnection::listDirectory(QString path)
{
    auto entering = enter(QStringLiteral("list"), path);
    co_await entering;
    const QFileInfo folder(path);
    if (!folder.isDir())
        throw SftpConnectionException(QStringLiteral("无法读取远端目录：No such file"));
    QList<SftpEntry> entries;
    for (const QFileInfo &info :
         QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link to a folder is reported as a plain entry of size 0 and not as a folder.
        const bool isDirectory = info.isDir() && !info.isSymLink();
        entries.append(SftpEntry{info.fileName(), isDirectory, info.isSymLink() ? 0 : info.size(),
                                 info.lastModified()});
    }
    // Folders first, then names without regard to case. Names that differ only in case compare as
    // equal, so their order is not fixed.
    std::sort(entries.begin(), entries.end(), [](const SftpEntry &a, const SftpEntry &b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return a.name.toLower() < b.name.toLower();
    });
    co_return entries;
}

QCoro::Task<QByteArray> FakeSftpConnection::downloadBytes(QString path, qint64 maxBytes, SshProgress)
{
    auto entering = enter(QStringLiteral("download"), path);
    co_await entering;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SftpConnectionException(QStringLiteral("下载文件失败：No such file"));
    // Checked before reading, so an oversized file is not loaded; a file of exactly maxBytes
    // passes.
    if (file.size() > maxBytes)
        throw SftpConnectionException(QStringLiteral("文件大小超过单次读取上限（") + QString::number(maxBytes) +
                                      QStringLiteral("）。"));
    co_return file.readAll();
}

std::unique_ptr<SftpDownloadStream> FakeSftpConnection::downloadStream(QString, qint64, SshProgress)
{
    throw std::logic_error("not used by the workspace");
}

QCoro::Task<> FakeSftpConnection::uploadStream(QString path, qint64, SshChunkSource chunks, SshProgress)
{
    auto entering = enter(QStringLiteral("upload"), path);
    co_await entering;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SftpConnectionException(QStringLiteral("上传文件失败：Permission denied"));
    // Pulls one chunk at a time until the source returns no value. The file was truncated on
    // opening, so a source that throws midway leaves a partial file behind.
    for (;;) {
        auto pulling = chunks();
        const std::optional<QByteArray> chunk = co_await pulling;
        if (!chunk)
            break;
        file.write(*chunk);
    }
}

QCoro::Task<> FakeSftpConnection::rename(QString fromPath, QString toPath)
{
    auto entering = enter(QStringLiteral("rename"), fromPath);
    co_await entering;
    const QFileInfo target(toPath);
    // The system's rename would silently replace an existing target, so that case is refused here
    // and a caller has to move the old file aside first. The link test is needed because exists()
    // is false for a link whose target is gone.
    if (target.exists() || target.isSymLink() || ::rename(QFile::encodeName(fromPath), QFile::encodeName(toPath)) != 0)
        throw SftpConnectionException(QStringLiteral("重命名远端文件失败：Failure"));
    co_return;
}

QCoro::Task<> FakeSftpConnection::deleteFile(QString path)
{
    auto entering = enter(QStringLiteral("delete"), path);
    co_await entering;
    // Removes a link itself, not the file it points to.
    if (::unlink(QFile::encodeName(path)) != 0)
        throw SftpConnectionException(QStringLiteral("删除远端文件失败：No such file"));
    co_return;
}

QCoro::Task<> FakeSftpConnection::deleteDirectory(QString path)
{
    auto entering = enter(QStringLiteral("rmdir"), path);
    co_await entering;
    // Succeeds only on an empty folder, so a caller has to delete the contents first.
    if (::rmdir(QFile::encodeName(path)) != 0)
        throw SftpConnectionException(QStringLiteral("删除远端文件夹失败：Failure"));
    co_return;
}

QCoro::Task<> FakeSftpConnection::createDirectory(QString path)
{
    auto entering = enter(QStringLiteral("mkdir"), path);
    co_await entering;
    if (::mkdir(QFile::encodeName(path), 0777) != 0)
        throw SftpConnectionException(QStringLiteral("新建远端文件夹失败：Failure"));
    co_return;
}

QCoro::Task<QString> FakeSftpConnection::canonicalize(QString path)
{
    auto entering = enter(QStringLiteral("canonicalize"), path);
    co_await entering;
    // Relative paths start at the login's home; absolute ones pass unchanged.
    const QString absolute = QDir(home_).absoluteFilePath(path);
    const QFileInfo info(absolute);
    if (info.exists())
        co_return info.canonicalFilePath();
    // A missing last name is allowed as long as its folder exists, so a file about to be created
    // can be resolved: the folder is made canonical and the name is appended.
    const QFileInfo parent(QFileInfo(absolute).absolutePath());
    if (!parent.isDir())
        throw SftpConnectionException(QStringLiteral("无法访问远端目录：No such file"));
    co_return parent.canonicalFilePath() + u'/' + info.fileName();
}

QCoro::Task<std::optional<quint32>> FakeSftpConnection::permissions(QString path)
{
    auto entering = enter(QStringLiteral("stat"), path);
    co_await entering;
    struct stat status {};
    // Follows links, so a link yields the mode of its target. A failure becomes an empty result
    // instead of an exception.
    if (::stat(QFile::encodeName(path), &status) != 0)
        co_return std::nullopt;
    // Drops the file type bits: a regular file with 0100750 gives 0750.
    co_return quint32(status.st_mode & 07777);
}

QCoro::Task<> FakeSftpConnection::setPermissions(QString path, quint32 mode)
{
    auto entering = enter(QStringLiteral("chmod"), path);
    co_await entering;
    ::chmod(QFile::encodeName(path), mode);
    co_return;
}

QCoro::Task<SshCommandResult> LocalShellConnection::runCommand(QString command)
{
    // Logged before the failure check, so a test also sees commands that were refused.
    commands.append(command);
    if (failure)
        throw SshConnectionException(*failure);
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // Blocks the thread for up to 60 seconds. Nothing here suspends, so unlike the file operations
    // a command is done when the call returns.
    process.waitForFinished(60000);
    co_return SshCommandResult{QString::fromUtf8(process.readAllStandardOutput()),
                               QString::fromUtf8(process.readAllStandardError()), process.exitCode()};
}

QCoro::Task<std::unique_ptr<SshProcessSession>> LocalShellConnection::startCommand(QString, bool)
{
    // There is no co_await or co_return here, so this is an ordinary function and the exception
    // leaves the call itself, not the later await.
    throw std::logic_error("not used by the workspace");
}

QCoro::Task<std::unique_ptr<SftpConnection>> LocalShellConnection::openSftp()
{
    throw std::logic_error("the rig hands the fake SFTP in");
}

QCoro::Task<std::unique_ptr<SshForwardChannel>> LocalShellConnection::forwardLocal(QString, int)
{
    throw std::logic_error("not used by the workspace");
}

QCoro::Task<std::unique_ptr<SshRemoteForward>> LocalShellConnection::forwardRemote(QString)
{
    throw std::logic_error("not used by the workspace");
}
