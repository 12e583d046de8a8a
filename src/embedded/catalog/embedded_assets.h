#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The boards catalog's files packaged with the application (Qt resources under
// ":/OrvexDeck/"), read by asset key such as "assets/embedded/catalog.json".
namespace EmbeddedAssets {

inline constexpr char kCatalogKey[] = "assets/embedded/catalog.json";
// Segment paths with this exact prefix name built-in firmware images.
inline constexpr char kFirmwarePrefix[] = "assets/embedded/firmwares/";

// Exact, case-sensitive prefix test; no trimming.
bool isBundledFirmwarePath(const QString &path);

// The bytes of an asset, or none when no such asset exists or it cannot be read.
std::optional<QByteArray> read(const QString &key);

} // namespace EmbeddedAssets
