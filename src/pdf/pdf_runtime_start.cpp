#include "pdf/pdf_runtime_start.h"

#include "pdf/pdf_runtime.h"

#include <QTimer>

std::shared_ptr<PdfRuntimeStart> PdfRuntimeStart::begin(Initializer initializer, std::chrono::milliseconds limit)
{
    std::shared_ptr<PdfRuntimeStart> start(new PdfRuntimeStart);
    // The timer belongs to the start, so it cannot fire into a start already gone.
    QTimer::singleShot(limit, start.get(), [outcome = start->outcome_] {
        outcome->fail(std::make_exception_ptr(
            PdfRuntimeException(QStringLiteral("PDF 组件初始化超时，请重新打开 OrvexDeck 后重试。"))));
    });
    runInitializer(start, std::move(initializer));
    return start;
}

QCoro::Task<> PdfRuntimeStart::runInitializer(std::shared_ptr<PdfRuntimeStart> start, Initializer initializer)
{
    try {
        auto running = initializer();
        co_await std::move(running);
    } catch (...) {
        start->outcome_->fail(std::current_exception());
        co_return;
    }
    start->outcome_->succeed(NoValue{});
}

QCoro::Task<> PdfRuntimeStart::join(std::shared_ptr<PdfRuntimeStart> start)
{
    auto waiting = SharedOutcome<NoValue>::wait(start->outcome_);
    co_await std::move(waiting);
}
