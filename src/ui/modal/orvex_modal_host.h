#pragma once

#include "ui/menus/orvex_menu_placement.h"
#include "ui/modal/orvex_modal_route.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class QJSEngine;
#include <QQmlComponent>
class QQmlEngine;

// The window's stack of dialogs and menus. The root view hands in the layer they
// appear in (above the screens, below the toasts); without one nothing opens and every
// call answers at once with none (false for a confirmation).
//
// QML callers get the route and read its result when it finishes:
//   OrvexModalHost.showOrvexConfirmDialog({ title: "删除文件", message: "…",
//       confirmLabel: "删除", confirmRole: OrvexActionRole.Destructive })
//       .whenFinished(confirmed => { if (confirmed) owner.remove() })
class OrvexModalHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    // What the kit's scrim blurs: the screens beneath the modal layer.
    Q_PROPERTY(QQuickItem *backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
    Q_PROPERTY(int count READ count NOTIFY routesChanged)
    Q_PROPERTY(OrvexModalRoute *topRoute READ topRoute NOTIFY routesChanged)
    Q_PROPERTY(QQuickItem *topView READ topView NOTIFY routesChanged)

public:
    static constexpr int kDialogTransitionMs = 180;
    static constexpr int kMenuFadeMs = 130;

    static OrvexModalHost *instance();
    static OrvexModalHost *create(QQmlEngine *, QJSEngine *);

    QQuickItem *overlay() const { return overlay_; }
    void setOverlay(QQuickItem *overlay);
    QQuickItem *backdrop() const { return backdrop_; }
    void setBackdrop(QQuickItem *backdrop);
    int count() const { return int(stack_.size()); }
    OrvexModalRoute *topRoute() const;
    QQuickItem *topView() const;

    // Any view `builder` makes, over the kit's scrim, or over a plain barrier of
    // `barrierColor` when one is given. Options: barrierColor (colour),
    // barrierDismissible (default true), properties (initial properties of the view),
    // owner (the object whose life the route's ownerAlive follows).
    Q_INVOKABLE OrvexModalRoute *showOrvexDialog(QQmlComponent *builder, const QVariantMap &options = {});
    // Options: title, message, confirmLabel, cancelLabel ("取消"), confirmRole
    // (OrvexActionRole, default primary), dialogKey, confirmKey. Finishes with true
    // or false, never with none.
    Q_INVOKABLE OrvexModalRoute *showOrvexConfirmDialog(const QVariantMap &options);
    // Options: title, hint, confirmLabel, initialValue (""), obscureText (false).
    // Finishes with the entered text, trimmed and never empty, or none.
    Q_INVOKABLE OrvexModalRoute *showOrvexTextPrompt(const QVariantMap &options);
    // anchor: in window coordinates. Finishes with the chosen entry's value or none.
    // With an owner, the route's ownerAlive tells whether the owner still exists.
    Q_INVOKABLE OrvexModalRoute *showOrvexMenu(const QRectF &anchor, const QVariantList &entries,
                                               double width = OrvexMenuGeometry::kDefaultWidth,
                                               QObject *owner = nullptr);

    // The open route whose view holds `object`, or none.
    OrvexModalRoute *routeHolding(QObject *object) const;

protected:
    // Keeps Tab and Shift+Tab among the top route's own controls: items that take
    // focus by Tab would otherwise move it on to the screens beneath.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void overlayChanged();
    void backdropChanged();
    void routesChanged();

private:
    struct ViewSpec {
        QQmlComponent *page = nullptr;
        QString pageUrl;
        QVariantMap pageProperties;
        bool dismissible = true;
        bool useScrim = true;
        QColor barrierColor = Qt::transparent;
        bool scalesIn = true;
        int transitionMs = kDialogTransitionMs;
        QVariant dismissedResult;
        QObject *owner = nullptr;
    };

    explicit OrvexModalHost(QObject *parent = nullptr);
    OrvexModalRoute *open(const ViewSpec &spec);
    // A route that finishes at once (no overlay, or its view failed to load).
    OrvexModalRoute *finishedRoute(const QVariant &result);
    void remove(OrvexModalRoute *route);
    void watchKeys();

    struct Entry {
        QPointer<OrvexModalRoute> route;
        QPointer<QQuickItem> view;
        QPointer<QQuickItem> focusBefore;
    };
    QPointer<QQuickItem> overlay_;
    QPointer<QQuickItem> backdrop_;
    QPointer<QQuickWindow> keyWindow_;
    QList<Entry> stack_;
};

// The same functions for C++ callers; each completes when its route has finished.
QCoro::Task<QVariant> showOrvexDialog(QQmlComponent *builder, const QVariantMap &options = {});
QCoro::Task<bool> showOrvexConfirmDialog(const QVariantMap &options);
QCoro::Task<std::optional<QString>> showOrvexTextPrompt(const QVariantMap &options);
QCoro::Task<QVariant> showOrvexMenu(const QRectF &anchor, const QVariantList &entries,
                                    double width = OrvexMenuGeometry::kDefaultWidth);
