#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

// Files of the agent store tests: read, written and inspected directly.
namespace AgentStoreTestFiles {

inline void write(const QString &path, const QByteArray &content, int mode = 0644)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline nlohmann::ordered_json readJson(const QString &path)
{
    const QByteArray bytes = read(path);
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

inline int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Siblings a store set aside as unreadable.
inline QStringList setAside(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

// A chmod first on the search path that fails its first call with an error text and
// then hands every call to the real tool. Restores the search path when it goes.
class FailingChmodOnce {
public:
    FailingChmodOnce()
    {
        const QString script = folder_.filePath(QStringLiteral("chmod"));
        write(script,
              QStringLiteral("#!/bin/sh\nif [ ! -e '%1' ]; then : > '%1'; echo 'chmod: 无法更改权限' >&2; exit 1; fi\n"
                             "exec /bin/chmod \"$@\"\n")
                  .arg(folder_.filePath(QStringLiteral("failed-once")))
                  .toUtf8(),
              0755);
        qputenv("PATH", (folder_.path() + u':').toUtf8() + savedPath_);
    }
    ~FailingChmodOnce() { qputenv("PATH", savedPath_); }

private:
    QTemporaryDir folder_;
    QByteArray savedPath_ = qgetenv("PATH");
};

} // namespace AgentStoreTestFiles
