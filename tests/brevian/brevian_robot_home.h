#pragma once

#include "fixtures/sshd/sshd_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

// What the arm's robot computer holds in its user's home for the action-group tests:
// folders and files planted as the user's own, a home no other test user can look into
// (so a search of the whole disk finds only what a test planted), and the saved files
// read back with Debian's sqlite3 tool, independently of the robot's python3.
namespace brevian_home {

// Makes home/relative (and the folders above it), each owned by the user.
inline QString plantFolder(const SshdFixture &sshd, const QString &relative)
{
    QString path = sshd.home();
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        QDir().mkdir(path);
        sshd.giveToUser(path);
    }
    return path;
}

inline bool plantFile(const SshdFixture &sshd, const QString &path, const QByteArray &content = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content);
    file.close();
    sshd.giveToUser(path);
    return true;
}

// An executable the user's sessions find first on their PATH (through ~/.bashrc).
inline bool plantTool(const SshdFixture &sshd, const QString &name, const QByteArray &script)
{
    const QString folder = plantFolder(sshd, QStringLiteral("stub-tools"));
    if (!plantFile(sshd, folder + u'/' + name, script))
        return false;
    QFile::setPermissions(folder + u'/' + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                    | QFileDevice::ExeOther);
    QFile bashrc(sshd.home() + QStringLiteral("/.bashrc"));
    if (!bashrc.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    bashrc.write("export PATH=\"$HOME/stub-tools:$PATH\"\n");
    bashrc.close();
    sshd.giveToUser(bashrc.fileName());
    return true;
}

// Empties the home of planted folders and tools and closes it to other users.
inline void reset(const SshdFixture &sshd)
{
    QDir home(sshd.home());
    for (const QString &entry : home.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry != QStringLiteral(".ssh"))
            QDir(home.filePath(entry)).removeRecursively();
    QFile::remove(home.filePath(QStringLiteral(".bashrc")));
    QFile::setPermissions(sshd.home(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// `sqlite3 file sql`'s output lines (fields joined by "|"), or the tool's error text.
inline QStringList sqliteLines(const QString &file, const QString &sql)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return {QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(tool.readAllStandardError())};
    return QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace brevian_home
