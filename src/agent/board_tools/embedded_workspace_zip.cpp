/*
 * Packs a project folder into a ZIP file on a worker thread. The folder is first listed, filtered
 * and sorted; each file is then streamed through libarchive, whose write callback feeds a
 * QSaveFile. The chosen file name is touched only by the final commit, after the archive has been
 * closed, so a failure at an earlier step leaves an existing file there as it was. Failures travel
 * as exceptions, carried from the worker back to the awaiting coroutine.
 */
#include "agent/board_tools/embedded_workspace_zip.h"

#include "agent/board_tools/embedded_workspace_export_exception.h"
#include "common/file_system_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Compared with whole path parts, with case and at any depth: "src/build/x.c" is left out,
// "src/builder/x.c" is not.
const QSet<QString> &skippedParts()
{
    static const QSet<QString> parts = {QStringLiteral("build"),          QStringLiteral(".orvexdeck"),
                                        QStringLiteral(".orvexdeck-build"), QStringLiteral(".orvexdeck-firmwares"),
                                        QStringLiteral(".git"),           QStringLiteral(".vscode"),
                                        QStringLiteral(".idea"),          QStringLiteral("__MACOSX")};
    return parts;
}

// Compared only with the last part, the file's own name; a folder of the same name does not
// exclude its contents.
const QSet<QString> &skippedNames()
{
    static const QSet<QString> names = {QStringLiteral(".DS_Store"), QStringLiteral("Thumbs.db"),
                                        QStringLiteral("desktop.ini"), QStringLiteral(".orvexdeck-session.json")};
    return names;
}

fs::path zipFsPath(const QString &path) { return fs::path(path.toStdU16String()); }
// The generic form has "/" between parts, which collect() relies on when it splits paths.
QString zipPathText(const fs::path &path) { return QString::fromStdU16String(path.generic_u16string()); }

FileSystemException listingFailed(const QString &folder, const std::error_code &error)
{
    return FileSystemException(QStringLiteral("无法列出工程目录 %1。").arg(folder), folder,
                               QString::fromStdString(error.message()));
}

FileSystemException archiveFailed(const QString &path, struct archive *zip)
{
    // libarchive gives null when it has recorded no error text. The text is copied here, before
    // unwinding frees the archive that owns it.
    const char *reason = archive_error_string(zip);
    return FileSystemException(QStringLiteral("无法写入导出文件 %1。").arg(path), path,
                               reason ? QString::fromUtf8(reason) : QString());
}

// The write callback for libarchive: client is the QSaveFile passed to archive_write_open2(), and
// -1 reports a failed write.
la_ssize_t writeToSaveFile(struct archive *, void *client, const void *buffer, size_t length)
{
    auto *file = static_cast<QSaveFile *>(client);
    const qint64 written = file->write(static_cast<const char *>(buffer), qint64(length));
    return written < 0 ? -1 : la_ssize_t(written);
}

struct ArchiveDeleter {
    void operator()(struct archive *zip) const { archive_write_free(zip); }
};
struct EntryDeleter {
    void operator()(struct archive_entry *entry) const { archive_entry_free(entry); }
};

