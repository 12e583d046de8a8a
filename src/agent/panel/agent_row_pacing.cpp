/*
 * Moves a model towards its target through a callback, at once on restart and then from a
 * single-shot timer for as long as the callback reports rows left.
 */
#include "agent/panel/agent_row_pacing.h"

namespace {
constexpr int kFrameMs = 16;
}

AgentRowPacing::AgentRowPacing(std::function<bool(qsizetype)> step) : step_(std::move(step))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kFrameMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { advance(); });
}

void AgentRowPacing::restart()
{
    // A tick left over from the previous change would otherwise still fire when the new step
    // finishes at once.
    timer_.stop();
    entered_ = 0;
    advance();
}

void AgentRowPacing::advance()
{
    // The count adds up what was allowed, not what was really inserted: 32 steps of 4 reach 128,
    // and the 33rd has no limit.
    const qsizetype limit = entered_ < kPacedRows ? kRowsPerFrame : std::numeric_limits<qsizetype>::max();
    entered_ += kRowsPerFrame;
    if (step_(limit))
        timer_.start();
}
