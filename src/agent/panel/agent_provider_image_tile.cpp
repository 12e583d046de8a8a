/*
 * Shows one image of a chat message, chosen by index, and copies or saves it on request. A changed
 * message or index goes through reload(), which starts load() to fetch the bytes and decode them
 * on a worker thread for paint(). A tile with a mirror paints the mirror's image instead. Copying
 * and saving fetch the bytes again rather than use the decoded picture, and the two exclude each
 * other through copying_ and saving_. Coroutines may resume after the tile is destroyed, so they
 * check a QPointer before touching members again.
 */
#include "agent/panel/agent_provider_image_tile.h"

#include "agent/panel/agent_image_save_dialog.h"
#include "agent/panel/agent_message_values.h"
#include "agent/panel/agent_provider_image_names.h"
#include "code/code_local_download.h"
#include "common/orvex_exception.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// One value shared by all tiles, created on first use. While it is empty, each fetch falls back to
// default limits.
std::optional<AgentImageFetchLimits> &testLimits()
{
    static std::optional<AgentImageFetchLimits> limits;
    return limits;
}

// Any format Qt reads, SVG included (for showing).
QImage decodeAny(const QByteArray &bytes)
{
    // Bytes that cannot be read leave the image null, which paint() treats as nothing to draw.
    // QImage, unlike QPixmap, may be used on the worker thread this runs on.
    QImage image;
    image.loadFromData(bytes);
    return image;
}

// A raster picture as PNG bytes; empty for anything else (SVG included).
QByteArray rasterAsPng(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // With no format set, the reader detects it from the content, so a wrong declared type does
    // not matter. The prefix test covers both "svg" and "svgz".
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format.startsWith("svg"))
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

// Empty on success, else the failure's text.
QString writeSaved(const QString &path, const QByteArray &bytes)
{
    try {
        CodeLocalFiles::writeFileAtomically(path, bytes);
        return {};
    } catch (const OrvexException &failure) {
        // An empty string means success to saveNow(), so an exception without a message needs some
        // text to count as a failure.
        return failure.message().isEmpty() ? QStringLiteral("write failed") : failure.message();
    }
}

} // namespace

