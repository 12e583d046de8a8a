/*
 * Unpacks a ZIP archive with libarchive in three steps: plan, write, verify. The first pass reads
 * all headers and refuses the archive before any entry is written; the second reopens it and
 * writes according to the plan, so both passes must see the entries in the same order. Last, the
 * result on disk is compared with the plan. All of this runs on a worker thread and reports
 * through a variant, which the awaiting coroutine turns into exceptions.
 */
#include "runtime/runtime_archive_extractor.h"

#include "runtime/runtime_install_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <archive.h>
#include <archive_entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <variant>

namespace {

QString unsupportedFormat() { return QStringLiteral("不支持的运行环境压缩格式。"); }
QString unsafePath() { return QStringLiteral("运行环境压缩包包含不安全的文件路径。"); }
QString unsafeLink() { return QStringLiteral("运行环境压缩包包含不安全的符号链接。"); }
QString incomplete() { return QStringLiteral("运行环境解压不完整，请重新下载。"); }
QString extractionFailed() { return QStringLiteral("解压失败，请重新下载。"); }

enum class EntryKind { folder, file, link };

// One archive entry as the first pass accepted it. Its position in the list matters as well:
// writeEntries() pairs the plan with the archive's headers by order alone.
struct PlannedEntry {
    EntryKind kind = EntryKind::file;
    QString relative; // below the root, "" for the root itself
    qint64 size = 0;
    QString linkText;
    mode_t permissions = 0644;
};

struct Failure {
    QString message;
};
// Kept apart from Failure because it ends in a different exception and carries no message.
struct Cancelled {};
using Outcome = std::variant<std::monostate, Failure, Cancelled>;

// The path below the root that `path` (already cleaned, absolute) names, or nothing
// when it lies outside.
std::optional<QString> relativeToRoot(const QString &root, const QString &path)
{
    // The root gives an empty string, which callers must tell apart from "outside", the empty
    // optional.
    if (path == root)
        return QString();
    // The closing slash keeps siblings out: with root "/opt/rt", the path "/opt/rt2/x" does not
    // match "/opt/rt/".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

QString joinClean(const QString &base, const QString &name)
{
    // An absolute name is not forced below the base, so the caller's root check gets to refuse it.
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    return QDir::cleanPath(base + QLatin1Char('/') + name);
}

// Walks a link's text from its folder, component by component, as the system would:
// it must stay inside the root at every step and pass through no other link (whose
// own target would change where ".." leads).
bool linkStaysInside(const QString &linkFolder, const QString &text, const QSet<QString> &links)
{
    // Holds the current position as folder names below the root. For a link "bin/tool" with text
    // "../lib/x" it goes [bin], [], [lib], [lib, x]; with "../../etc" the second ".." finds it
    // empty and the link is refused.
    QStringList at = linkFolder.isEmpty() ? QStringList() : linkFolder.split(QLatin1Char('/'));
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (at.isEmpty())
                return false;
            at.removeLast();
            continue;
        }
        at.append(part);
        // The last component may itself be a link; it is passing through one on the way that is
        // refused.
        if (i + 1 < parts.size() && links.contains(at.join(QLatin1Char('/'))))
            return false;
    }
    return true;
}

// Owns one libarchive handle, closed and freed on every return path. The archive is read as a
// stream, so each pass makes its own reader.
struct ArchiveReader {
    archive *handle = archive_read_new();
    ~ArchiveReader() { archive_read_free(handle); }
    bool open(const QString &path)
    {
        // ZIP is the one format enabled, so other content fails even when the file is named .zip.
        archive_read_support_format_zip(handle);
        return archive_read_open_filename(handle, QFile::encodeName(path).constData(), 1 << 16) == ARCHIVE_OK;
    }
};

