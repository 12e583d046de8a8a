/*
 * Puts a fixed line height on the blocks of a text document and puts it back where an edit loses
 * it. Setting the document or the height covers the whole text; after that, contentsChange passes
 * only the edited range to apply(). Formatting changes the document too and can raise that signal
 * again, so applying_ blocks re-entry.
 */
#include "ui/text/orvex_document_line_height.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

OrvexDocumentLineHeight::OrvexDocumentLineHeight(QObject *parent) : QObject(parent) {}

void OrvexDocumentLineHeight::setDocument(QQuickTextDocument *document)
{
    if (document_ == document)
        return;
    // Otherwise edits in the previous document would call apply() with positions that belong to
    // another text.
    disconnect(changes_);
    document_ = document;
    if (QTextDocument *text = document ? document->textDocument() : nullptr) {
        changes_ = connect(text, &QTextDocument::contentsChange, this,
                           [this](int position, int, int added) { apply(position, position + added); });
        apply(0, text->characterCount());
    }
    Q_EMIT documentChanged();
}

void OrvexDocumentLineHeight::setLineHeight(qreal lineHeight)
{
    // qFuzzyCompare is of no use against 0, a normal value here, so both sides are shifted by 1.
    if (qFuzzyCompare(lineHeight_ + 1, lineHeight + 1))
        return;
    lineHeight_ = lineHeight;
    if (document_ && document_->textDocument())
        apply(0, document_->textDocument()->characterCount());
    Q_EMIT lineHeightChanged();
}

bool OrvexDocumentLineHeight::holds(const QTextDocument &text, int from, int to) const
{
    for (QTextBlock block = text.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const bool fixed = format.lineHeightType() == QTextBlockFormat::FixedHeight;
        // With a height set, a block must be fixed at that height. With 0, only a fixed block
        // fails, so other kinds of spacing are left alone.
        if (lineHeight_ > 0 ? !fixed || !qFuzzyCompare(format.lineHeight(), lineHeight_) : fixed)
            return false;
    }
    return true;
}

void OrvexDocumentLineHeight::apply(int from, int to)
{
    QTextDocument *text = document_ ? document_->textDocument() : nullptr;
    if (!text || applying_)
        return;
    // characterCount() includes the closing paragraph separator, so "abc" counts 4 but its last
    // cursor position is 3. Callers pass ranges that reach the count itself, and setPosition()
    // must not get them.
    from = std::clamp(from, 0, text->characterCount() - 1);
    to = std::clamp(to, from, text->characterCount() - 1);
    // Typing inside a formatted block ends here, so it adds no format change to the undo history.
    if (holds(*text, from, to))
        return;
    applying_ = true;
    QTextBlockFormat format;
    // Merging changes only the properties set here, so a block's alignment and indents survive.
    if (lineHeight_ > 0)
        format.setLineHeight(lineHeight_, QTextBlockFormat::FixedHeight);
    else
        format.setLineHeight(100, QTextBlockFormat::SingleHeight);
    QTextCursor cursor(text);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    if (text->availableUndoSteps() == 0 && text->availableRedoSteps() == 0) {
        // Text just set has no history; the format stays out of it.
        const bool undo = text->isUndoRedoEnabled();
        // Turning undo off clears the history, which loses nothing here because both stacks are
        // empty.
        text->setUndoRedoEnabled(false);
        cursor.mergeBlockFormat(format);
        text->setUndoRedoEnabled(undo);
    } else {
        cursor.joinPreviousEditBlock();
        cursor.mergeBlockFormat(format);
        cursor.endEditBlock();
    }
    applying_ = false;
}
