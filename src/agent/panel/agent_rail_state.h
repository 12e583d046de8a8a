#pragma once

#include "agent/panel/agent_rail_layout.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The side rail's layout for its view: the entries the shell hands in, the rail's
// height and the motion's progress go in; each card's slot and the divider grips come
// out, made again whenever one of them changes (every frame of a motion, every drag
// step). The view runs `progress` from 0 to 1 when motionStarted is emitted.
class AgentRailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ id, open }], in the shell's order.
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)
    Q_PROPERTY(double railHeight READ railHeight WRITE setRailHeight NOTIFY frameChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY frameChanged)
    // By id: { top, height, reveal, shown, interactive, dragged, reorderGrip, z }.
    Q_PROPERTY(QVariantMap cards READ cards NOTIFY frameChanged)
    // By the lower card's id: { upperId, top, height, active }.
    Q_PROPERTY(QVariantMap dividers READ dividers NOTIFY frameChanged)
    Q_PROPERTY(QString draggingId READ draggingId NOTIFY frameChanged)

public:
    explicit AgentRailState(QObject *parent = nullptr);

    QVariantList entries() const;
    void setEntries(const QVariantList &entries);
    double railHeight() const { return railHeight_; }
    void setRailHeight(double height);
    double progress() const { return layout_.progress(); }
    void setProgress(double progress);
    QVariantMap cards() const { return cards_; }
    QVariantMap dividers() const { return dividers_; }
    QString draggingId() const { return layout_.draggingId().value_or(QString()); }

    const AgentRailLayout &layout() const { return layout_; }

    Q_INVOKABLE void startDivider(const QString &lowerId);
    Q_INVOKABLE void updateDivider(const QString &upperId, const QString &lowerId, double delta);
    Q_INVOKABLE void endDivider();
    Q_INVOKABLE void startReorder(const QString &id);
    Q_INVOKABLE void updateReorder(const QString &id, double delta);
    Q_INVOKABLE void endReorder(const QString &id);

Q_SIGNALS:
    void entriesChanged();
    void frameChanged();
    void motionStarted();
    // The complete new order of ids: open ones, then closed ones.
    void reorderRequested(const QStringList &order);

private:
    void relayout();

    AgentRailLayout layout_;
    double railHeight_ = 0;
    QVariantMap cards_;
    QVariantMap dividers_;
};
