/*
 * Paints syntax colours onto the layouts of the shown document's blocks, leaving the text itself
 * alone. Everything that may change the colours ends in restyle, which decides between waiting for
 * the document, painting it plain, doing nothing, and repainting either all of it or just the
 * changed range. The highlighter keeps its parse between calls and reports what an edit changed;
 * cache_ and documentStyled_ together say whether that report is enough.
 */
#include "code/syntax/code_syntax_editing_controller.h"

#include "code/syntax/code_highlighted_spans.h"
#include "code/syntax/code_syntax_highlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

CodeSyntaxEditingController::CodeSyntaxEditingController(QObject *parent) : OrvexTextEditingController(parent) {}

CodeSyntaxEditingController::~CodeSyntaxEditingController() = default;

void CodeSyntaxEditingController::configure(bool dark, const QString &path)
{
    const std::optional<CodeLanguageDescriptor> language = codeLanguageForPath(path);
    const CodeSyntaxBrightness brightness = dark ? CodeSyntaxBrightness::dark : CodeSyntaxBrightness::light;
    const QString oldId = languageId();
    const QString newId = language ? language->id : QString();
    // Moving from a ".c" to a ".cpp" file changes only the label: the id stays "cpp", so the cache
    // and the highlighter are kept and only the signal goes out.
    const bool idChanged = oldId != newId || language_.has_value() != language.has_value();
    const bool changed = idChanged || brightness != brightness_ || language != language_;
    if (idChanged || brightness != brightness_)
        clearHighlightCache();
    // The highlighter is made for one language, so it goes when the id does; a new brightness
    // keeps it and only forces a full repaint.
    if (idChanged)
        highlighter_.reset();
    language_ = language;
    brightness_ = brightness;
    if (changed) {
        Q_EMIT languageChanged();
        restyle();
    }
}

void CodeSyntaxEditingController::clearHighlightCache() { cache_.reset(); }

void CodeSyntaxEditingController::documentAttached(QTextDocument *shown)
{
    // watched_ is a QPointer, so a document destroyed in the meantime reads as null here.
    if (watched_)
        disconnect(watched_, &QTextDocument::contentsChanged, this, nullptr);
    watched_ = shown;
    // An input hands over its document when it is made, and may set the text into it
    // only afterwards: the colours are painted as soon as it holds the text, so the
    // first frame that shows the text shows them.
    if (shown)
        connect(shown, &QTextDocument::contentsChanged, this, &CodeSyntaxEditingController::documentContentsChanged);
    // The new document has none of these colours yet, so the next paint must cover all of it even
    // if the text is the same.
    documentStyled_ = false;
    clearHighlightCache();
    restyle();
}

void CodeSyntaxEditingController::documentContentsChanged()
{
    QTextDocument *shown = document();
    // The length is compared first because toPlainText builds the whole string. characterCount()
    // includes the final block separator, hence the minus one: a document holding "ab" counts 3.
    if (!awaitingDocument_ || !shown || shown->characterCount() - 1 != text().size() ||
        shown->toPlainText() != text())
        return;
    restyle();
}

void CodeSyntaxEditingController::restyle()
{
    QTextDocument *shown = document();
    if (!shown)
        return;
    const QString &current = text();
    // The document follows the controller; until it does there is nothing to colour.
    awaitingDocument_ = shown->characterCount() - 1 != current.size();
    if (awaitingDocument_)
        return;
    if (!language_ || current.isEmpty() || current.size() > kCodeHighlightLimit) {
        paintPlain();
        return;
    }
    // Text being composed is painted plain and not parsed at each intermediate state.
    if (composing()) {
        paintPlain();
        return;
    }
    // paintPlain clears documentStyled_ but keeps the cache, so after a composition that left the
    // text as it was the flag alone brings the colours back.
    if (cache_ && cache_->text == current && cache_->languageId == language_->id &&
        cache_->brightness == brightness_ && documentStyled_)
        return;

    if (!highlighter_)
        highlighter_ = std::make_unique<CodeSyntaxHighlighter>(language_->id);
    if (!highlighter_->available()) {
        paintPlain();
        return;
    }
    // update() reports the change since the highlighter's previous text, which is enough only if
    // the document still shows the colours of that text in the same language and brightness.
    const bool repaintAll = !cache_ || !documentStyled_ || cache_->brightness != brightness_ ||
                            cache_->languageId != language_->id;
    if (repaintAll) {
        // formats_ is indexed by token class, so a class without a style gets an empty format to
        // keep the positions right.
        formats_.clear();
        for (const QString &name : CodeSyntaxHighlighter::classNames()) {
            QTextCharFormat format;
            if (const auto style = codeTokenStyleFor(name, brightness_)) {
                if (style->color)
                    format.setForeground(*style->color);
                if (style->italic)
                    format.setFontItalic(true);
                if (style->bold)
                    format.setFontWeight(700);
            }
            formats_.push_back(format);
        }
    }
    const CodeSyntaxChange change = highlighter_->update(current);
    if (repaintAll)
        paintBlocks(0, int(current.size()));
    else if (!change.empty())
        paintBlocks(change.from, change.to);
    cache_ = Cache{current, language_->id, brightness_};
    documentStyled_ = true;
}

void CodeSyntaxEditingController::paintBlocks(int from, int to)
{
    QTextDocument *shown = document();
    const auto &classes = highlighter_->classes();
    // setFormats replaces all the ranges of a block, so painting starts at the beginning of the
    // block that holds from, and a block is always done whole.
    QTextBlock block = shown->findBlock(from);
    const int first = block.position();
    int last = first;
    // The second test lets the first block through even when from and to are equal at its start.
    for (; block.isValid() && (block.position() < to || block.position() == first); block = block.next()) {
        QList<QTextLayout::FormatRange> ranges;
        const int start = block.position();
        const int end = start + block.length() - 1; // without the block separator
        int run = start;
        // Ranges are relative to the block. With a block at 10 and classes 5 5 0, the run closes
        // at i = 12 and gives start 0, length 2; the closing step at end handles the rest, which
        // class 0 leaves plain. An empty block skips the loop and just loses its old formats.
        for (int i = start + 1; i <= end; ++i) {
            if (i < end && classes[std::size_t(i)] == classes[std::size_t(run)])
                continue;
            const std::uint8_t tokenClass = classes[std::size_t(run)];
            if (tokenClass != 0 && formats_[tokenClass].propertyCount() > 0)
                ranges.append({run - start, i - run, formats_[tokenClass]});
            run = i;
        }
        block.layout()->setFormats(ranges);
        last = start + block.length();
    }
    // Formats set on a layout do not touch the document, so the range is marked dirty to be laid
    // out and drawn again.
    shown->markContentsDirty(first, last - first);
}

void CodeSyntaxEditingController::paintPlain()
{
    // With no colours on the document there is nothing to clear, which spares plain files a walk
    // over the blocks at each edit.
    if (!documentStyled_)
        return;
    QTextDocument *shown = document();
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
        block.layout()->clearFormats();
    shown->markContentsDirty(0, shown->characterCount());
    documentStyled_ = false;
}
