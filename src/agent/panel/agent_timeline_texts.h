#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// What the timeline's views compute from a message value (agentChatMessageValue): the
// tool card's label, icon, target, status and what it holds, reasoning titles, work
// timer texts and gallery widths, so the views only draw.
class AgentTimelineTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Menlo where it exists, else the first monospace face the system has.
    Q_PROPERTY(QString monospaceFamily READ monospaceFamily CONSTANT)

public:
    static AgentTimelineTexts *create(QQmlEngine *, QJSEngine *);

    // label, icon, target, statusLabel, outputKind, failed, busy, hasOutput, imageCount,
    // webResults (title, url, source), expandable, isRead.
    Q_INVOKABLE QVariantMap toolCard(const QVariantMap &message) const;
    // The images' label, MIME type and source (its identity), in gallery order.
    Q_INVOKABLE QVariantList images(const QVariantMap &message) const;
    Q_INVOKABLE QStringList reasoningTitles(const QString &text) const;
    Q_INVOKABLE QString toolStatusLabel(const QString &status, bool failed) const;
    // The work timer: label and duration of startedAt..endedAt (milliseconds since the
    // epoch; endedAt < 0 for none), to now less paused while running.
    Q_INVOKABLE QString workTimerText(const QString &label, double startedAt, double endedAt, bool running,
                                      double now, double paused) const;
    // The user bubble's width on a row this wide (beside its avatar).
    Q_INVOKABLE double userBubbleWidth(double available) const;
    Q_INVOKABLE double galleryTileWidth(double available, int imageCount) const;
    Q_INVOKABLE QString remotePathName(const QString &path) const;
    // Puts plain text on the clipboard.
    Q_INVOKABLE void copyText(const QString &text) const;
    QString monospaceFamily() const;

private:
    explicit AgentTimelineTexts(QObject *parent = nullptr);
};
