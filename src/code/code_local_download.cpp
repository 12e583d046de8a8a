/*
 * Turns names from the device into usable local names and writes bytes to local files through a
 * temporary sibling. Both naming functions clean the name first and then look for a free one, one
 * against the disk and the other against a set the caller holds. writeFileAtomically takes its
 * target as given, so a caller must have made the name safe beforehand.
 */
#include "code/code_local_download.h"

#include "code/code_time_stamp.h"
#include "code/code_remote_paths.h"
#include "common/file_system_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>


namespace {

bool isReservedDeviceName(const QString &name)
{
    // The part before the first dot decides, whatever the case, so "nul.tar.gz" is reserved but
    // "null.txt" is not.
    const QString head = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.')).toUpper();
    if (head == u"CON" || head == u"PRN" || head == u"AUX" || head == u"NUL")
        return true;
    return head.size() == 4 && (head.startsWith(u"COM") || head.startsWith(u"LPT")) && head[3] >= u'1' &&
           head[3] <= u'9';
}

} // namespace

QString codeSafeLocalDownloadName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool reserved = QStringView(u"<>:\"/\\|?*").contains(c) || c.unicode() < 0x20;
        safe.append(reserved ? u'_' : c);
    }
    static const QRegularExpression trailingDotsAndSpaces(QStringLiteral("[. ]+$"));
    safe.replace(trailingDotsAndSpaces, QStringLiteral("_"));
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        safe = QStringLiteral("_");
    // Checked after the clean-up, on the final spelling: "con." has already become "con_" and
    // needs no prefix.
    if (isReservedDeviceName(safe))
        safe.prepend(u'_');
    return safe;
}

QString codeAvailableLocalDownloadPath(const QString &folder, const QString &name)
{
    const QString safe = codeSafeLocalDownloadName(name);
    QString candidate = QDir(folder).filePath(safe);
    // The number follows the extension here: a taken "a.txt" is tried as "a.txt (1)", then "a.txt
    // (2)".
    for (int number = 1; QFileInfo::exists(candidate); ++number)
        candidate = QDir(folder).filePath(safe + QStringLiteral(" (") + QString::number(number) + u')');
    return candidate;
}

namespace CodeLocalFiles {

QString availableLocalName(const QString &name, QSet<QString> &used)
{
    const QString safe = codeSafeLocalDownloadName(name);
    QString chosen = safe;
    if (used.contains(safe))
        chosen = CodeRemotePaths::availableName(safe, [&used](const QString &candidate) { return used.contains(candidate); });
    // Recording the choice makes the next call with the same name and set pick another number.
    used.insert(chosen);
    return chosen;
}

void writeFileAtomically(const QString &target, const QByteArray &bytes)
{
    const QFileInfo info(target);
    // A folder in the way is not replaced: moving it aside would leave it as a ".bak".
    if (info.isDir() && !info.isSymLink())
        throw FileSystemException(QStringLiteral("无法写入本机文件。"), target);
    if (!QDir().mkpath(info.absolutePath()))
        throw FileSystemException(QStringLiteral("无法创建本机文件夹。"), info.absolutePath());
    const QString stamp = codeMicrosecondStamp();
    const QString temporary = target + QStringLiteral(".orvexdeck-") + stamp + QStringLiteral(".tmp");
    const QString backup = target + QStringLiteral(".orvexdeck-") + stamp + QStringLiteral(".bak");
    bool backedUp = false;
    try {
        QFile file(temporary);
        // Writes are buffered, so a full disk may show only at the flush; checking it keeps a
        // short file from replacing the target.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            throw FileSystemException(QStringLiteral("无法写入本机文件。"), target, file.errorString());
        file.close();
        // exists() follows links and is false for a dangling one, which still occupies the name,
        // hence the separate link test.
        if (QFileInfo::exists(target) || info.isSymLink()) {
            if (!QFile::rename(target, backup))
                throw FileSystemException(QStringLiteral("无法写入本机文件。"), target);
            backedUp = true;
        }
        // QFile::rename does not overwrite an existing file, which is why the target had to be
        // moved aside first.
        if (!QFile::rename(temporary, target)) {
            if (backedUp)
                QFile::rename(backup, target);
            throw FileSystemException(QStringLiteral("无法写入本机文件。"), target);
        }
        if (backedUp)
            QFile::remove(backup);
    } catch (...) {
        // The QFile is already destroyed, and so closed, when this handler runs, which lets the
        // removal work on systems that lock open files.
        QFile::remove(temporary);
        throw;
    }
    QFile::remove(temporary);
}

} // namespace CodeLocalFiles
