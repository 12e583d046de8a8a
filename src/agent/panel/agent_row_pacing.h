#pragma once

#include <QTimer>

#include <functional>
#include <limits>

// Lets rows that arrive many at once (a folder opened, a file's lines) into a model a few
// a frame: a view builds a delegate on the UI thread for every new row it shows, and
// dozens in one frame stall it. Past the first rows of a change the rest lie below any
// screen, so they enter at once. A new change starts the count again.
class AgentRowPacing {
public:
    static constexpr qsizetype kRowsPerFrame = 4;
    static constexpr qsizetype kPacedRows = 128;

    // step(limit): moves the model on by at most limit new rows; true while rows remain.
    explicit AgentRowPacing(std::function<bool(qsizetype)> step);

    // The target changed: one step now, the next ones a frame apart.
    void restart();
    bool pending() const { return timer_.isActive(); }

private:
    void advance();

    std::function<bool(qsizetype)> step_;
    QTimer timer_;
    qsizetype entered_ = 0;
};
