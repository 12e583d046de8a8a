#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Tells when a pointer goes down anywhere in the window outside `item` while `active`
// (a text field's onTapOutside). It only observes: the press still goes where it would.
class OrvexOutsidePressWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

public:
    explicit OrvexOutsidePressWatcher(QObject *parent = nullptr);
    ~OrvexOutsidePressWatcher() override;

    QQuickItem *item() const { return item_; }
    void setItem(QQuickItem *item);
    bool active() const { return active_; }
    void setActive(bool active);

Q_SIGNALS:
    void itemChanged();
    void activeChanged();
    void pressedOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rewatch();

    QPointer<QQuickItem> item_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection windowConnection_;
    bool active_ = false;
};
