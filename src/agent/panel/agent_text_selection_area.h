#pragma once

#include "agent/panel/agent_text_selection.h"

#include <QBasicTimer>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Text selection across the rows of a list of read-only text blocks (the message list):
// Qt Quick's TextEdit selects within itself only. A mouse drag that starts on a
// read-only, mouse-selectable TextEdit inside the area is taken over by the area: it
// selects from the press to the pointer across every block and row in between, scrolls
// the list while the pointer is held beyond its top or bottom edge, and copies the
// selected text in reading order (the platform's copy keys, or copy()). A click or a tap
// elsewhere clears it. The area does nothing between drags, so a reply streaming into
// the list costs it nothing.
class AgentTextSelectionArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The list whose rows are searched for text blocks; its content item's children are
    // the rows.
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    explicit AgentTextSelectionArea(QQuickItem *parent = nullptr);
    ~AgentTextSelectionArea() override;

    QQuickItem *flickable() const { return flickable_; }
    void setFlickable(QQuickItem *flickable);

    bool hasSelection() const { return !selected_.isEmpty(); }
    QString selectedText() const;

    // Puts the selected text on the clipboard (nothing without a selection).
    Q_INVOKABLE void copy();
    Q_INVOKABLE void clearSelection();

Q_SIGNALS:
    void flickableChanged();
    void selectionChanged();

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Place {
        QPointer<QQuickItem> row;
        int block = 0;
        int offset = 0;
    };
    struct Selected {
        QPointer<QQuickItem> row;
        QPointer<QQuickItem> text;
        int from = 0;
        int to = 0;
    };

    QQuickItem *content() const;
    // The list's rows top to bottom, as they stand now.
    QList<QQuickItem *> rows() const;
    // A row's text blocks in reading order, found once per drag.
    const QList<QPointer<QQuickItem>> &blocksOf(QQuickItem *row);
    QList<AgentSelectableBlock> geometryOf(QQuickItem *row);
    std::optional<Place> placeAt(QPointF scenePoint);
    void beginDrag(QQuickItem *pressedText, QPointF scenePoint);
    void dragTo(QPointF scenePoint);
    void apply();
    void deselectAll();
    void autoScroll();

    QPointer<QQuickItem> flickable_;
    QHash<QQuickItem *, QList<QPointer<QQuickItem>>> blocks_; // per row, during one drag
    QList<Selected> selected_;
    std::optional<Place> anchor_;
    std::optional<Place> focus_;
    QPointer<QQuickItem> pressedText_;
    QPointF pressScenePoint_;
    QPointF lastScenePoint_;
    bool dragging_ = false;
    QBasicTimer scrollTimer_;
};
