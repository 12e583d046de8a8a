#pragma once

#include "embedded/workshop/workshop_cover_selection.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// Limits of every workshop picture, and of the list cover made from the first one.
constexpr int kWorkshopImageMaxSide = 4096;
constexpr qint64 kWorkshopImageMaxPixels = 12'582'912; // 4096 × 3072
constexpr int kWorkshopCoverMaxWidth = 1200;
constexpr int kWorkshopCoverJpegQuality = 88;

// The 4:3 rectangle a selection cuts from a picture of width × height pixels, each
// value rounded to the nearest pixel, halves away from zero. A zoom below 1 counts as
// 1; a focus outside 0 to 1 counts as the nearer end.
WorkshopCoverCropRect calculateWorkshopCoverCrop(int width, int height, const WorkshopCoverSelection &selection);

// The cover as JPEG (quality 88, at most 1200 pixels wide), made on a worker thread.
// Bytes that are not a picture fail with WorkshopImageFormatException.
QCoro::Task<QByteArray> cropWorkshopCover(QByteArray bytes, WorkshopCoverSelection selection);

// What cropWorkshopCover runs on its worker; blocks for as long as decoding takes.
QByteArray cropAndEncodeWorkshopCover(const QByteArray &bytes, const WorkshopCoverSelection &selection);

// Why a picture is refused, or none when it is acceptable. Reads only its header.
std::optional<QString> workshopImageSizeError(const QByteArray &bytes);
