/*
 * Keeps the text, selection and composing state that an input edits, and passes changes on by
 * signal and through the styling hooks. The setters and attachDocument return early when nothing
 * changes, so a value echoed back by an input ends there.
 */
#include "ui/text/orvex_text_editing_controller.h"

#include <QQuickTextDocument>
#include <QTextDocument>

#include <algorithm>

OrvexTextEditingController::OrvexTextEditingController(QObject *parent) : QObject(parent) {}

OrvexTextEditingController::~OrvexTextEditingController() = default;

void OrvexTextEditingController::setText(const QString &text)
{
    if (text_ == text)
        return;
    text_ = text;
    // A selection beyond the new text ends at its end.
    const int size = int(text_.size());
    // The clamp runs after text_ is replaced, so listeners never see a selection outside the text.
    // Cutting ten characters to four turns a selection of 2 to 8 into 2 to 4.
    if (selectionStart_ > size || selectionEnd_ > size) {
        selectionStart_ = std::min(selectionStart_, size);
        selectionEnd_ = std::min(selectionEnd_, size);
        Q_EMIT selectionChanged();
    }
    Q_EMIT textChanged();
    restyle();
}

void OrvexTextEditingController::setComposing(bool composing)
{
    if (composing_ == composing)
        return;
    composing_ = composing;
    Q_EMIT composingChanged();
    restyle();
}

void OrvexTextEditingController::setSelection(int start, int end)
{
    const int size = int(text_.size());
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    if (start == selectionStart_ && end == selectionEnd_)
        return;
    selectionStart_ = start;
    selectionEnd_ = end;
    Q_EMIT selectionChanged();
}

void OrvexTextEditingController::attachDocument(QQuickTextDocument *document)
{
    QTextDocument *shown = document ? document->textDocument() : nullptr;
    if (document_ == shown)
        return;
    // Without this, the end of the old document would clear the pointer to its successor.
    if (document_)
        disconnect(document_, &QObject::destroyed, this, nullptr);
    document_ = shown;
    // The document is not owned here. The pointer is cleared before the hook runs, so a styler
    // calling document() gets null.
    if (document_)
        connect(document_, &QObject::destroyed, this, [this] {
            document_ = nullptr;
            documentAttached(nullptr);
        });
    documentAttached(document_);
}

void OrvexTextEditingController::documentAttached(QTextDocument *) {}

void OrvexTextEditingController::restyle() {}
