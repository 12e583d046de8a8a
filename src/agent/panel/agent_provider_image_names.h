#pragma once

#include <QString>

// Names and sizes of the provider image tiles.
namespace AgentProviderImageNames {

// "jpg", "gif", "webp", "bmp" and "svg" by type (case ignored); "png" otherwise.
QString extension(const QString &mimeType);

// The label without a trailing extension, runs of anything but ASCII letters, digits,
// ".", "_" and "-" made one "-", outer "-" removed; "orvexdeck-image-<index + 1>" when
// nothing is left; then "." and the extension.
QString fileName(const QString &label, int index, const QString &extension);

// Two columns ((available - 8) / 2) for two or more images on at least 360 points;
// otherwise the available width clamped to 180..480.
double tileWidth(double available, int imageCount);

} // namespace AgentProviderImageNames
