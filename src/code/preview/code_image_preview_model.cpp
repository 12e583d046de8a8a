/*
 * Decodes an image document on a thread-pool worker and publishes a picture or an error text.
 * begin() reads the document's kind and bytes, and decode() runs the matching static function,
 * then resumes to store the outcome. Both functions report failure as a null image, so a single
 * check covers the two formats.
 */
#include "code/preview/code_image_preview_model.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

const QString kRasterFailure = QStringLiteral("图片无法解码，文件可能损坏或使用了不支持的编码。");
const QString kSvgFailure = QStringLiteral("SVG 无法解析，文件可能损坏或包含不支持的内容。");

} // namespace

CodeImagePreviewModel::CodeImagePreviewModel(QObject *parent)
    : CodePreviewSource(parent)
{
}

QImage CodeImagePreviewModel::decodeRaster(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    return reader.read();
}

QImage CodeImagePreviewModel::drawSvg(const QByteArray &bytes)
{
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {};
    // The drawing's default size gives the proportions, with the view box as a fallback; with
    // neither there is nothing to scale.
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size();
    if (size.isEmpty())
        return {};
    // A 100 × 50 drawing becomes 2048 × 1024. One of 10000 × 1 would round to a height of 0, so
    // each side is raised to at least 1.
    const QSize pixels = size.scaled(kSvgPixels, kSvgPixels, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the drawing paints
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

void CodeImagePreviewModel::begin()
{
    const auto opened = document();
    const bool svg = opened && opened->kind == CodeWorkspaceDocumentKind::svgImage;
    // Missing bytes go on as an empty array, which fails to decode and so ends loading with an
    // error text.
    decode(opened && opened->bytes ? *opened->bytes : QByteArray(), svg);
}

QCoro::Task<> CodeImagePreviewModel::decode(QByteArray bytes, bool svg)
{
    // The model may be destroyed during the wait, so the worker gets copies only and self is
    // tested before any member is touched.
    QPointer<CodeImagePreviewModel> self(this);
    auto decoding = [bytes, svg] { return svg ? drawSvg(bytes) : decodeRaster(bytes); };
    QFuture<QImage> running = QtConcurrent::run(decoding);
    const QImage image = co_await running;
    if (!self)
        co_return;
    loading_ = false;
    image_ = image;
    if (image.isNull())
        errorText_ = svg ? kSvgFailure : kRasterFailure;
    Q_EMIT stateChanged();
}
