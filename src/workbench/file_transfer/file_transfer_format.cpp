/*
 * Three independent formatters that keep no state: sizes climb in steps of 1024, a type rests on
 * the directory flag and the name, and a missing or invalid time gets a placeholder.
 */
#include "workbench/file_transfer/file_transfer_format.h"

namespace FileTransferFormat {

QString bytes(qint64 count)
{
    if (count < 1024)
        return QString::number(count) + QStringLiteral(" B");
    static const char *const kUnits[] = {"KB", "MB", "GB", "TB"};
    double value = double(count) / 1024.0;
    int divisions = 1;
    while (value >= 1024.0 && divisions < 4) {
        value /= 1024.0;
        ++divisions;
    }
    // The unit is settled before rounding: 1536 bytes print as "1.5 KB", 1048575 bytes as "1024
    // KB".
    const QString number = value < 10 ? QString::number(value, 'f', 1) : QString::number(value, 'f', 0);
    return number + u' ' + QLatin1String(kUnits[divisions - 1]);
}

QString type(const FileEntry &entry)
{
    if (entry.isDirectory)
        return QStringLiteral("文件夹");
    const int dot = entry.name.lastIndexOf(u'.');
    // A leading dot (".bashrc") marks a hidden file, not an extension.
    if (dot < 1 || dot == entry.name.size() - 1)
        return QStringLiteral("文件");
    return entry.name.mid(dot + 1).toLower();
}

QString date(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QStringLiteral("--");
    return time->toString(QStringLiteral("yyyy年MM月dd日"));
}

} // namespace FileTransferFormat
