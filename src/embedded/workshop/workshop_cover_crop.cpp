/*
 * Cuts a 4:3 list cover out of a picture and encodes it as JPEG, and separately checks a picture's
 * dimensions. cropWorkshopCover moves the work to a pool thread, where cropAndEncodeWorkshopCover
 * decodes the bytes, gets its rectangle from calculateWorkshopCoverCrop, fits it to the picture,
 * shrinks it if needed and encodes it. The cropping path does not call workshopImageSizeError, so
 * a caller that wants the size limits applied has to ask it first.
 */
#include "embedded/workshop/workshop_cover_crop.h"

#include "embedded/workshop/workshop_image_format_exception.h"

#include <QBuffer>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kUnreadable = QStringLiteral("无法解析所选图片。");

// std::round rounds halves away from zero, as the crop rule wants.
int roundedPixels(double value) { return int(std::clamp(std::round(value), -2147483648.0, 2147483647.0)); }

// Brings the worker's result back as a plain value; a null failure means that jpeg holds the
// cover.
struct CropOutcome {
    QByteArray jpeg;
    std::exception_ptr failure;
};

} // namespace

WorkshopCoverCropRect calculateWorkshopCoverCrop(int width, int height, const WorkshopCoverSelection &selection)
{
    const double w = width;
    const double h = height;
    // The largest 4:3 rectangle that fits, touching the full height of a wide picture or the full
    // width of a tall one: 1600 × 900 gives 1200 × 900, and 900 × 1600 gives 900 × 675.
    const double baseWidth = std::min(w, h * 4.0 / 3.0);
    const double baseHeight = std::min(h, w / (4.0 / 3.0));
    const double zoom = selection.zoom < 1.0 ? 1.0 : selection.zoom;
    const double fx = std::clamp(selection.focusX, 0.0, 1.0);
    const double fy = std::clamp(selection.focusY, 0.0, 1.0);
    // The focus shares out the room beside the base rectangle, and half of what zoom removes is
    // added to stay centred. For 1600 × 900 with focus 0.5 and zoom 2, x is 0.5 · 400 + 300 = 500,
    // y is 225 and the size is 600 × 450.
    return WorkshopCoverCropRect{roundedPixels(fx * (w - baseWidth) + (baseWidth - baseWidth / zoom) / 2.0),
                                 roundedPixels(fy * (h - baseHeight) + (baseHeight - baseHeight / zoom) / 2.0),
                                 roundedPixels(baseWidth / zoom), roundedPixels(baseHeight / zoom)};
}

QByteArray cropAndEncodeWorkshopCover(const QByteArray &bytes, const WorkshopCoverSelection &selection)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    // There is no file name to go by, so the format is recognised from the bytes.
    reader.setDecideFormatFromContent(true);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        throw WorkshopImageFormatException(kUnreadable);

    const int width = picture.width();
    const int height = picture.height();
    const WorkshopCoverCropRect rect = calculateWorkshopCoverCrop(width, height, selection);
    // The four values were rounded separately, so they are fitted to the picture here. Stopping x
    // at width - 1 leaves at least one column for the crop.
    const int x = std::clamp(rect.x, 0, width - 1);
    const int y = std::clamp(rect.y, 0, height - 1);
    // A strong zoom on a tiny picture rounds to no pixels; one pixel still makes a cover.
    const int cropWidth = std::max(1, std::min(rect.width, width - x));
    const int cropHeight = std::max(1, std::min(rect.height, height - y));
    QImage cover = x == 0 && y == 0 && cropWidth == width && cropHeight == height
        ? picture
        : picture.copy(x, y, cropWidth, cropHeight);
    // After a real crop this frees the full-size pixels before scaling and encoding need memory of
    // their own.
    picture = QImage();

    if (cover.width() > kWorkshopCoverMaxWidth) {
        // Height follows the cover's own ratio, so 1600 × 1200 becomes 1200 × 900. Narrower covers
        // are never enlarged.
        const int scaledHeight =
            std::max(1, roundedPixels(double(cover.height()) / cover.width() * kWorkshopCoverMaxWidth));
        // Blending palette entries would invent colours the picture does not have.
        const Qt::TransformationMode mode =
            cover.colorCount() > 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        cover = cover.scaled(kWorkshopCoverMaxWidth, scaledHeight, Qt::IgnoreAspectRatio, mode);
    }

    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "jpeg");
    writer.setQuality(kWorkshopCoverJpegQuality);
    if (!writer.write(cover))
        throw WorkshopImageFormatException(QStringLiteral("列表封面生成失败，请换一张图片再试。"));
    return encoded.data();
}

QCoro::Task<QByteArray> cropWorkshopCover(QByteArray bytes, WorkshopCoverSelection selection)
{
    // Qt Concurrent's shared pool: a thread of our own would have to be joined on this
    // thread once the cover is made, a stall of its own.
    QFuture<CropOutcome> cropping = QtConcurrent::run([bytes = std::move(bytes), selection]() -> CropOutcome {
        // The exception is caught here and rethrown after the await, so the caller receives the
        // original one, such as WorkshopImageFormatException.
        try {
            return CropOutcome{cropAndEncodeWorkshopCover(bytes, selection), nullptr};
        } catch (...) {
            return CropOutcome{QByteArray(), std::current_exception()};
        }
    });
    CropOutcome outcome = co_await cropping;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(outcome.jpeg);
}

std::optional<QString> workshopImageSizeError(const QByteArray &bytes)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return kUnreadable;
    const QSize size = reader.size();
    // A format may be recognised without its header yielding a size; that counts as unreadable
    // too.
    if (!size.isValid() || size.isEmpty())
        return kUnreadable;
    if (size.width() > kWorkshopImageMaxSide || size.height() > kWorkshopImageMaxSide)
        return QStringLiteral("展示图宽高不能超过 4096 像素。");
    // Both sides can pass while the area does not: 4096 × 4096 is 16,777,216 pixels and is
    // refused, while 4096 × 3072 just passes.
    if (qint64(size.width()) * size.height() > kWorkshopImageMaxPixels)
        return QStringLiteral("展示图总像素过大，请压缩后再试。");
    return std::nullopt;
}
