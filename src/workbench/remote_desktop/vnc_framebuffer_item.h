#pragma once

#include <QHash>
#include <QPoint>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "workbench/remote_desktop/vnc_pointer_state.h"

#include <optional>
#include <utility>

class RfbClient;

// The drawing area of the desktop view: paints the client's latest picture fitted
// whole into the item ("contain", centred, low-quality filtering) and sends the mouse,
// touches and the keyboard over it to the client as RFB pointer and key events. It
// takes keyboard focus when first shown and on every mouse press (a touch leaves the
// focus where it is: a phone's text field keeps its soft keyboard).
class VncFramebufferItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RfbClient *client READ client WRITE setClient NOTIFY clientChanged)

public:
    explicit VncFramebufferItem(QQuickItem *parent = nullptr);
    ~VncFramebufferItem() override;

    RfbClient *client() const { return client_; }
    void setClient(RfbClient *client);

    // The right button pressed and released where the last pointer event was.
    Q_INVOKABLE void rightClick();

Q_SIGNALS:
    void clientChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool clientConnected() const;
    void sendPointerAt(const QPointF &position, bool onlyIfMoved = false);
    void takeFocusOnFirstShow();
    // Settles the key events that send nothing (not connected, or a held key
    // repeating); false when the event is left to the caller.
    bool settleUnsentKey(QKeyEvent *event, quint64 key);

    QPointer<RfbClient> client_;
    QMetaObject::Connection clientChanges_;
    // The touches down, the buttons held and the last position.
    VncPointerState pointer_;
    // The remote position and buttons of the last pointer event sent.
    std::optional<std::pair<QPoint, int>> lastPointer_;
    // Physical key -> the keysym its press sent, so its release sends the same.
    QHash<quint64, quint32> heldKeys_;
    qint64 paintedFrameKey_ = 0;
    bool shownOnce_ = false;
};
