/*
 * Loads PDF bytes, renders pages and lets documents go on thread-pool workers. open() waits for
 * the runtime, then has a worker load the file and measure its pages before it returns a shared
 * document or throws the text to show. render() holds its own reference, so a page in progress
 * keeps the document alive after release(). The destructor runs where the last reference is
 * dropped.
 */
#include "code/preview/code_pdf_document.h"

#include "code/preview/code_pdf_page_geometry.h"
#include "code/preview/code_preview_exception.h"
#include "pdf/pdf_engine_error_text.h"
#include "pdf/pdf_runtime.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <optional>

namespace {

const QString kGeneralFailure = QStringLiteral("PDF 预览未能打开，请下载到本机后重试。");

} // namespace

CodePdfDocument::~CodePdfDocument()
{
    // Closes the engine while the buffer it reads from still exists. Members are then destroyed in
    // reverse order, engine_ before source_.
    if (engine_)
        engine_->close();
}

QCoro::Task<std::shared_ptr<CodePdfDocument>> CodePdfDocument::open(QByteArray bytes)
{
    bool engineReady = true;
    try {
        co_await ensureOrvexPdfRuntimeInitialized();
    } catch (...) {
        // Whatever the start threw, the caller sees one exception type with the general text.
        engineReady = false;
    }
    if (!engineReady)
        throw CodePreviewException(kGeneralFailure);

    // The worker hands a failure back as a value, and the exception is thrown only after the
    // await, in the coroutine the caller is waiting on.
    struct Opened {
        std::shared_ptr<CodePdfDocument> document;
        std::optional<QString> failure;
    };
    auto opening = [bytes]() -> Opened {
        // The constructor is private, out of reach for std::make_shared, hence the plain new.
        std::shared_ptr<CodePdfDocument> document(new CodePdfDocument);
        document->source_ = std::make_unique<QBuffer>();
        // The engine reads from this buffer after loading too, so the document owns both.
        document->source_->setData(bytes);
        document->source_->open(QIODevice::ReadOnly);
        document->engine_ = std::make_unique<QPdfDocument>();
        document->engine_->load(document->source_.get());
        const QPdfDocument::Error error = document->engine_->error();
        if (error == QPdfDocument::Error::IncorrectPassword)
            return {nullptr, QStringLiteral("PDF 已加密，请下载后使用能够输入密码的应用打开。")};
        if (error != QPdfDocument::Error::None)
            return {nullptr, QStringLiteral("PDF 无法读取：") + pdfEngineErrorText(error)};
        if (document->engine_->status() != QPdfDocument::Status::Ready || document->engine_->pageCount() < 1)
            return {nullptr, kGeneralFailure};
        // With the sizes kept here, pageCount() and pageSize() answer later without calling the
        // engine.
        for (int page = 0; page < document->engine_->pageCount(); ++page)
            document->pageSizes_.append(document->engine_->pagePointSize(page));
        return {document, std::nullopt};
    };
    QFuture<Opened> running = QtConcurrent::run(opening);
    Opened opened = co_await running;
    if (opened.failure)
        throw CodePreviewException(*opened.failure);
    co_return opened.document;
}

QImage CodePdfDocument::renderNow(int page, int width) const
{
    // Reading the size before the range check is fine: an index outside the list yields an empty
    // size, not an invalid access.
    const QSizeF size = pageSize(page);
    if (page < 0 || page >= pageCount() || size.isEmpty())
        return {};
    // A 595 × 842 point page at a width of 1000 gets a height of 1415.
    const int height = CodePdfPageGeometry::pixelHeight(width, size);
    const QImage rendered = engine_->render(page, QSize(width, height));
    if (rendered.isNull())
        return {};
    QImage opaque(width, height, QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return opaque;
}

QCoro::Task<QImage> CodePdfDocument::render(std::shared_ptr<const CodePdfDocument> document, int page, int width)
{
    // The captured pointer keeps the engine open until the worker is done, even if the preview has
    // closed.
    auto rendering = [document, page, width] { return document->renderNow(page, width); };
    QFuture<QImage> running = QtConcurrent::run(rendering);
    QImage image = co_await running;
    if (image.isNull())
        throw CodePreviewException(renderFailureText(page));
    co_return image;
}

QString CodePdfDocument::renderFailureText(int page)
{
    // Pages count from 0 in code and from 1 for the reader, so page 0 is reported as 1.
    return QStringLiteral("第 ") + QString::number(page + 1) + QStringLiteral(" 页渲染失败，请下载到本机查看。");
}

void CodePdfDocument::release(std::shared_ptr<CodePdfDocument> document)
{
    if (!document)
        return;
    // The reference moves into the task and is reset there. If it is the last one, the engine
    // closes on the worker; otherwise a render still holds the document.
    auto dropping = [held = std::move(document)]() mutable { held.reset(); };
    QThreadPool::globalInstance()->start(std::move(dropping));
}
