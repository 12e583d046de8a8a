#pragma once

#include <QByteArray>
#include <QSize>

// Bounds on avatar pictures, so a small file cannot expand into gigabytes when
// decoded (decompression bombs) and a huge file is never read into memory.
namespace AvatarImageLimits {

inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;   // a picked picture
inline constexpr qint64 kMaxServiceBytes = 4 * 1024 * 1024; // an avatar from the service or the disk copy
inline constexpr int kMaxSide = 8192;
inline constexpr qint64 kMaxPixels = 40'000'000;
inline constexpr int kMaxFrames = 300;

bool sizeFits(const QSize &size);

// Bytes from the service (or their disk copy) that are small enough and, when their
// header gives a picture size, declare one within the bounds.
bool serviceBytesFit(const QByteArray &bytes);

} // namespace AvatarImageLimits
