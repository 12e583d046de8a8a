#include "pdf/pdf_runtime_start.h"

#include "common/signal_await.h"
#include "pdf/pdf_runtime.h"

#include <QTimer>

std::shared_ptr<PdfRuntimeStart> PdfRuntimeStart::begin(Initializer initializer, std::chrono::milliseconds limit)
{
    std::shared_ptr<PdfRuntimeStart> start(new PdfRuntimeStart);
    // The timer belongs to the start, so it cannot fire into a start already gone.
    QTimer::singleShot(limit, start.get(), [raw = start.get()] {
        raw->settle(std::make_exception_ptr(
            PdfRuntimeException(QStringLiteral("PDF 组件初始化超时，请重新打开 OrvexDeck 后重试。"))));
    });
    runInitializer(start, std::move(initializer));
    return start;
}

QCoro::Task<> PdfRuntimeStart::runInitializer(std::shared_ptr<PdfRuntimeStart> start, Initializer initializer)
{
    std::exception_ptr failure;
    try {
        co_await initializer();
    } catch (...) {
        failure = std::current_exception();
    }
    start->settle(failure);
}

void PdfRuntimeStart::settle(std::exception_ptr failure)
{
    if (settled_)
        return;
    settled_ = true;
    failure_ = std::move(failure);
    Q_EMIT finished();
}

QCoro::Task<> PdfRuntimeStart::join(std::shared_ptr<PdfRuntimeStart> start)
{
    if (!start->settled_)
        co_await nextSignal(start.get(), &PdfRuntimeStart::finished);
    if (start->failure_)
        std::rethrow_exception(start->failure_);
}
