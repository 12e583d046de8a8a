#pragma once

#include "common/cancel_signal.h"
#include "code/completion/code_completion_provider.h"
#include "code/completion/code_completion_records.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

enum class CodeCompletionStatus { idle, loading, ready };

// Decides when the editor asks for a completion (a pre-check, then a pause after the
// last change), keeps one request in flight and drops answers that became stale, and
// holds the current suggestion with the request it answers.
class CodeCompletionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the code editor over its provider.")
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(QString status READ statusName NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kDefaultDebounce{700};

    explicit CodeCompletionController(CodeCompletionProvider *provider,
                                      std::chrono::milliseconds debounce = kDefaultDebounce,
                                      QObject *parent = nullptr);
    ~CodeCompletionController() override;

    void schedule(CodeCompletionRequest request);
    Q_INVOKABLE void cancel();
    void dispose();

    // The preview, only when its request has this path, text and cursor.
    std::optional<CodeCompletionPreview> previewFor(const QString &path, const QString &text,
                                                    int cursorOffset) const;

    bool pending() const { return debounceTimer_.isActive() || status_ == CodeCompletionStatus::loading; }
    CodeCompletionStatus status() const { return status_; }
    const std::optional<CodeCompletionPreview> &preview() const { return preview_; }
    bool hasPreview() const { return preview_.has_value(); }
    QString statusName() const;

Q_SIGNALS:
    void changed();

private:
    void abandonRequest();
    QCoro::Task<> runRequest(quint64 generation, CodeCompletionRequest request);

    QPointer<CodeCompletionProvider> provider_;
    QTimer debounceTimer_;
    std::optional<CodeCompletionRequest> scheduled_;
    std::shared_ptr<CancelSignal> cancelSignal_;
    std::optional<CodeCompletionPreview> preview_;
    CodeCompletionStatus status_ = CodeCompletionStatus::idle;
    quint64 generation_ = 0;
    bool disposed_ = false;
};

// The text the completion card shows: the insertion, or for a deletion the stretch it
// removes; long texts are cut to 517 characters and "...", tabs become two spaces.
QString codeCompletionDisplayText(const CodeCompletionPreview &preview);
