/*
 * Keeps the strands' state in step with the flash state and works out the geometry of their
 * flights. follow() only decides and signals; the view answers settleRequested with flyToRecord()
 * and homeRequested with flyHome(), runs the flight if it gets a number, and hands that number
 * back to flightDone(). The move counter ties these calls together.
 */
#include "agent/panel/agent_flash_choreography.h"

#include <cmath>
#include <numbers>

void AgentFlashChoreography::follow(const std::optional<QString> &pending, const std::optional<QString> &flashing)
{
    // While the chosen record is written the strands stay on it.
    if (flashing && flashing == chosen_)
        return;
    if (pending && pending != chosen_) {
        chosen_ = pending;
        Q_EMIT settleRequested(*pending);
        return;
    }
    // The chosen record still waits, so its settle request is not sent twice.
    if (pending)
        return;
    if (chosen_) {
        chosen_.reset();
        Q_EMIT homeRequested();
    }
}

int AgentFlashChoreography::flyToRecord(const QString &id, bool moving)
{
    // A new number makes a running flight's number stale, even when this call starts no flight.
    ++move_;
    recordId_ = id;
    if (!moving || inFlight_) {
        atRecord_ = true;
        Q_EMIT changed();
        return -1;
    }
    inFlight_ = true;
    atRecord_ = false;
    flightToRecord_ = true;
    Q_EMIT changed();
    return move_;
}

int AgentFlashChoreography::flyHome(bool moving)
{
    ++move_;
    // Read before the reset below, which would otherwise make every flight home look as if it had
    // no card to start from.
    const bool fromCard = atRecord_;
    atRecord_ = false;
    recordId_.reset();
    if (!moving || !fromCard || inFlight_) {
        Q_EMIT changed();
        return -1;
    }
    inFlight_ = true;
    flightToRecord_ = false;
    Q_EMIT changed();
    return move_;
}

int AgentFlashChoreography::startSendFlight()
{
    // Refused before the counter moves, so the running flight's number stays current and it can
    // still land on its record.
    if (inFlight_)
        return -1;
    ++move_;
    inFlight_ = true;
    flightToRecord_ = false;
    Q_EMIT changed();
    return move_;
}

void AgentFlashChoreography::flightDone(int move)
{
    // For example, flyToRecord() gives 1 and flyHome() then raises the counter to 2: flightDone(1)
    // clears the in-flight mark but leaves the strands off the card.
    if (!inFlight_)
        return;
    inFlight_ = false;
    // A later move already put the strands where they belong.
    if (move == move_ && flightToRecord_)
        atRecord_ = true;
    Q_EMIT changed();
}

QRectF AgentFlightPath::rectAt(const QRectF &start, const QRectF &target, double t)
{
    const QPointF from = start.center();
    const QPointF to = target.center();
    QPointF centre = from + (to - from) * t;
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // The offset is perpendicular to the line and follows a sine, zero at both ends. From centre
    // (0,0) to (100,0), t = 0.5 gives (50,48). Equal centres have no direction and would divide by
    // zero.
    if (length > 0)
        centre += QPointF(-d.y() / length, d.x() / length) * (std::sin(std::numbers::pi * t) * kBulge);
    const QSizeF size(start.width() + (target.width() - start.width()) * t,
                      start.height() + (target.height() - start.height()) * t);
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

bool AgentFlightPath::near(const QRectF &a, const QRectF &b)
{
    if (a.isNull() || b.isNull())
        return false;
    return std::abs(a.left() - b.left()) < 0.5 && std::abs(a.top() - b.top()) < 0.5
           && std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}