// Reads the entry list and checks it; nothing is written.
std::variant<QList<PlannedEntry>, Failure> planEntries(const QString &archivePath, const QString &root)
{
    ArchiveReader reader;
    if (!reader.open(archivePath))
        return Failure{extractionFailed()};
    QList<PlannedEntry> planned;
    QSet<QString> names;
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    // A warning still delivers a usable header. Other codes end the loop, and the check after it
    // separates a proper end from a read error.
    while ((status = archive_read_next_header(reader.handle, &entry)) == ARCHIVE_OK ||
           status == ARCHIVE_WARN) {
        const char *rawName = archive_entry_pathname_utf8(entry);
        if (!rawName)
            rawName = archive_entry_pathname(entry);
        // A missing name becomes empty and so resolves to the root, which is accepted below for a
        // folder but not for a file or link.
        const QString name = QString::fromUtf8(rawName ? rawName : "");
        const std::optional<QString> relative = relativeToRoot(root, joinClean(root, name));
        if (!relative || archive_entry_hardlink(entry))
            return Failure{unsafePath()};
        PlannedEntry plan;
        plan.relative = *relative;
        plan.size = archive_entry_size(entry);
        // Drops set-user-ID, set-group-ID and sticky bits: 04755 becomes 0755.
        plan.permissions = archive_entry_perm(entry) & 0777;
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            plan.kind = EntryKind::folder;
            break;
        case AE_IFREG:
            plan.kind = EntryKind::file;
            break;
        case AE_IFLNK: {
            plan.kind = EntryKind::link;
            const char *rawText = archive_entry_symlink_utf8(entry);
            if (!rawText)
                rawText = archive_entry_symlink(entry);
            plan.linkText = QString::fromUtf8(rawText ? rawText : "");
            break;
        }
        default:
            return Failure{unsafePath()}; // devices, pipes, sockets
        }
        if (plan.kind != EntryKind::folder && plan.relative.isEmpty())
            return Failure{unsafePath()};
        // The same name twice would let a later entry replace what was checked earlier.
        if (!plan.relative.isEmpty() && names.contains(plan.relative))
            return Failure{unsafePath()};
        // The names are cleaned paths, so "a/b" and "a/./b" count as the same entry. The root,
        // with its empty name, may occur more than once.
        names.insert(plan.relative);
        planned.append(plan);
    }
    if (status != ARCHIVE_EOF)
        return Failure{extractionFailed()};

    // Needs the complete list first, since a link may come later in the archive than an entry that
    // lies behind it.
    QSet<QString> links;
    for (const PlannedEntry &plan : planned) {
        if (plan.kind == EntryKind::link)
            links.insert(plan.relative);
    }
    for (const PlannedEntry &plan : planned) {
        // No entry may lie behind a link: writing it would follow the link.
        QStringList parts = plan.relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Tests proper parents only: for "a/b/c" these are "a" and "a/b", not the entry itself.
        for (qsizetype length = 1; length < parts.size(); ++length) {
            if (links.contains(parts.first(length).join(QLatin1Char('/'))))
                return Failure{unsafeLink()};
        }
        if (plan.kind != EntryKind::link)
            continue;
        const QString text = QDir::cleanPath(plan.linkText);
        if (plan.linkText.isEmpty() || text.isEmpty() || QDir::isAbsolutePath(plan.linkText))
            return Failure{unsafeLink()};
        // Compares just the cleaned end point. With root "/opt/rt", link "bin/t" and text
        // "../../rt/lib" this gives "/opt/rt/lib" and passes, but the walk below refuses it
        // because the second ".." leaves the root on the way.
        const QString folder = QFileInfo(root + QLatin1Char('/') + plan.relative).path();
        if (!relativeToRoot(root, joinClean(folder, plan.linkText)))
            return Failure{unsafeLink()};
        // A link directly in the root has no slash in its path, and its folder is then the empty
        // string.
        const QString linkFolder = plan.relative.contains(QLatin1Char('/'))
                                       ? plan.relative.left(plan.relative.lastIndexOf(QLatin1Char('/')))
                                       : QString();
        if (!linkStaysInside(linkFolder, plan.linkText, links))
            return Failure{unsafeLink()};
    }
    return planned;
}

