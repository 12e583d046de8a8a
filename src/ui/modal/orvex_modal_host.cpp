/*
 * Keeps the stack of open dialogs and menus. Each show call fills a ViewSpec and passes it to one
 * opener, which creates the route and its view, pushes them on the stack and starts the view. The
 * route's finished signal then takes the entry off, gives focus back and deletes both. While the
 * stack is not empty, a key filter on the window directs Tab to the top view. The coroutine
 * functions at the end wrap the same calls and wait for that signal.
 */
#include "ui/modal/orvex_modal_host.h"

#include "common/qml_singleton.h"
#include "common/signal_await.h"
#include "ui/menus/orvex_menu_entry.h"
#include "ui/modal/orvex_modal_route.h"
#include "ui/theme/orvex_accessibility.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

namespace {

const QString kRouteViewUrl = QStringLiteral("qrc:/OrvexDeck/OrvexModalRouteView.qml");
const QString kConfirmUrl = QStringLiteral("qrc:/OrvexDeck/OrvexConfirmDialog.qml");
const QString kTextPromptUrl = QStringLiteral("qrc:/OrvexDeck/OrvexTextPromptDialog.qml");
const QString kMenuPageUrl = QStringLiteral("qrc:/OrvexDeck/OrvexMenuPage.qml");

// Zero under reduced motion, so the view is given no transition time at all.
int transitionOf(int durationMs) { return OrvexAccessibility::reduceNonEssentialMotion() ? 0 : durationMs; }

// The ready-made dialogs take their title as text.
QVariantMap withTitleText(QVariantMap options)
{
    // take removes the old key while reading it, so the page receives titleText only; a map
    // without a title passes through unchanged.
    if (options.contains(QStringLiteral("title")))
        options.insert(QStringLiteral("titleText"), options.take(QStringLiteral("title")).toString());
    return options;
}

} // namespace

OrvexModalHost::OrvexModalHost(QObject *parent) : QObject(parent) {}

OrvexModalHost *OrvexModalHost::instance()
{
    static auto *host = new OrvexModalHost();
    return host;
}

OrvexModalHost *OrvexModalHost::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

void OrvexModalHost::setOverlay(QQuickItem *overlay)
{
    if (overlay_ == overlay)
        return;
    overlay_ = overlay;
    Q_EMIT overlayChanged();
}

void OrvexModalHost::setBackdrop(QQuickItem *backdrop)
{
    if (backdrop_ == backdrop)
        return;
    backdrop_ = backdrop;
    Q_EMIT backdropChanged();
}

// Can be null even with entries on the stack, because an entry does not keep its route alive.
OrvexModalRoute *OrvexModalHost::topRoute() const { return stack_.isEmpty() ? nullptr : stack_.last().route.data(); }

QQuickItem *OrvexModalHost::topView() const { return stack_.isEmpty() ? nullptr : stack_.last().view.data(); }

OrvexModalRoute *OrvexModalHost::showOrvexDialog(QQmlComponent *builder, const QVariantMap &options)
{
    ViewSpec spec;
    spec.page = builder;
    spec.pageProperties = options.value(QStringLiteral("properties")).toMap();
    spec.dismissible = options.value(QStringLiteral("barrierDismissible"), true).toBool();
    const QVariant barrier = options.value(QStringLiteral("barrierColor"));
    // A colour given as null counts as not given, so the scrim stays.
    if (barrier.isValid() && !barrier.isNull()) {
        spec.useScrim = false;
        spec.barrierColor = barrier.value<QColor>();
    }
    spec.transitionMs = transitionOf(kDialogTransitionMs);
    // A missing owner reads as a null pointer, which makes the route ownerless: its ownerAlive
    // then stays true.
    spec.owner = options.value(QStringLiteral("owner")).value<QObject *>();
    return open(spec);
}

OrvexModalRoute *OrvexModalHost::showOrvexConfirmDialog(const QVariantMap &options)
{
    ViewSpec spec;
    spec.pageUrl = kConfirmUrl;
    spec.pageProperties = withTitleText(options);
    spec.transitionMs = transitionOf(kDialogTransitionMs);
    // A dismissed confirmation is a "no".
    spec.dismissedResult = false;
    return open(spec);
}

OrvexModalRoute *OrvexModalHost::showOrvexTextPrompt(const QVariantMap &options)
{
    ViewSpec spec;
    // dismissedResult stays unset, so a dismissed prompt finishes with an invalid value, which the
    // coroutine wrapper turns into nullopt.
    spec.pageUrl = kTextPromptUrl;
    spec.pageProperties = withTitleText(options);
    spec.transitionMs = transitionOf(kDialogTransitionMs);
    return open(spec);
}

