#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

// Limits of a publication, checked by the upload form.
constexpr qint64 kWorkshopPayloadMaxBytes = 8'388'608; // 8 MiB
constexpr qint64 kWorkshopPictureMaxBytes = 3'145'728; // 3 MiB
constexpr int kWorkshopMaxPictures = 6;

// The firmware file's bytes; fails with AuthClientException: "固件文件不存在：" and the
// path, "固件文件为空。" or "固件不能超过 8 MB。".
QCoro::Task<QByteArray> readWorkshopUploadPayload(QString path);

// "image/png" for ".png", "image/webp" for ".webp" (any case), else "image/jpeg".
QString workshopImageContentType(const QString &path);

// The file's base name (after the last "/" or "\").
QString workshopFileBaseName(const QString &path);
