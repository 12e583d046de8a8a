/*
 * Opens a PDF and shows one page image at a time for the width the view asks for. open() sets
 * document_, without which no render starts; scheduleRender() then merges requests and render()
 * awaits the image. renderGeneration_ rises with a new render or page change, and a result
 * carrying an older number is dropped.
 */
#include "code/preview/code_pdf_preview_model.h"

#include "code/preview/code_pdf_document.h"
#include "code/preview/code_pdf_page_geometry.h"
#include "code/preview/code_preview_exception.h"

#include <QPointer>
#include <QTimer>

CodePdfPreviewModel::CodePdfPreviewModel(QObject *parent)
    : CodePreviewSource(parent)
{
}

CodePdfPreviewModel::~CodePdfPreviewModel()
{
    ++renderGeneration_;
    CodePdfDocument::release(std::move(document_));
}

int CodePdfPreviewModel::targetWidth(double availableWidth, double devicePixelRatio)
{
    return CodePdfPageGeometry::targetWidth(availableWidth, devicePixelRatio);
}

void CodePdfPreviewModel::begin()
{
    const auto opened = document();
    if (!opened || !opened->bytes) {
        setError(QStringLiteral("PDF 预览未能打开，请下载到本机后重试。"));
        return;
    }
    open(*opened->bytes);
}

QCoro::Task<> CodePdfPreviewModel::open(QByteArray bytes)
{
    QPointer<CodePdfPreviewModel> self(this);
    std::shared_ptr<CodePdfDocument> opened;
    std::optional<QString> failure;
    try {
        auto opening = CodePdfDocument::open(bytes);
        opened = co_await opening;
    } catch (const CodePreviewException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("PDF 预览未能打开，请下载到本机后重试。");
    }
    if (!self) {
        // The model went away during the opening, so nobody else will let go of the document.
        // After a failure the pointer is null, which release() accepts.
        CodePdfDocument::release(std::move(opened));
        co_return;
    }
    if (failure) {
        setError(*failure);
        co_return;
    }
    document_ = std::move(opened);
    pageCount_ = document_->pageCount();
    opening_ = false;
    Q_EMIT stateChanged();
}

void CodePdfPreviewModel::scheduleRender(int width)
{
    // An error blocks further renders until selectPage() clears it, so a failing page is not tried
    // again and again.
    if (!document_ || opening_ || errorText_)
        return;
    // Skips a width that is already shown or already waiting.
    if ((width == renderedWidth_ && !pageImage_.isNull()) || width == scheduledWidth_)
        return;
    scheduledWidth_ = width;
    // Requests of 800, 801 and 802 in one event-loop turn start three timers, but only the last
    // finds its own width still scheduled and renders.
    QTimer::singleShot(0, this, [this, width] {
        if (scheduledWidth_ != width)
            return;
        scheduledWidth_.reset();
        render(width);
    });
}

QCoro::Task<> CodePdfPreviewModel::render(int width)
{
    // Lets one render run at a time; selectPage() clears the flag, so a new page need not wait for
    // the old one's image.
    if (!document_ || rendering_)
        co_return;
    const quint64 generation = ++renderGeneration_;
    rendering_ = true;
    Q_EMIT stateChanged();
    QPointer<CodePdfPreviewModel> self(this);
    // pageIndex_ can change during the wait, so the page is fixed here for both the image and the
    // failure text.
    const int page = pageIndex_;
    std::shared_ptr<const CodePdfDocument> rendered = document_;
    QImage image;
    std::optional<QString> failure;
    try {
        auto rendering = CodePdfDocument::render(rendered, page, width);
        image = co_await rendering;
    } catch (...) {
        failure = CodePdfDocument::renderFailureText(page);
    }
    // An overtaken render leaves rendering_ alone, as the flag may by now belong to a newer one.
    if (!self || renderGeneration_ != generation)
        co_return; // overtaken: the image goes unseen
    if (failure) {
        setError(*failure);
        co_return;
    }
    pageImage_ = image;
    renderedWidth_ = width;
    rendering_ = false;
    Q_EMIT stateChanged();
}

void CodePdfPreviewModel::selectPage(int index)
{
    if (index < 0 || index >= pageCount_ || index == pageIndex_)
        return;
    // Makes a running render stale; otherwise the old page's image would appear under the new
    // index.
    ++renderGeneration_;
    pageImage_ = QImage();
    pageIndex_ = index;
    // Forgetting the width lets scheduleRender() accept the same width for the new page.
    renderedWidth_.reset();
    errorText_.reset();
    rendering_ = false;
    Q_EMIT stateChanged();
}

void CodePdfPreviewModel::setError(const QString &text)
{
    // Clears both progress flags, since a failed opening and a failed render end here alike.
    opening_ = false;
    rendering_ = false;
    errorText_ = text;
    Q_EMIT stateChanged();
}