OrvexModalRoute *OrvexModalHost::showOrvexMenu(const QRectF &anchor, const QVariantList &entries, double width,
                                               QObject *owner)
{
    ViewSpec spec;
    spec.pageUrl = kMenuPageUrl;
    spec.pageProperties = {{QStringLiteral("anchor"), anchor},
                           {QStringLiteral("entries"), OrvexMenuEntry::normalizedList(entries)},
                           {QStringLiteral("preferredWidth"), width}};
    spec.useScrim = false;
    spec.scalesIn = false;
    spec.transitionMs = transitionOf(kMenuFadeMs);
    spec.owner = owner;
    return open(spec);
}

OrvexModalRoute *OrvexModalHost::finishedRoute(const QVariant &result)
{
    // The route is already over when the caller gets it, so nobody can wait for its signal:
    // whenFinished calls back at once and the coroutines check isFinished first. deleteLater
    // leaves the caller time to read the result before the event loop destroys the route.
    auto *route = new OrvexModalRoute(true, nullptr, this);
    route->close(result);
    route->finish();
    route->deleteLater();
    return route;
}

OrvexModalRoute *OrvexModalHost::open(const ViewSpec &spec)
{
    // An overlay without a QML engine counts the same as no overlay, since no view could be
    // created for it.
    QQmlEngine *engine = overlay_ ? qmlEngine(overlay_) : nullptr;
    if (!engine)
        return finishedRoute(spec.dismissedResult);

    QQmlComponent viewComponent(engine, QUrl(kRouteViewUrl));
    // Creating from a component that is not ready crashes; report and answer none.
    if (!viewComponent.isReady()) {
        qWarning().noquote() << "OrvexDeck: the route view failed to load:" << viewComponent.errorString();
        return finishedRoute(spec.dismissedResult);
    }
    QObject *pageComponent = spec.page;
    // Holds a page component loaded from a URL until the view takes it over; every early return
    // frees it.
    std::unique_ptr<QQmlComponent> ownedPage;
    if (!pageComponent) {
        ownedPage = std::make_unique<QQmlComponent>(engine, QUrl(spec.pageUrl));
        if (!ownedPage->isReady()) {
            qWarning().noquote() << "OrvexDeck: a dialog failed to load:" << ownedPage->errorString();
            return finishedRoute(spec.dismissedResult);
        }
        pageComponent = ownedPage.get();
    }
    if (!pageComponent)
        return finishedRoute(spec.dismissedResult);

    auto *route = new OrvexModalRoute(spec.dismissible, spec.owner, this);
    route->setDismissedResult(spec.dismissedResult);
    // Read before the view is created, because the new view may take the focus.
    QQuickItem *focusBefore = overlay_->window() ? overlay_->window()->activeFocusItem() : nullptr;

    QObject *created = viewComponent.createWithInitialProperties(
        {{QStringLiteral("route"), QVariant::fromValue(route)},
         {QStringLiteral("pageComponent"), QVariant::fromValue(pageComponent)},
         {QStringLiteral("pageProperties"), spec.pageProperties},
         {QStringLiteral("useScrim"), spec.useScrim},
         {QStringLiteral("barrierColor"), spec.barrierColor},
         {QStringLiteral("scalesIn"), spec.scalesIn},
         {QStringLiteral("transitionMs"), spec.transitionMs}},
        qmlContext(overlay_));
    auto *view = qobject_cast<QQuickItem *>(created);
    // A root object that is not an item cannot be shown. It is deleted before the route it was
    // given as a property.
    if (!view) {
        delete created;
        delete route;
        return finishedRoute(spec.dismissedResult);
    }
    // The component now lives as long as the view. Left in the unique_ptr it would be destroyed on
    // return, while the view still refers to it.
    if (ownedPage)
        ownedPage.release()->setParent(view);
    // Under C++ ownership the JavaScript engine does not collect these objects when script drops
    // its references; remove deletes them.
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(route, QQmlEngine::CppOwnership);
    // The visual parent makes the view appear in the overlay; the QObject parent ties its lifetime
    // to it, so destroying the overlay destroys its open views.
    view->setParentItem(overlay_);
    view->setParent(overlay_);
    // The entry and the finished connection are in place before the view starts, so handlers of
    // routesChanged already see this route on top and a route that ends during start is still
    // removed.
    stack_.append({route, view, focusBefore});
    watchKeys();
    connect(route, &OrvexModalRoute::finished, this, [this, route] { remove(route); });
    Q_EMIT routesChanged();
    QMetaObject::invokeMethod(view, "start");
    return route;
}

