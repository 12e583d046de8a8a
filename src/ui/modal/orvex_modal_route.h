#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class OrvexModalRouteAttached;

// Where a route's entry and exit animation stands, as Qt Quick views read it.
namespace OrvexRouteStatus {
Q_NAMESPACE
QML_ELEMENT

// Dismissed: gone (or not shown yet); Forward: opening; Reverse: closing; Completed: open.
enum Value { Dismissed, Forward, Reverse, Completed };
Q_ENUM_NS(Value)

} // namespace OrvexRouteStatus

// One open dialog or menu over the window. It closes once, with a result or with none
// (an invalid QVariant); `finished` then reports that result. The view plays the exit
// motion between `close` and `finished`.
//
// Content inside a route closes it through the attached object:
//   onPressed: () => OrvexModalRoute.close(true)
class OrvexModalRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Routes are opened by OrvexModalHost.")
    QML_ATTACHED(OrvexModalRouteAttached)
    Q_PROPERTY(int status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool dismissible READ dismissible CONSTANT)
    Q_PROPERTY(QVariant result READ result NOTIFY statusChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY statusChanged)
    // False once the control that opened the route has been destroyed: its choice is
    // then dropped. Always true for routes opened without an owner.
    Q_PROPERTY(bool ownerAlive READ ownerAlive)

public:
    OrvexModalRoute(bool dismissible, QObject *owner, QObject *parent = nullptr);

    int status() const { return status_; }
    bool dismissible() const { return dismissible_; }
    QVariant result() const { return result_; }
    bool closing() const { return closing_; }
    bool ownerAlive() const { return !hadOwner_ || !owner_.isNull(); }
    bool isFinished() const { return finished_; }
    // What a close without a result finishes with (none unless set).
    void setDismissedResult(const QVariant &result) { dismissedResult_ = result; }

    // Starts closing with `result` (none when left out). Later calls do nothing.
    Q_INVOKABLE void close(const QVariant &result = QVariant());
    // Closes with none when the route is dismissible (a tap outside, Escape); answers
    // whether it closes.
    Q_INVOKABLE bool dismiss();
    // Calls `callback(result)` once the route has finished (at once when it has).
    Q_INVOKABLE void whenFinished(const QJSValue &callback);

    // Driven by the route's view.
    Q_INVOKABLE void setStatus(int status);
    // The view has played its exit motion: the route is over.
    Q_INVOKABLE void finish();

    static OrvexModalRouteAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void statusChanged();
    // The view should play its exit motion and then call finish().
    void closeRequested();
    void finished(const QVariant &result);

private:
    bool dismissible_;
    bool hadOwner_;
    QPointer<QObject> owner_;
    int status_ = OrvexRouteStatus::Dismissed;
    QVariant result_;
    QVariant dismissedResult_;
    bool closing_ = false;
    bool finished_ = false;
};

// `OrvexModalRoute.close(value)` and `OrvexModalRoute.route` inside a route's content:
// the route whose view holds the item, found when asked.
class OrvexModalRouteAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(OrvexModalRoute *route READ route)

public:
    explicit OrvexModalRouteAttached(QObject *attachee);

    OrvexModalRoute *route() const;
    Q_INVOKABLE void close(const QVariant &result = QVariant());
    Q_INVOKABLE bool dismiss();

private:
    QObject *attachee_;
};
