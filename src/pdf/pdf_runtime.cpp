#include "pdf/pdf_runtime.h"

#include "pdf/pdf_document_bytes.h"
#include "pdf/pdf_runtime_start.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

struct RuntimeState {
    OrvexPdfRuntime::Initializer initializer;
    std::chrono::milliseconds limit = OrvexPdfRuntime::kStartLimit;
    // The remembered start: pending, or finished successfully. Only the UI thread touches it.
    std::shared_ptr<PdfRuntimeStart> start;
};

RuntimeState &state()
{
    static RuntimeState instance;
    return instance;
}

// A one-page document the engine opens without any repair.
QByteArray tinyPdf()
{
    return pdfDocumentBytes({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
    });
}

// Runs on a worker: the first document Qt PDF opens initialises its engine.
bool openTinyDocument()
{
    QBuffer buffer;
    buffer.setData(tinyPdf());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    const bool ready = document.status() == QPdfDocument::Status::Ready && document.pageCount() == 1;
    document.close();
    return ready;
}

} // namespace

QString PdfRuntimeException::className() const { return QStringLiteral("PdfRuntimeException"); }

namespace OrvexPdfRuntime {

// The engine is pdfium built into Qt PDF, so there is no engine library to locate
// at run time (nor a development copy to point tests at): loading a document is
// all it takes to bring it up.
QCoro::Task<> initializeEngine()
{
    QFuture<bool> opening = QtConcurrent::run(openTinyDocument);
    const bool ready = co_await opening;
    if (!ready)
        throw PdfRuntimeException(QStringLiteral("PDF 组件初始化失败，请重新打开 OrvexDeck 后重试。"));
}

void setInitializerForTesting(Initializer initializer) { state().initializer = std::move(initializer); }

void setStartLimitForTesting(std::chrono::milliseconds limit) { state().limit = limit; }

void resetForTesting()
{
    state() = RuntimeState{};
}

} // namespace OrvexPdfRuntime

QCoro::Task<> ensureOrvexPdfRuntimeInitialized()
{
    RuntimeState &shared = state();
    if (!shared.start) {
        auto initializer = shared.initializer ? shared.initializer : OrvexPdfRuntime::Initializer(OrvexPdfRuntime::initializeEngine);
        shared.start = PdfRuntimeStart::begin(std::move(initializer), shared.limit);
    }
    const std::shared_ptr<PdfRuntimeStart> awaited = shared.start;
    try {
        co_await PdfRuntimeStart::join(awaited);
    } catch (...) {
        // Forget the failed start so the next call tries again, unless a newer
        // start has already taken its place.
        if (state().start == awaited)
            state().start.reset();
        throw;
    }
}
