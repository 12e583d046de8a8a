/*
 * Builds zip archives for the runtime tests through a Python script, and lists, reads and writes
 * the files that the tests compare.
 */
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE
#error "ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE must name tests/fixtures/runtime_archives"
#endif

// Runs the archive maker (make_runtime_archive.py) with these arguments.
inline bool makeRuntimeArchive(const QStringList &arguments)
{
    // Forwarded channels put the script's own errors into the test output. A script that cannot
    // start, crashes, exits nonzero or runs past five minutes gives false.
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedChannels);
    make.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral(ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE "/make_runtime_archive.py")} + arguments);
    return make.waitForFinished(300000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

// Every path below `root`, relative, links not followed, sorted.
inline QStringList treeOf(const QString &root)
{
    QStringList paths;
    // Hidden and System are needed to list dot files and dangling links, which the default filter
    // leaves out.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(root).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

inline QByteArray fileBytes(const QString &path)
{
    // An unreadable file gives the same empty result as an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
