/*
 * Chooses the file extension, file name and on-screen width for a generated image. The functions
 * share no state; fileName() expects an extension without its dot, the form extension() returns
 * for SVG.
 */
#include "agent/panel/agent_provider_image_names.h"

#include "agent/artifacts/agent_image_bytes.h"

#include <QRegularExpression>

#include <algorithm>

namespace AgentProviderImageNames {

QString extension(const QString &mimeType)
{
    // The engine names SVG attachments PNG; a saved file keeps what it holds.
    if (mimeType.compare(QStringLiteral("image/svg+xml"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("svg");
    return AgentImageBytes::extensionForMimeType(mimeType);
}

QString fileName(const QString &label, int index, const QString &extension)
{
    static const QRegularExpression trailingExtension(QStringLiteral("\\.[a-z0-9]{2,5}$"),
                                                      QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unsafeRun(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression outerDashes(QStringLiteral("^-+|-+$"));
    QString stem = label;
    // $ must not match before a final line feed here.
    if (!stem.endsWith(u'\n'))
        stem.remove(trailingExtension);
    // Dashes are trimmed after this step because it can create them at the ends: "(Cat photo).PNG"
    // loses ".PNG", becomes "-Cat-photo-", then "Cat-photo".
    stem.replace(unsafeRun, QStringLiteral("-"));
    stem.remove(outerDashes);
    if (stem.isEmpty())
        stem = QStringLiteral("orvexdeck-image-") + QString::number(index + 1);
    return stem + u'.' + extension;
}

double tileWidth(double available, int imageCount)
{
    // Two images on 360 get 176 each, leaving 8 between them; on 359 each gets the full 359.
    if (imageCount >= 2 && available >= 360)
        return (available - 8) / 2;
    return std::clamp(available, 180.0, 480.0);
}

} // namespace AgentProviderImageNames