AgentProviderImageTile::AgentProviderImageTile(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

AgentProviderImageTile::~AgentProviderImageTile() = default;

void AgentProviderImageTile::setFetchLimitsForTesting(std::optional<AgentImageFetchLimits> limits)
{
    testLimits() = limits;
}

void AgentProviderImageTile::setMessage(const QVariantMap &message)
{
    if (message == message_)
        return;
    message_ = message;
    reload();
}

void AgentProviderImageTile::setIndex(int index)
{
    if (index == index_)
        return;
    index_ = index;
    reload();
}

void AgentProviderImageTile::setCover(bool cover)
{
    if (cover == cover_)
        return;
    // Only the scaling in paint() depends on this, so a repaint is enough and nothing is fetched
    // again.
    cover_ = cover;
    Q_EMIT coverChanged();
    update();
}

void AgentProviderImageTile::setMirror(AgentProviderImageTile *mirror)
{
    if (mirror == mirror_)
        return;
    // Without this the former mirror would go on triggering signals and repaints here.
    if (mirror_)
        disconnect(mirror_, nullptr, this, nullptr);
    mirror_ = mirror;
    if (mirror_)
        connect(mirror_, &AgentProviderImageTile::stateChanged, this, [this] {
            Q_EMIT stateChanged();
            update();
        });
    Q_EMIT mirrorChanged();
    Q_EMIT stateChanged();
    update();
}

const QImage &AgentProviderImageTile::shownImage() const
{
    return mirror_ ? mirror_->image() : image_;
}

void AgentProviderImageTile::reload()
{
    const AgentChatMessage message = agentChatMessageFromValue(message_);
    const QList<AgentProviderImageArtifact> artifacts =
        agentProviderImageArtifacts(message.toolArguments, message.content);
    std::optional<AgentProviderImageArtifact> artifact;
    if (index_ >= 0 && index_ < artifacts.size())
        artifact = artifacts[index_];
    // A message can change around an unchanged artifact. The picture then stays and no new fetch
    // starts, though messageChanged has still been emitted.
    const bool same = artifact == artifact_;
    artifact_ = artifact;
    Q_EMIT messageChanged();
    if (same)
        return;
    image_ = QImage();
    // Outdates any load still waiting: if load(4) is suspended when this becomes 5, it finds the
    // mismatch on resuming and drops its result. It then leaves loading_ alone too, which is why
    // that flag is cleared here.
    ++generation_;
    loading_ = false;
    Q_EMIT stateChanged();
    update();
    // The mirror is consulted only at this moment, so a tile must have its mirror before its
    // message to avoid a fetch of its own.
    if (artifact_ && !mirror_)
        load(generation_);
}

QCoro::Task<> AgentProviderImageTile::load(quint64 generation)
{
    QPointer<AgentProviderImageTile> self(this);
    loading_ = true;
    Q_EMIT stateChanged();
    QImage decoded;
    try {
        QCoro::Task<QByteArray> fetching =
            fetchAgentProviderImageBytes(*artifact_, testLimits().value_or(AgentImageFetchLimits{}));
        const QByteArray bytes = co_await std::move(fetching);
        // The pointer is tested first because generation_ is itself a member of the tile.
        if (!self || generation != generation_)
            co_return;
        QFuture<QImage> decoding = QtConcurrent::run(decodeAny, bytes);
        decoded = co_await decoding;
    } catch (const OrvexException &) {
        // The placeholder stays: a picture that cannot be had shows the image glyph.
    }
    // Checked again because the tile can vanish or move to another picture during decoding. A
    // failed fetch arrives here as well, with a null image, so that loading still ends.
    if (!self || generation != generation_)
        co_return;
    image_ = decoded;
    loading_ = false;
    Q_EMIT stateChanged();
    update();
}

void AgentProviderImageTile::paint(QPainter *painter)
{
    const QImage &image = shownImage();
    if (image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF box(width(), height());
    // A 400x200 image in a 100x100 box becomes 100x50 when fitted, placed 25 down. As a cover it
    // becomes 200x100, placed at -50 across.
    const QSizeF scaled = image.size().scaled(box.toSize(), cover_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A cover image overhangs the box on one axis, and the clip cuts off that part.
    painter->setClipRect(QRectF(QPointF(0, 0), box));
    painter->drawImage(target, image);
}

void AgentProviderImageTile::copy()
{
    // The artifact test also protects copyNow(), which dereferences the optional straight away.
    if (copying_ || saving_ || !artifact_)
        return;
    copyNow();
}

void AgentProviderImageTile::save()
{
    if (copying_ || saving_ || !artifact_)
        return;
    saveNow();
}

QCoro::Task<> AgentProviderImageTile::copyNow()
{
    QPointer<AgentProviderImageTile> self(this);
    // Copied before the first wait, because reload() may replace artifact_ meanwhile. The copy
    // then still delivers the picture that was shown when it was requested.
    const AgentProviderImageArtifact artifact = *artifact_;
    // Raised before anything is awaited, so a second request made during the fetch is turned away.
    copying_ = true;
    Q_EMIT stateChanged();
    bool done = false;
    try {
        QCoro::Task<QByteArray> fetching =
            fetchAgentProviderImageBytes(artifact, testLimits().value_or(AgentImageFetchLimits{}));
        const QByteArray bytes = co_await std::move(fetching);
        QFuture<QByteArray> encoding = QtConcurrent::run(rasterAsPng, bytes);
        const QByteArray png = co_await encoding;
        if (self) {
            auto *mime = new QMimeData;
            // Pictures without a raster form, SVG among them, put their source on the clipboard as
            // text.
            if (png.isEmpty()) {
                mime->setText(artifact.source);
            } else {
                mime->setData(QStringLiteral("image/png"), png);
                mime->setImageData(QImage::fromData(png, "PNG"));
            }
            // The clipboard takes ownership of the mime data, so it is not deleted here.
            QGuiApplication::clipboard()->setMimeData(mime);
            done = true;
        }
    } catch (const OrvexException &) {
    }
    if (!self)
        co_return;
    copying_ = false;
    if (done) {
        copied_ = true;
        showOrvexToast(QStringLiteral("图片已复制。"), OrvexToastTone::Neutral);
        // The copied mark lasts 1.4 seconds. Passing the tile as context cancels the callback if
        // the tile is destroyed first.
        QTimer::singleShot(1400, this, [this] {
            copied_ = false;
            Q_EMIT stateChanged();
        });
    } else {
        showOrvexToast(QStringLiteral("复制图片失败。"), OrvexToastTone::Error);
    }
    Q_EMIT stateChanged();
}

QCoro::Task<> AgentProviderImageTile::saveNow()
{
    QPointer<AgentProviderImageTile> self(this);
    const AgentProviderImageArtifact artifact = *artifact_;
    // Taken along with the artifact, so the fallback name keeps its number even if the tile's
    // index changes during the fetch.
    const int index = index_;
    saving_ = true;
    Q_EMIT stateChanged();
    QString failure;
    bool saved = false;
    try {
        QCoro::Task<QByteArray> fetching =
            fetchAgentProviderImageBytes(artifact, testLimits().value_or(AgentImageFetchLimits{}));
        const QByteArray bytes = co_await std::move(fetching);
        // Needed before the dialog is looked up, since the engine and window are both asked of the
        // tile.
        if (!self)
            co_return;
        const QString extension = AgentProviderImageNames::extension(artifact.mimeType);
        const QString name = AgentProviderImageNames::fileName(artifact.title, index, extension);
        std::shared_ptr<AgentImageSaveDialog> dialog =
            AgentImageSaveDialogs::forEngine(qmlEngine(this), window());
        QCoro::Task<std::optional<QString>> choosing =
            dialog->chooseSavePath(QStringLiteral("保存生成图片"), name, extension);
        const std::optional<QString> path = co_await std::move(choosing);
        // No path means nothing was chosen: saved stays false and failure empty, so no toast
        // appears. The write uses only local values, so it goes ahead even if the tile disappeared
        // while the dialog was open.
        if (path) {
            QFuture<QString> writing = QtConcurrent::run(writeSaved, *path, bytes);
            failure = co_await writing;
            saved = failure.isEmpty();
        }
    } catch (const OrvexException &error) {
        failure = error.message();
    }
    if (!self)
        co_return;
    saving_ = false;
    if (saved)
        showOrvexToast(QStringLiteral("图片已保存。"), OrvexToastTone::Neutral);
    else if (!failure.isEmpty())
        showOrvexToast(QStringLiteral("保存图片失败。"), OrvexToastTone::Error);
    Q_EMIT stateChanged();
}
