#include "workbench/terminal/terminal_output_feeder.h"

#include "workbench/terminal/terminal_emulator.h"
#include "workbench/terminal/utf8_boundary.h"

#include <QElapsedTimer>

TerminalOutputFeeder::TerminalOutputFeeder(TerminalEmulator *terminal, QObject *parent)
    : QObject(parent), terminal_(terminal)
{
}

void TerminalOutputFeeder::append(Stream stream, const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    QByteArray &partial = partial_[size_t(stream)];
    QByteArray whole;
    if (partial.isEmpty()) {
        whole = chunk;
    } else {
        whole = partial + chunk;
        partial.clear();
    }
    const qsizetype complete = Utf8Boundary::completeLength(whole);
    if (complete < whole.size()) {
        partial = whole.sliced(complete);
        whole.truncate(complete);
    }
    if (whole.isEmpty())
        return;
    backlog_ += whole.size();
    // A stream of short chunks (a shell printing line by line) is joined into slices,
    // so the emulator is called, and the view told, once per slice and not per chunk.
    if (!queue_.empty() && queue_.back().size() < kSliceBytes)
        queue_.back().append(whole);
    else
        queue_.push_back(std::move(whole));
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
    frontConsumed_ = 0;
    backlog_ = 0;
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
    while (!queue_.empty() && clock.elapsed() < kBudgetMs) {
        const QByteArray &front = queue_.front();
        qsizetype end = std::min(front.size(), frontConsumed_ + kSliceBytes);
        // Slices end on a character boundary too.
        const qsizetype limit = std::max(frontConsumed_ + 1, end - 3);
        while (end < front.size() && end > limit && Utf8Boundary::isContinuation(front[end]))
            --end;
        const qsizetype length = end - frontConsumed_;
        terminal_->writeUtf8(QByteArrayView(front).sliced(frontConsumed_, length));
        backlog_ -= length;
        frontConsumed_ = end;
        if (frontConsumed_ == front.size()) {
            queue_.pop_front();
            frontConsumed_ = 0;
        }
    }
    schedule();
}
