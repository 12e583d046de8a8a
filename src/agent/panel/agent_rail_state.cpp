/*
 * Connects the rail layout to QML by turning variant lists into entries and each computed frame
 * into maps keyed by card id. Every change goes to layout_ first and then through relayout(),
 * which publishes the frame. The animation itself runs outside: motionStarted() asks for it and
 * setProgress() feeds it back. A reorder likewise goes out as reorderRequested() and takes effect
 * when the new list arrives in setEntries().
 */
#include "agent/panel/agent_rail_state.h"

AgentRailState::AgentRailState(QObject *parent) : QObject(parent) {}

QVariantList AgentRailState::entries() const
{
    QVariantList list;
    for (const AgentRailEntry &entry : layout_.entries())
        list.append(QVariantMap{{QStringLiteral("id"), entry.id}, {QStringLiteral("open"), entry.open}});
    return list;
}

void AgentRailState::setEntries(const QVariantList &values)
{
    QList<AgentRailEntry> next;
    for (const QVariant &value : values) {
        const QVariantMap entry = value.toMap();
        // A missing key reads as an empty id or as closed.
        next.append({entry.value(QStringLiteral("id")).toString(), entry.value(QStringLiteral("open")).toBool()});
    }
    // Writing back an equal list sends no signal and leaves a running motion undisturbed.
    if (next == layout_.entries())
        return;
    // The count is read first because layout_ raises it only when an open flag or the order
    // changed.
    const int motions = layout_.motionsStarted();
    layout_.setEntries(next);
    Q_EMIT entriesChanged();
    // The new motion's first frame is published before motionStarted(), so an animation starts
    // from cards that are still where they were drawn.
    relayout();
    if (layout_.motionsStarted() != motions)
        Q_EMIT motionStarted();
}

void AgentRailState::setRailHeight(double height)
{
    if (height == railHeight_)
        return;
    railHeight_ = height;
    relayout();
}

void AgentRailState::setProgress(double progress)
{
    // A new motion has already set the progress to 0, so an animation's opening 0 costs no second
    // layout.
    if (progress == layout_.progress())
        return;
    layout_.setProgress(progress);
    relayout();
}

void AgentRailState::startDivider(const QString &lowerId)
{
    layout_.startDivider(lowerId);
    relayout();
}

void AgentRailState::updateDivider(const QString &upperId, const QString &lowerId, double delta)
{
    layout_.updateDivider(upperId, lowerId, delta);
    // Needed after each step, since the next delta is applied to the slot heights this layout
    // records.
    relayout();
}

void AgentRailState::endDivider()
{
    layout_.endDivider();
    relayout();
}

void AgentRailState::startReorder(const QString &id)
{
    layout_.startReorder(id);
    // Publishes the card as dragged and takes the dividers away for the length of the drag.
    relayout();
}

void AgentRailState::updateReorder(const QString &id, double delta)
{
    const std::optional<QStringList> order = layout_.updateReorder(id, delta);
    // The moved card is published before the request goes out. A handler may call setEntries() at
    // once, and its newer frame is then not followed by another from here.
    relayout();
    if (order)
        Q_EMIT reorderRequested(*order);
}

void AgentRailState::endReorder(const QString &id)
{
    layout_.endReorder(id);
    relayout();
    // Sent without comparing counts, because the layout restarts its motion on every drop, even
    // one right on the slot.
    Q_EMIT motionStarted();
}

void AgentRailState::relayout()
{
    const AgentRailFrame frame = layout_.layout(railHeight_);
    QVariantMap cards;
    for (qsizetype i = 0; i < frame.cards.size(); ++i) {
        const AgentRailSlot &slot = frame.cards[i];
        // The position in the frame becomes the stacking order, and the dragged card comes last,
        // so it gets the highest z.
        cards.insert(slot.id, QVariantMap{{QStringLiteral("top"), slot.top},
                                          {QStringLiteral("height"), slot.height},
                                          {QStringLiteral("reveal"), slot.reveal},
                                          {QStringLiteral("shown"), slot.shown},
                                          {QStringLiteral("interactive"), slot.interactive},
                                          {QStringLiteral("dragged"), slot.dragged},
                                          {QStringLiteral("reorderGrip"), slot.reorderGrip},
                                          {QStringLiteral("z"), int(i)}});
    }
    QVariantMap dividers;
    // The lower card's id can serve as the key because a card has at most one divider above it.
    for (const AgentRailDivider &divider : frame.dividers)
        dividers.insert(divider.lowerId, QVariantMap{{QStringLiteral("upperId"), divider.upperId},
                                    {QStringLiteral("top"), divider.top},
                                    {QStringLiteral("height"), divider.height},
                                    {QStringLiteral("active"), divider.active}});
    // Both maps are replaced before the signal, so a reader never pairs new cards with old
    // dividers.
    cards_ = cards;
    dividers_ = dividers;
    Q_EMIT frameChanged();
}
