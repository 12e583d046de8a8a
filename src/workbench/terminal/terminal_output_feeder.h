#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <array>
#include <deque>

class TerminalEmulator;

// Hands a program's output to its emulator a frame's share at a time. A burst of
// output (a build log, `cat` of a large file) then never holds the UI thread for more
// than the budget per event-loop turn: timers, input and repaints run between slices,
// and the view repaints once per frame instead of once per chunk.
//
// Chunks are kept in arrival order. A character cut off at the end of a chunk waits
// for the rest of it from the same stream, so the emulator only ever sees whole
// characters, however the bytes were split.
class TerminalOutputFeeder : public QObject {
public:
    enum class Stream { output = 0, errors = 1 };

    // Work per turn; the rest waits for the next turn of the event loop.
    static constexpr int kBudgetMs = 6;
    // Bytes handed to the emulator between two looks at the clock.
    static constexpr qsizetype kSliceBytes = 16 * 1024;

    explicit TerminalOutputFeeder(TerminalEmulator *terminal, QObject *parent = nullptr);

    void append(Stream stream, const QByteArray &chunk);
    // The streams start over (a new shell): a character cut off at the end of the old
    // ones is dropped. Output already queued is still shown.
    void restartStreams();
    // Drops everything not yet shown.
    void clear();
    // Output queued but not yet shown.
    qsizetype backlog() const { return backlog_; }

private:
    void schedule();
    void drain();

    QPointer<TerminalEmulator> terminal_;
    // Chunks in arrival order, short ones joined; the front one is shown up to
    // frontConsumed_.
    std::deque<QByteArray> queue_;
    qsizetype frontConsumed_ = 0;
    qsizetype backlog_ = 0;
    std::array<QByteArray, 2> partial_;
    bool scheduled_ = false;
};
