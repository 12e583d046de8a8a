#pragma once

#include "common/shared_outcome.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

// One run of the PDF engine's start, shared by every caller that waits for it.
class PdfRuntimeStart : public QObject {
    Q_OBJECT
public:
    using Initializer = std::function<QCoro::Task<>()>;

    // Starts initializer at once. Without an outcome after limit, the start fails
    // with the time-out message; the initializer is not cancelled and keeps running.
    static std::shared_ptr<PdfRuntimeStart> begin(Initializer initializer, std::chrono::milliseconds limit);

    // Completes when the start has settled; rethrows its failure.
    static QCoro::Task<> join(std::shared_ptr<PdfRuntimeStart> start);

    bool settled() const { return outcome_->isSettled(); }

private:
    PdfRuntimeStart() = default;
    static QCoro::Task<> runInitializer(std::shared_ptr<PdfRuntimeStart> start, Initializer initializer);

    // The first outcome wins: a late engine result after a time-out changes nothing.
    std::shared_ptr<SharedOutcome<NoValue>> outcome_ = std::make_shared<SharedOutcome<NoValue>>();
};