// Adds one file: its header with the stored permission bits, then its bytes in pieces.
void addZipEntry(struct archive *zip, const EmbeddedWorkspaceZip::Entry &file, const QString &output, QByteArray &buffer)
{
    const QByteArray localPath = QFile::encodeName(file.path);
    const int descriptor = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw FileSystemException::cannotRead(file.path, QString::fromLocal8Bit(std::strerror(errno)));
    // Closes the descriptor on every way out, including the throws below.
    const auto closer = std::unique_ptr<int, void (*)(int *)>(new int(descriptor), [](int *fd) {
        ::close(*fd);
        delete fd;
    });
    struct stat info {};
    // Asks the open descriptor, not the path, so size, mode and time belong to the very file that
    // is read, even if the path is replaced meanwhile.
    if (::fstat(descriptor, &info) != 0)
        throw FileSystemException::cannotRead(file.path, QString::fromLocal8Bit(std::strerror(errno)));

    std::unique_ptr<struct archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), file.name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), mode_t(EmbeddedWorkspaceZip::storedPermissions(int(info.st_mode))));
    archive_entry_set_size(entry.get(), info.st_size);
    archive_entry_set_mtime(entry.get(), info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    // Anything but ARCHIVE_OK stops the export, so a mere libarchive warning about an entry counts
    // as a failure too.
    if (archive_write_header(zip, entry.get()) != ARCHIVE_OK)
        throw archiveFailed(output, zip);
    while (true) {
        const ssize_t read = ::read(descriptor, buffer.data(), size_t(buffer.size()));
        if (read < 0) {
            // A signal interrupted the read before any data arrived; the same read is simply
            // repeated.
            if (errno == EINTR)
                continue;
            throw FileSystemException::cannotRead(file.path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (read == 0)
            break;
        if (archive_write_data(zip, buffer.constData(), size_t(read)) < 0)
            throw archiveFailed(output, zip);
    }
    if (archive_write_finish_entry(zip) != ARCHIVE_OK)
        throw archiveFailed(output, zip);
}

qint64 writeArchive(const QString &output, const QString &rootName, const QString &folder)
{
    // Listed before anything is created, so a missing or empty project leaves no new folder or
    // temporary file behind. Passing output keeps an earlier export inside the project out of the
    // new archive.
    const QList<EmbeddedWorkspaceZip::Entry> files = EmbeddedWorkspaceZip::collect(rootName, folder, output);

    const QString parent = QFileInfo(output).absolutePath();
    if (!QDir().mkpath(parent))
        throw FileSystemException(QStringLiteral("无法创建文件夹 %1。").arg(parent), parent);
    // Must be declared before the archive: freeing an archive that is still open can write through
    // the callback, so the file has to outlive it. Destroying it without commit() discards the
    // temporary file.
    QSaveFile target(output);
    // Makes open() fail where no temporary file can be created, instead of writing straight over
    // the chosen file.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        throw FileSystemException(QStringLiteral("无法写入导出文件 %1。").arg(output), output, target.errorString());

    std::unique_ptr<struct archive, ArchiveDeleter> zip(archive_write_new());
    archive_write_set_format_zip(zip.get());
    archive_write_set_options(zip.get(), "zip:compression=deflate,zip:hdrcharset=UTF-8");
    // Keeps libarchive from padding the end of the output to a full block.
    archive_write_set_bytes_in_last_block(zip.get(), 1);
    if (archive_write_open2(zip.get(), &target, nullptr, writeToSaveFile, nullptr, nullptr) != ARCHIVE_OK)
        throw archiveFailed(output, zip.get());
    // One buffer of 1 MiB (1048576 bytes) serves all files in turn. It can start uninitialized
    // because only bytes that read() has filled are written.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const EmbeddedWorkspaceZip::Entry &file : files)
        addZipEntry(zip.get(), file, output, buffer);
    // Closing writes the ZIP's central directory through the callback, so it must succeed before
    // the commit.
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        throw archiveFailed(output, zip.get());
    if (!target.commit())
        throw FileSystemException(QStringLiteral("无法写入导出文件 %1。").arg(output), output, target.errorString());
    return QFileInfo(output).size();
}

// Carries a worker's exception as data, because QtConcurrent passes on only QException types
// unchanged.
struct ZipWriteOutcome {
    qint64 size = 0;
    std::exception_ptr failure;
};

} // namespace

namespace EmbeddedWorkspaceZip {

bool isExported(const QStringList &relativeParts)
{
    // Empty parts would mean the packed folder itself; this test also guards the call to last().
    if (relativeParts.isEmpty() || skippedNames().contains(relativeParts.last()))
        return false;
    return std::none_of(relativeParts.begin(), relativeParts.end(),
                        [](const QString &part) { return skippedParts().contains(part); });
}

int storedPermissions(int mode)
{
    // The mask drops the file type and the set-id bits: 0100755 gives 0755. Without an execute bit
    // the file's own bits are ignored, so 0600 is stored as 0644.
    const int bits = mode & 0777;
    return (bits & 0111) != 0 ? bits : 0644;
}

QList<Entry> collect(const QString &rootName, const QString &folder, const QString &excludedPath)
{
    std::error_code error;
    if (!fs::is_directory(zipFsPath(folder), error))
        throw EmbeddedWorkspaceExportException(QStringLiteral("工程目录不存在，无法导出。"));
    // Walked paths start with this resolved base, which lets the prefix be cut off by length and
    // the excluded path be compared directly.
    const fs::path base = fs::canonical(zipFsPath(folder), error);
    if (error)
        throw listingFailed(folder, error);
    const QString basePrefix = zipPathText(base) + QLatin1Char('/');
    // The output file may not exist yet, which canonical() would report as an error. If resolving
    // fails, the path is empty and excludes nothing, so the error is cleared and not taken for a
    // failed listing.
    const fs::path excluded = excludedPath.isEmpty() ? fs::path() : fs::weakly_canonical(zipFsPath(excludedPath), error);
    error.clear();

    QList<Entry> entries;
    fs::recursive_directory_iterator walk(base, fs::directory_options::none, error);
    if (error)
        throw listingFailed(folder, error);
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error)
            throw listingFailed(folder, error);
        const fs::directory_entry &item = *walk;
        // Does not follow links, so a link is neither a directory nor a regular file here and is
        // left out.
        const fs::file_status status = item.symlink_status(error);
        if (error)
            throw listingFailed(folder, error);
        const QString path = zipPathText(item.path());
        // With the base "/p/demo", "/p/demo/src/main.c" becomes the parts "src" and "main.c";
        // under the root name "demo" the entry is "demo/src/main.c".
        const QStringList parts = path.mid(basePrefix.size()).split(QLatin1Char('/'));
        if (fs::is_directory(status)) {
            // Nothing below a skipped folder is exported: it is not even listed.
            if (skippedParts().contains(parts.last()))
                walk.disable_recursion_pending();
            continue;
        }
        if (!fs::is_regular_file(status) || !isExported(parts) || (!excluded.empty() && item.path() == excluded))
            continue;
        QString name = rootName + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        entries.append(Entry{std::move(name), path});
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its own check and the error has to be looked at here.
    if (error)
        throw listingFailed(folder, error);
    // Directories add no entries, so a project holding only folders or skipped files ends here as
    // well.
    if (entries.isEmpty())
        throw EmbeddedWorkspaceExportException(QStringLiteral("工程里没有可导出的文件。"));
    // Directory iteration has no defined order; sorting makes the entry order repeatable.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return entries;
}

QCoro::Task<qint64> write(QString outputFile, QString rootName, QString folder)
{
    // The lambda captures copies of the strings, so the worker does not depend on the coroutine's
    // own parameters.
    QFuture<ZipWriteOutcome> writing = QtConcurrent::run([outputFile, rootName, folder] {
        ZipWriteOutcome outcome;
        try {
            outcome.size = writeArchive(outputFile, rootName, folder);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    const ZipWriteOutcome outcome = co_await writing;
    // Thrown again in the coroutine, so the caller meets the original exception type when it
    // awaits the task.
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.size;
}

} // namespace EmbeddedWorkspaceZip
