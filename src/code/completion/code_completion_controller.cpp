/*
 * Turns a stream of editor changes into at most one wanted completion. schedule() stores the
 * request and starts the pause, the timer hands it to runRequest(), and that awaits the provider
 * and publishes the preview. generation_ ties the steps together: schedule(), cancel() and
 * dispose() raise it, and a request that resumes under an older number ends without touching the
 * state. The members are not locked, so calls belong on the object's own thread.
 */
#include "code/completion/code_completion_controller.h"

#include "code/completion/code_completion_text.h"

#include <algorithm>

CodeCompletionController::CodeCompletionController(CodeCompletionProvider *provider,
                                                   std::chrono::milliseconds debounce, QObject *parent)
    : QObject(parent), provider_(provider)
{
    debounceTimer_.setSingleShot(true);
    // A coarse timer may end the pause up to 5 % early.
    debounceTimer_.setTimerType(Qt::PreciseTimer);
    debounceTimer_.setInterval(debounce);
    connect(&debounceTimer_, &QTimer::timeout, this, [this] {
        if (!scheduled_)
            return;
        CodeCompletionRequest next = std::move(*scheduled_);
        // Moving from an optional leaves it engaged, so the reset is what records that nothing is
        // waiting any more.
        scheduled_.reset();
        // A QCoro task starts at once and keeps running when its handle is dropped, so nothing
        // here has to await it.
        runRequest(generation_, std::move(next));
    });
}

CodeCompletionController::~CodeCompletionController() { dispose(); }

// Stops the pause and tells the request in flight that its answer is no longer wanted.
void CodeCompletionController::abandonRequest()
{
    debounceTimer_.stop();
    scheduled_.reset();
    if (cancelSignal_) {
        cancelSignal_->fire();
        cancelSignal_.reset();
    }
}

QString CodeCompletionController::statusName() const
{
    switch (status_) {
    case CodeCompletionStatus::idle:
        return QStringLiteral("idle");
    case CodeCompletionStatus::loading:
        return QStringLiteral("loading");
    case CodeCompletionStatus::ready:
        return QStringLiteral("ready");
    }
    return {};
}

void CodeCompletionController::schedule(CodeCompletionRequest request)
{
    if (disposed_)
        return;
    // Raised before abandonRequest(), so that a request resumed by the firing signal already finds
    // itself stale.
    ++generation_;
    abandonRequest();
    // Read before the resets below, which would make it false in every case.
    const bool hadState = preview_.has_value() || status_ != CodeCompletionStatus::idle;
    preview_.reset();
    status_ = CodeCompletionStatus::idle;
    if (shouldRequestCodeCompletion(request.text, request.cursorOffset)) {
        scheduled_ = std::move(request);
        if (hadState)
            Q_EMIT changed();
        debounceTimer_.start();
    } else if (hadState) {
        Q_EMIT changed();
    }
}

void CodeCompletionController::cancel()
{
    if (disposed_)
        return;
    // Has to be taken first, since abandonRequest() stops the timer and clears the signal that it
    // looks at.
    const bool active = debounceTimer_.isActive() || cancelSignal_ || preview_.has_value() ||
                        status_ != CodeCompletionStatus::idle;
    ++generation_;
    abandonRequest();
    preview_.reset();
    status_ = CodeCompletionStatus::idle;
    if (active)
        Q_EMIT changed();
}

void CodeCompletionController::dispose()
{
    if (disposed_)
        return;
    // Makes the second call, from the destructor after an explicit dispose(), do nothing, and
    // turns later schedule() and cancel() calls into no-ops.
    disposed_ = true;
    ++generation_;
    abandonRequest();
    disconnect(this, &CodeCompletionController::changed, nullptr, nullptr);
}

QCoro::Task<> CodeCompletionController::runRequest(quint64 generation, CodeCompletionRequest request)
{
    if (disposed_ || generation_ != generation || !provider_)
        co_return;
    // The object may be deleted while the provider works, so the coroutine needs a pointer that
    // becomes null with it.
    QPointer<CodeCompletionController> self(this);
    auto signal = std::make_shared<CancelSignal>();
    cancelSignal_ = signal;
    status_ = CodeCompletionStatus::loading;
    Q_EMIT changed();

    std::optional<CodeCompletionSuggestion> suggestion;
    try {
        auto completing = provider_->complete(request, signal);
        suggestion = co_await completing;
    } catch (...) {
        // Any failure of the model or its settings means no suggestion.
        suggestion.reset();
    }
    // self is tested first because reading disposed_ or generation_ of a deleted object would be
    // invalid. If request 5 is in flight and schedule() raises the number to 6, the answer to 5 is
    // dropped here.
    if (!self || disposed_ || generation_ != generation)
        co_return;
    // Only after the stale check: by then cancelSignal_ may belong to a newer request, which could
    // no longer be cancelled.
    cancelSignal_.reset();
    if (suggestion) {
        preview_ = CodeCompletionPreview{std::move(request), *suggestion};
        status_ = CodeCompletionStatus::ready;
    } else {
        preview_.reset();
        status_ = CodeCompletionStatus::idle;
    }
    Q_EMIT changed();
}

std::optional<CodeCompletionPreview> CodeCompletionController::previewFor(const QString &path, const QString &text,
                                                                          int cursorOffset) const
{
    if (!preview_ || preview_->request.path != path || preview_->request.cursorOffset != cursorOffset ||
        preview_->request.text != text)
        return std::nullopt;
    return preview_;
}

QString codeCompletionDisplayText(const CodeCompletionPreview &preview)
{
    const CodeCompletionSuggestion &suggestion = preview.suggestion;
    QString text = suggestion.insertText;
    // An empty insertion means a deletion, so the removed stretch is shown. With text "abcdef",
    // cursor 4, prefix 2 and suffix 1 that is mid(2, 3), "cde".
    if (text.isEmpty()) {
        const QString &source = preview.request.text;
        const int n = int(source.size());
        const int c = std::clamp(preview.request.cursorOffset, 0, n);
        const int p = std::clamp(suggestion.replacePrefixLength, 0, c);
        const int s = std::clamp(suggestion.replaceSuffixLength, 0, n - c);
        text = source.mid(c - p, p + s);
    }
    // 517 characters plus the three dots make 520. Tabs are widened afterwards, so a text with
    // tabs can still end up longer.
    if (text.size() > 520)
        text = text.left(517) + QStringLiteral("...");
    text.replace(u'\t', QStringLiteral("  "));
    return text;
}
