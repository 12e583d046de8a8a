/*
 * Shows a byte count in the largest unit that it fills, in steps of 1024.
 */
#include "mobile/files/mobile_file_size.h"

QString formatFileSize(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    if (bytes >= kGiB)
        return QString::number(double(bytes) / kGiB, 'f', 1) + QStringLiteral(" GB");
    if (bytes >= kMiB)
        return QString::number(double(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
    // Whole bytes have no decimal; a negative count ends here too, as "-1 B".
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(double(bytes) / kKiB, 'f', 1) + QStringLiteral(" KB");
}
