#include "workbench/terminal/terminal_output_feeder.h"

#include "workbench/terminal/terminal_emulator.h"

#include <QElapsedTimer>

namespace {

bool isContinuationByte(char byte)
{
    return (quint8(byte) & 0xC0) == 0x80;
}

// The length of the leading part of bytes that ends on a character boundary: only an
// unfinished sequence at the very end is held back. Malformed bytes are passed on
// (the emulator shows them as replacement characters).
qsizetype completeLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const quint8 byte = quint8(bytes[size - back]);
        if (isContinuationByte(char(byte)))
            continue;
        const qsizetype needed = byte < 0x80 ? 1 : byte >= 0xF0 && byte < 0xF8 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back && byte < 0xF8 ? size - back : size;
    }
    return size;
}

} // namespace

TerminalOutputFeeder::TerminalOutputFeeder(TerminalEmulator *terminal, QObject *parent)
    : QObject(parent), terminal_(terminal)
{
}

void TerminalOutputFeeder::append(Stream stream, QByteArrayView chunk)
{
    if (chunk.isEmpty())
        return;
    QByteArray &partial = partial_[size_t(stream)];
    if (partial.isEmpty()) {
        const qsizetype complete = completeLength(chunk);
        queue_.append(chunk.first(complete));
        partial = chunk.sliced(complete).toByteArray();
    } else {
        partial.append(chunk);
        const qsizetype complete = completeLength(partial);
        queue_.append(QByteArrayView(partial).first(complete));
        partial.remove(0, complete);
    }
    schedule();
}

void TerminalOutputFeeder::restartStreams()
{
    for (QByteArray &partial : partial_)
        partial.clear();
}

void TerminalOutputFeeder::clear()
{
    restartStreams();
    queue_.clear();
    consumed_ = 0;
}

void TerminalOutputFeeder::schedule()
{
    if (scheduled_ || backlog() == 0)
        return;
    scheduled_ = true;
    // Queued calls posted while the event loop delivers queued calls wait for its next
    // turn, so each turn does at most one budget of work.
    QMetaObject::invokeMethod(this, &TerminalOutputFeeder::drain, Qt::QueuedConnection);
}

void TerminalOutputFeeder::drain()
{
    scheduled_ = false;
    if (!terminal_) {
        clear();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    while (backlog() > 0 && clock.elapsed() < kBudgetMs) {
        qsizetype end = std::min(queue_.size(), consumed_ + kSliceBytes);
        // Slices end on a character boundary too.
        const qsizetype limit = std::max(consumed_ + 1, end - 3);
        while (end < queue_.size() && end > limit && isContinuationByte(queue_[end]))
            --end;
        terminal_->writeUtf8(QByteArrayView(queue_).sliced(consumed_, end - consumed_));
        consumed_ = end;
    }
    if (backlog() == 0) {
        // Gives a large backlog's memory back at once.
        queue_.clear();
        consumed_ = 0;
    } else if (consumed_ > queue_.size() / 2) {
        queue_.remove(0, consumed_);
        consumed_ = 0;
    }
    schedule();
}
