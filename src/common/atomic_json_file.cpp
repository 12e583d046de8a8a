#include "common/atomic_json_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicJsonFile {

namespace {

std::optional<Json> parse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString temporaryPathFor(const QString &path) { return path + QStringLiteral(".tmp"); }

QString setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return QString();
    return aside;
}

LoadResult load(const QString &path)
{
    LoadResult result;
    const QString tmp = temporaryPathFor(path);
    const bool targetExists = QFileInfo::exists(path);
    const bool tmpExists = QFileInfo::exists(tmp);

    if (!targetExists && tmpExists) {
        if (auto recovered = parse(tmp)) {
            ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData());
            result.status = LoadStatus::Loaded;
            result.value = std::move(*recovered);
            return result;
        }
        QFile::remove(tmp); // a torn write that never completed
        return result;
    }
    if (!targetExists)
        return result;
    if (tmpExists)
        QFile::remove(tmp);

    if (auto value = parse(path)) {
        result.status = LoadStatus::Loaded;
        result.value = std::move(*value);
        return result;
    }
    result.status = LoadStatus::Unreadable;
    result.setAsidePath = setAside(path);
    return result;
}

bool saveBytes(const QString &path, const QByteArray &bytes, const SaveOptions &options)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return false;

    const QString tmp = temporaryPathFor(path);
    const QByteArray tmpName = QFile::encodeName(tmp);
    const mode_t mode = options.permissions == Permissions::OwnerOnly ? 0600 : 0644;
    // A leftover ".tmp" is an unfinished write: remove it and create the file anew,
    // since reopening it would keep its old mode bits (which the rename would then
    // hand to the target) and would follow it if it were a link.
    ::unlink(tmpName.constData());
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;

    const bool ok = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(tmpName.constData());
        return false;
    }
    if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(tmpName.constData());
        return false;
    }
    syncFolder(folder);
    return true;
}

bool save(const QString &path, const Json &value, const SaveOptions &options)
{
    const std::string text = value.dump(options.indent);
    return saveBytes(path, QByteArray(text.data(), qsizetype(text.size())), options);
}

} // namespace AtomicJsonFile
