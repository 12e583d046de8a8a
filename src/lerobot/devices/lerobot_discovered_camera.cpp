/*
 * Turns the plain text of a camera scan into camera records, then picks at most two of them for
 * the profile. Parsing gathers the keys of a block into two maps, one for the camera and one for
 * its stream profile, until the next header or the end of the text closes the block. The selection
 * step needs only those records and ranks them by pixel count.
 */
#include "lerobot/devices/lerobot_discovered_camera.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// A finite number above zero, rounded half away from zero; else the fallback.
qint64 positiveOr(const QHash<QString, QString> &values, const QString &key, qint64 fallback)
{
    // A missing key gives an empty string, which fails to convert and so takes the fallback. The
    // upper bound keeps the cast inside qint64. As an example, "29.97" becomes 30.
    bool ok = false;
    const double value = values.value(key).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0 || value > 9.0e18)
        return fallback;
    return static_cast<qint64>(std::round(value));
}

} // namespace

QList<LeRobotDiscoveredCamera> parseLeRobotFindCamerasOutput(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    static const QRegularExpression header(QStringLiteral("^\\s*Camera\\s+#\\d+:"));
    static const QRegularExpression profileLine(QStringLiteral("^\\s{4}([^:]+):\\s*(.*)$"));
    static const QRegularExpression cameraLine(QStringLiteral("^\\s{2}([^:]+):\\s*(.*)$"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));

    QList<LeRobotDiscoveredCamera> cameras;
    QHash<QString, QString> camera;
    QHash<QString, QString> profile;
    // Emits the gathered block if it has an id, then empties both maps so that no value carries
    // over into the next camera.
    const auto close = [&] {
        const QString id = camera.value(QStringLiteral("id")).trimmed();
        if (!id.isEmpty()) {
            const auto type = camera.constFind(QStringLiteral("type"));
            cameras << LeRobotDiscoveredCamera{id, type == camera.constEnd() ? QStringLiteral("OpenCV") : type->trimmed(),
                                               positiveOr(profile, QStringLiteral("width"), 640),
                                               positiveOr(profile, QStringLiteral("height"), 480),
                                               positiveOr(profile, QStringLiteral("fps"), 30)};
        }
        camera.clear();
        profile.clear();
    };
    for (QString line : text.split(lineBreak)) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (header.match(line).hasMatch()) {
            close();
            continue;
        }
        QHash<QString, QString> *target = &profile;
        // The deeper indent must be tried first: the two-blank pattern would also match a line
        // with four, since its key part accepts blanks, and "    Width: 640" would land in the
        // camera map.
        auto match = profileLine.match(line);
        if (!match.hasMatch()) {
            match = cameraLine.match(line);
            target = &camera;
        }
        if (!match.hasMatch())
            continue;
        // Keys are normalised so lookups don't depend on case or spacing: "Backend Api" becomes
        // "backend_api". A repeated key overwrites the earlier value.
        const QString key = match.captured(1).trimmed().toLower().replace(blanks, QStringLiteral("_"));
        target->insert(key, match.captured(2).trimmed());
    }
    // The last block has no header after it to close it.
    close();
    return cameras;
}

QList<LeRobotCameraConfig> discoveredCamerasToConfigs(const QList<LeRobotDiscoveredCamera> &cameras)
{
    QList<LeRobotDiscoveredCamera> ordered = cameras;
    // A stable sort keeps scan order between cameras of equal size. 1920x1080 (2073600 pixels)
    // goes before 640x480 (307200).
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
        return a.width * a.height > b.width * b.height;
    });
    QList<LeRobotCameraConfig> configs;
    const QString names[] = {QStringLiteral("front"), QStringLiteral("wrist")};
    for (qsizetype index = 0; index < std::min<qsizetype>(2, ordered.size()); ++index) {
        const LeRobotDiscoveredCamera &camera = ordered.at(index);
        configs << LeRobotCameraConfig{names[index], camera.type.toLower(), camera.id, camera.width, camera.height,
                                       camera.fps};
    }
    return configs;
}
