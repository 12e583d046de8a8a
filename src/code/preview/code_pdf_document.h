#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class QBuffer;
class QPdfDocument;

// An open PDF on the engine. Opening, rendering and closing all run on workers, so the
// UI thread never waits for the engine; the engine itself lets one call in at a time.
class CodePdfDocument {
public:
    ~CodePdfDocument();
    CodePdfDocument(const CodePdfDocument &) = delete;
    CodePdfDocument &operator=(const CodePdfDocument &) = delete;

    // Starts the engine and opens bytes. Throws CodePreviewException with the text the
    // preview shows: the encrypted-document text, "PDF 无法读取：" and the engine's
    // reason, or the general text (engine start failed, no pages).
    static QCoro::Task<std::shared_ptr<CodePdfDocument>> open(QByteArray bytes);

    int pageCount() const { return int(pageSizes_.size()); }
    QSizeF pageSize(int page) const { return pageSizes_.value(page); }

    // The whole page at width × its proportional height (see CodePdfPageGeometry),
    // opaque: pages are drawn over white, since the engine leaves them transparent.
    // Throws CodePreviewException with the page's render-failure text.
    static QCoro::Task<QImage> render(std::shared_ptr<const CodePdfDocument> document, int page, int width);

    // Lets go of the document on a worker (the engine's close can take a while).
    static void release(std::shared_ptr<CodePdfDocument> document);
    // What the preview says when a page could not be drawn.
    static QString renderFailureText(int page);

private:
    CodePdfDocument() = default;
    QImage renderNow(int page, int width) const;

    std::unique_ptr<QBuffer> source_;
    std::unique_ptr<QPdfDocument> engine_;
    QList<QSizeF> pageSizes_;
};
