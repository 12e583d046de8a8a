#pragma once

#include "common/orvex_exception.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// The PDF engine did not come up; the message is shown to the user as it stands.
class PdfRuntimeException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Completes when the PDF engine is ready; fails with PdfRuntimeException (or the
// engine's own failure) when it did not start. Callers arriving while a start is
// pending join it; a failed start is forgotten so the next call tries again; a
// successful one is kept for the rest of the run.
QCoro::Task<> ensureOrvexPdfRuntimeInitialized();

namespace OrvexPdfRuntime {

// Brings the engine up; throws when it cannot.
using Initializer = std::function<QCoro::Task<>()>;

inline constexpr std::chrono::milliseconds kStartLimit{15000};

// Loads a tiny in-memory document with Qt PDF on a worker thread.
QCoro::Task<> initializeEngine();

// Tests only: replace the engine start (an empty function restores initializeEngine),
// the time limit, and forget any remembered start.
void setInitializerForTesting(Initializer initializer);
void setStartLimitForTesting(std::chrono::milliseconds limit);
void resetForTesting();

} // namespace OrvexPdfRuntime
