#pragma once

#include <QDateTime>
#include <QString>

// What a firmware record's card shows and the names its images are saved under.
namespace AgentFirmwareCardTexts {

// "1023 B", "2 KB" (whole KiB), "1.5 MB".
QString size(qint64 bytes);
// "09:05" for a build of today, else "3月3日 09:05" (local time).
QString buildTime(const QDateTime &time, const QDateTime &now);
// The record's name as a file name stem: the characters file systems refuse become "_",
// trimmed; "orvexcode-firmware" for a name of nothing but such characters and blanks.
QString shareFileStem(const QString &label);

} // namespace AgentFirmwareCardTexts
