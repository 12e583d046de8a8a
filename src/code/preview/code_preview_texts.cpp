/*
 * Turns a byte count into a short size text and a file name into an icon meaning, with functions
 * that keep no state beyond a constant table.
 */
#include "code/preview/code_preview_texts.h"

#include <QStringList>

#include <utility>

namespace {

QString scaledText(double value, const char *unit)
{
    // The decimals are chosen before rounding: 9.5 gives "9.5" and 10.4 gives "10", while 9.96
    // still takes one decimal and gives "10.0".
    return QString::number(value, 'f', value < 10 ? 1 : 0) + QLatin1String(unit);
}

} // namespace

QString codePreviewBytesText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // 1536 bytes are 1.5 and give "1.5 KB"; 1048576 bytes make 1024 kilobytes, which is no longer
    // below the limit, and give "1.0 MB".
    const double kilobytes = double(bytes) / 1024;
    if (kilobytes < 1024)
        return scaledText(kilobytes, " KB");
    return scaledText(kilobytes / 1024, " MB");
}

QString codeUnsupportedIconName(const QString &path)
{
    static const std::pair<QStringList, QString> table[] = {
        {{".zip", ".rar", ".7z", ".tar", ".gz"}, QStringLiteral("archive")},
        {{".doc", ".docx", ".odt"}, QStringLiteral("document")},
        {{".xls", ".xlsx", ".ods"}, QStringLiteral("spreadsheet")},
        {{".ppt", ".pptx", ".odp"}, QStringLiteral("presentation")},
        {{".mp3", ".wav", ".flac", ".ogg"}, QStringLiteral("audio")},
    };
    const QString lower = path.toLower();
    for (const auto &[endings, icon] : table) {
        for (const QString &ending : endings) {
            if (lower.endsWith(ending))
                return icon;
        }
    }
    return QStringLiteral("file");
}

QString codeOfficeIconName(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QStringLiteral(".xlsx")))
        return QStringLiteral("spreadsheet");
    if (lower.endsWith(QStringLiteral(".pptx")))
        return QStringLiteral("presentation");
    return QStringLiteral("document");
}
