/*
 * Judges by path text alone, without touching the disk, whether a free-space measurement also
 * holds for the target. Both paths are normalised before any comparison, and a probe that does not
 * contain the target is refused before the volume and drive rules run.
 */
#include "lerobot/storage/lerobot_storage_report.h"

#include <QRegularExpression>

namespace {

QString normalised(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The size check keeps a lone "/" from being chopped to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool insideOrEqual(const QString &path, const QString &folder)
{
    if (path == folder)
        return true;
    // With the added slash, /data2 is not taken as lying inside /data.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

// The parent folders where removable disks appear once mounted: measured there, an
// unmounted disk's target reports the system disk's space.
bool isRemovableMediaParent(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral("^(/media(/[^/]+)?|/run/media(/[^/]+)?|/mnt)$"));
    return pattern.match(path).hasMatch();
}

} // namespace

bool LeRobotStorageReport::probeTrustworthy() const
{
    if (!probedPath)
        return false;
    const QString target = normalised(targetPath);
    const QString probed = normalised(*probedPath);
    if (!insideOrEqual(target, probed))
        return false;
    if (target != probed && isRemovableMediaParent(probed))
        return false;
    static const QRegularExpression volume(QStringLiteral("^/Volumes/([^/]+)"));
    // For /Volumes/Disk/set, a probe at /Volumes is refused: it sits above the disk's own folder.
    if (const QRegularExpressionMatch match = volume.match(target); match.hasMatch())
        return insideOrEqual(probed, match.captured(0));
    if (target.size() > 1 && target.at(1) == QLatin1Char(':')) {
        return probed.size() > 1 && probed.at(1) == QLatin1Char(':') &&
               probed.at(0).toLower() == target.at(0).toLower();
    }
    return true;
}