// Copies the current entry's data to the descriptor. False means failure or cancellation, and
// `wasCancelled` tells which; the caller closes the descriptor.
bool writeFileData(archive *handle, int descriptor, const std::atomic_bool &cancelled, bool &wasCancelled)
{
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 written = 0;
    for (;;) {
        // Tested before each block, so a large file does not delay a cancel until its end.
        if (cancelled) {
            wasCancelled = true;
            return false;
        }
        const int status = archive_read_data_block(handle, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return true;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return false;
        // Blocks may leave gaps. If one ends at 4096 and the next starts at 8192, the seek skips
        // the hole, which then reads as zeros.
        if (offset != written && ::lseek(descriptor, offset, SEEK_SET) < 0)
            return false;
        const char *data = static_cast<const char *>(block);
        size_t left = size;
        // write() may take fewer bytes than asked, so the rest is offered again.
        while (left > 0) {
            const ssize_t count = ::write(descriptor, data, left);
            if (count < 0)
                return false;
            data += count;
            left -= size_t(count);
        }
        written = offset + la_int64_t(size);
    }
}

// Writes folders and files in archive order, then the links.
Outcome writeEntries(const QString &archivePath, const QString &root, const QList<PlannedEntry> &planned,
                     const std::atomic_bool &cancelled)
{
    ArchiveReader reader;
    if (!reader.open(archivePath))
        return Failure{extractionFailed()};
    const QDir rootDir(root);
    archive_entry *entry = nullptr;
    for (const PlannedEntry &plan : planned) {
        if (cancelled)
            return Cancelled{};
        // One header is read for every planned entry, even for folders and links that need nothing
        // more from the archive; skipping one would pair later plans with the wrong data.
        const int status = archive_read_next_header(reader.handle, &entry);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return Failure{extractionFailed()};
        const QString target = rootDir.filePath(plan.relative);
        if (plan.kind == EntryKind::folder) {
            if (!rootDir.mkpath(plan.relative.isEmpty() ? QStringLiteral(".") : plan.relative))
                return Failure{extractionFailed()};
            continue;
        }
        if (plan.kind == EntryKind::link)
            continue;
        // Archives need not list a file's parent folders, or may list them later.
        if (!rootDir.mkpath(QFileInfo(target).path()))
            return Failure{extractionFailed()};
        // O_EXCL makes an existing file or link at the target an error, so unpacking over an
        // earlier result fails. The mode stays private to the user until the content is complete.
        const int descriptor = ::open(QFile::encodeName(target).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return Failure{extractionFailed()};
        bool wasCancelled = false;
        const bool written = writeFileData(reader.handle, descriptor, cancelled, wasCancelled);
        // Mode and close run even after a failed write, so the descriptor is released in every
        // case. fchmod() sets the planned bits exactly, unaffected by the umask.
        const bool moded = ::fchmod(descriptor, plan.permissions) == 0;
        const bool closed = ::close(descriptor) == 0;
        // Comes before the failure test, since `written` is false after a cancel too. What was
        // written so far stays in the destination.
        if (wasCancelled)
            return Cancelled{};
        if (!written || !moded || !closed)
            return Failure{extractionFailed()};
    }
    // With the links made last, none of the archive's own links exists while its files are
    // written.
    for (const PlannedEntry &plan : planned) {
        if (plan.kind != EntryKind::link)
            continue;
        const QString target = rootDir.filePath(plan.relative);
        if (!rootDir.mkpath(QFileInfo(target).path()) ||
            ::symlink(QFile::encodeName(plan.linkText).constData(), QFile::encodeName(target).constData()) != 0)
            return Failure{extractionFailed()};
    }
    return std::monostate{};
}

Outcome verifyEntries(const QString &root, const QList<PlannedEntry> &planned)
{
    for (const PlannedEntry &plan : planned) {
        struct stat info {};
        const QByteArray path = QFile::encodeName(QDir(root).filePath(plan.relative));
        // lstat() looks at the link itself, so a link whose target does not exist still passes.
        if (::lstat(path.constData(), &info) != 0)
            return Failure{incomplete()};
        // Only regular files are compared by size, which catches content that came out shorter or
        // longer than the header said.
        const bool matches = plan.kind == EntryKind::folder ? S_ISDIR(info.st_mode)
                             : plan.kind == EntryKind::link ? S_ISLNK(info.st_mode)
                                                            : S_ISREG(info.st_mode) && info.st_size == plan.size;
        if (!matches)
            return Failure{incomplete()};
    }
    return std::monostate{};
}

Outcome extract(const QString &archivePath, const QString &destination, const std::atomic_bool &cancelled)
{
    if (!QDir().mkpath(destination))
        return Failure{extractionFailed()};
    if (!archivePath.toLower().endsWith(QLatin1String(".zip")))
        return Failure{unsupportedFormat()};
    // Resolves links in the destination's own path and gives an empty string if it does not exist,
    // hence the mkpath() before. The path checks compare text against this root.
    const QString root = QFileInfo(destination).canonicalFilePath();
    if (root.isEmpty())
        return Failure{extractionFailed()};
    auto planned = planEntries(archivePath, root);
    if (auto *failure = std::get_if<Failure>(&planned))
        return *failure;
    const auto &entries = std::get<QList<PlannedEntry>>(planned);
    if (cancelled)
        return Cancelled{};
    Outcome written = writeEntries(archivePath, root, entries, cancelled);
    if (!std::holds_alternative<std::monostate>(written))
        return written;
    // A cancel that arrives from here on is no longer noticed, and the extraction counts as
    // finished.
    return verifyEntries(root, entries);
}

} // namespace

QCoro::Task<> defaultExtractArchive(QString archivePath, QString destination,
                                    std::shared_ptr<const std::atomic_bool> cancelled)
{
    // The lambda holds its own copies, including the shared flag, so the worker does not depend on
    // the caller keeping them alive.
    QFuture<Outcome> running = QtConcurrent::run(
        [archivePath, destination, cancelled] { return extract(archivePath, destination, *cancelled); });
    const Outcome outcome = co_await running;
    if (const auto *failure = std::get_if<Failure>(&outcome))
        throw RuntimeInstallException(failure->message);
    if (std::holds_alternative<Cancelled>(outcome))
        throw RuntimeInstallCancelled{};
}
