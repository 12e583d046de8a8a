#pragma once

#include "common/cancel_signal.h"
#include "code/completion/code_completion_records.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A source of inline completions. The signal fires when the caller no longer wants the
// answer; failures are the caller's to treat as no suggestion.
class CodeCompletionProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<CodeCompletionSuggestion>>
    complete(CodeCompletionRequest request, std::shared_ptr<CancelSignal> cancelSignal) = 0;
    virtual void dispose() = 0;
};
