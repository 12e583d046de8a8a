/*
 * Measures the first frame in which the visible code-editor-input item holds text. setWindow()
 * ties synchronised() to the window's afterSynchronizing signal, which may come from the render
 * thread while the GUI thread is held. The counts pass between the threads under lock_, and once a
 * frame is recorded later ones are ignored until reset().
 */
#include "code/editor/code_text_frame_watcher.h"

#include <QQuickItem>

#include <algorithm>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Lines of the first screen of the editor (its box is about 40 lines high at most).
constexpr int kFirstScreenLines = 40;

// Searches depth first and drops a hidden or fully transparent item with its whole subtree.
QQuickItem *shownInput(QQuickItem *item)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    if (item->objectName() == QLatin1String("code-editor-input"))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = shownInput(child))
            return found;
    return nullptr;
}

} // namespace

void CodeTextFrameWatcher::setWindow(QQuickWindow *window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    // A direct connection reads the document during the synchronisation itself; a queued one would
    // see a later state.
    if (window_)
        connect(window_, &QQuickWindow::afterSynchronizing, this, &CodeTextFrameWatcher::synchronised,
                Qt::DirectConnection);
    Q_EMIT windowChanged();
}

bool CodeTextFrameWatcher::seen() const
{
    const QMutexLocker locked(&lock_);
    return seen_;
}

int CodeTextFrameWatcher::lines() const
{
    const QMutexLocker locked(&lock_);
    return lines_;
}

int CodeTextFrameWatcher::colouredLines() const
{
    const QMutexLocker locked(&lock_);
    return colouredLines_;
}

void CodeTextFrameWatcher::reset()
{
    {
        const QMutexLocker locked(&lock_);
        seen_ = false;
        lines_ = 0;
        colouredLines_ = 0;
    }
    // Sent after the lock is released, because a directly connected reader calls seen(), which
    // takes the same non-recursive mutex.
    Q_EMIT seenChanged();
}

void CodeTextFrameWatcher::synchronised()
{
    {
        const QMutexLocker locked(&lock_);
        if (seen_ || !window_)
            return;
    }
    QQuickItem *input = shownInput(window_->contentItem());
    if (!input)
        return;
    auto *quickDocument = input->property("textDocument").value<QQuickTextDocument *>();
    QTextDocument *document = quickDocument ? quickDocument->textDocument() : nullptr;
    // An empty QTextDocument still has one character, its final paragraph separator.
    if (!document || document->characterCount() <= 1)
        return;
    int lines = 0;
    int coloured = 0;
    int count = 0;
    // Blank lines use up the limit too: 40 blocks with 10 blank ones give 30 lines.
    for (QTextBlock block = document->begin(); block.isValid() && count < kFirstScreenLines;
         block = block.next(), ++count) {
        if (block.text().trimmed().isEmpty())
            continue;
        ++lines;
        // Syntax highlighters put their colours in the layout's formats, not in the text's own
        // character formats.
        const auto formats = block.layout()->formats();
        if (std::any_of(formats.begin(), formats.end(),
                        [](const QTextLayout::FormatRange &range) { return range.format.hasProperty(QTextFormat::ForegroundBrush); }))
            ++coloured;
    }
    {
        const QMutexLocker locked(&lock_);
        seen_ = true;
        lines_ = lines;
        colouredLines_ = coloured;
    }
    QMetaObject::invokeMethod(this, &CodeTextFrameWatcher::seenChanged, Qt::QueuedConnection);
}
