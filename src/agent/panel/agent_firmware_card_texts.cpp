/*
 * Formats a firmware record's size, build time and file name for display and saving, each from its
 * arguments alone.
 */
#include "agent/panel/agent_firmware_card_texts.h"

#include <cmath>

namespace AgentFirmwareCardTexts {

QString size(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // Rounds to the nearest whole unit: 1536 bytes is 1.5 and gives "2 KB", and 1048575 bytes
    // still gives "1024 KB".
    if (bytes < 1024 * 1024)
        return QString::number(std::llround(double(bytes) / 1024)) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

QString buildTime(const QDateTime &time, const QDateTime &now)
{
    const QDateTime local = time.toLocalTime();
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    // Both dates are compared in local time, so a UTC timestamp counts as today by the user's
    // calendar.
    if (local.date() == now.toLocalTime().date())
        return clock;
    return QString::number(local.date().month()) + QStringLiteral("月") + QString::number(local.date().day())
           + QStringLiteral("日 ") + clock;
}

QString shareFileStem(const QString &label)
{
    static const QString reserved = QStringLiteral("\\/:*?\"<>|");
    QString stem = label;
    bool named = false; // anything but refused characters and blanks
    // Edits the copy in place: "v1:a" becomes "v1_a", while "? ?" never sets named and takes the
    // fallback.
    for (QChar &c : stem) {
        if (reserved.contains(c))
            c = QLatin1Char('_');
        else if (!c.isSpace())
            named = true;
    }
    // A name made only of refused characters and blanks would be a row of "_".
    return named ? stem.trimmed() : QStringLiteral("orvexcode-firmware");
}

} // namespace AgentFirmwareCardTexts