void OrvexModalHost::remove(OrvexModalRoute *route)
{
    for (qsizetype i = 0; i < stack_.size(); ++i) {
        if (stack_.at(i).route != route)
            continue;
        // A route may close at any depth. After takeAt, i equals the new size only if the top
        // entry was taken: of three entries, removing index 2 leaves size 2 and restores focus,
        // while removing index 1 leaves focus with the route still on top.
        const Entry entry = stack_.takeAt(i);
        if (entry.view) {
            // Hidden at once, because deleteLater destroys it only on a later pass of the event
            // loop.
            entry.view->setVisible(false);
            entry.view->deleteLater();
        }
        // Focus goes back where it was when the route opened.
        if (i == stack_.size() && entry.focusBefore && entry.focusBefore->isVisible())
            entry.focusBefore->forceActiveFocus();
        Q_EMIT routesChanged();
        break;
    }
    watchKeys();
    // Deferred because this runs inside the route's own finished signal, where deleting it
    // outright would destroy the object that is still emitting.
    route->deleteLater();
}

void OrvexModalHost::watchKeys()
{
    // An empty stack gives no window, which takes the filter off again; an unchanged window leaves
    // it where it is.
    QQuickWindow *window = !stack_.isEmpty() && overlay_ ? overlay_->window() : nullptr;
    if (keyWindow_ == window)
        return;
    if (keyWindow_)
        keyWindow_->removeEventFilter(this);
    keyWindow_ = window;
    if (keyWindow_)
        keyWindow_->installEventFilter(this);
}

bool OrvexModalHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != keyWindow_)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both count as
    // backward.
    const bool backward = key->key() == Qt::Key_Backtab
        || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (!backward && key->key() != Qt::Key_Tab)
        return false;
    QQuickItem *view = topView();
    if (!view)
        return false;
    QMetaObject::invokeMethod(view, "moveFocus", Q_ARG(QVariant, QVariant(!backward)));
    // Consumed whatever moveFocus did, so the window's own Tab handling does not run as well.
    return true;
}

OrvexModalRoute *OrvexModalHost::routeHolding(QObject *object) const
{
    while (object) {
        for (const Entry &entry : stack_)
            if (entry.view == object)
                return entry.route;
        auto *item = qobject_cast<QQuickItem *>(object);
        // Climbs by visual parent first, since that is what puts an item inside a view, and by
        // QObject parent where there is none, so non-visual objects within the content are found
        // too.
        object = item && item->parentItem() ? item->parentItem() : object->parent();
    }
    return nullptr;
}

namespace {

QCoro::Task<QVariant> resultOf(QPointer<OrvexModalRoute> route)
{
    if (!route)
        co_return QVariant();
    // finished is emitted only once, so waiting on a route that is already over would never
    // complete.
    if (!route->isFinished())
        co_await nextSignal(route.data(), &OrvexModalRoute::finished);
    // Checked again because the route is deleted soon after finishing and may be gone when the
    // coroutine resumes.
    co_return route ? route->result() : QVariant();
}

} // namespace

QCoro::Task<QVariant> showOrvexDialog(QQmlComponent *builder, const QVariantMap &options)
{
    QPointer<OrvexModalRoute> route = OrvexModalHost::instance()->showOrvexDialog(builder, options);
    const QVariant result = co_await resultOf(route);
    co_return result;
}

QCoro::Task<bool> showOrvexConfirmDialog(const QVariantMap &options)
{
    QPointer<OrvexModalRoute> route = OrvexModalHost::instance()->showOrvexConfirmDialog(options);
    const QVariant result = co_await resultOf(route);
    // An invalid result converts to false as well, so a lost route also counts as a "no".
    co_return result.toBool();
}

QCoro::Task<std::optional<QString>> showOrvexTextPrompt(const QVariantMap &options)
{
    QPointer<OrvexModalRoute> route = OrvexModalHost::instance()->showOrvexTextPrompt(options);
    const QVariant result = co_await resultOf(route);
    // Tested before toString, which would turn a dismissed prompt into an empty string.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

QCoro::Task<QVariant> showOrvexMenu(const QRectF &anchor, const QVariantList &entries, double width)
{
    QPointer<OrvexModalRoute> route = OrvexModalHost::instance()->showOrvexMenu(anchor, entries, width);
    const QVariant result = co_await resultOf(route);
    co_return result;
}
