/*
 * Carries a route from the first close request to its end. Closing records the result and signals
 * the view, which plays its exit and calls finish; that emits finished once, with the recorded
 * result. The attached object offers the same close and dismiss to content inside a view, looking
 * up the enclosing route through the host on each call.
 */
#include "ui/modal/orvex_modal_route.h"

#include "ui/modal/orvex_modal_host.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>

OrvexModalRoute::OrvexModalRoute(bool dismissible, QObject *owner, QObject *parent)
    : QObject(parent), dismissible_(dismissible), hadOwner_(owner != nullptr), owner_(owner)
{
}

void OrvexModalRoute::close(const QVariant &result)
{
    if (closing_ || finished_)
        return;
    // Set before the signals, so a handler that calls close again returns early and the first
    // result stands.
    closing_ = true;
    // Unwrapped first, so that a JavaScript null or undefined is recognised as no result and
    // replaced by the dismissed one.
    result_ = result.metaType() == QMetaType::fromType<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
    if (!result_.isValid() || result_.isNull())
        result_ = dismissedResult_;
    Q_EMIT statusChanged();
    Q_EMIT closeRequested();
}

bool OrvexModalRoute::dismiss()
{
    if (!dismissible_ || closing_ || finished_)
        return false;
    close();
    return true;
}

void OrvexModalRoute::whenFinished(const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    auto call = [this, callback](const QVariant &result) {
        // A route made in C++ may have no engine attached, so the overlay's serves instead; with
        // neither, the callback receives undefined.
        QJSEngine *engine = qjsEngine(this);
        if (!engine && OrvexModalHost::instance()->overlay())
            engine = qmlEngine(OrvexModalHost::instance()->overlay());
        QJSValue function = callback;
        const QJSValue answer = function.call({engine ? engine->toScriptValue(result) : QJSValue()});
        if (answer.isError())
            qWarning().noquote() << "OrvexDeck: a route's finish callback failed:" << answer.toString();
    };
    if (finished_) {
        call(result_);
        return;
    }
    connect(this, &OrvexModalRoute::finished, this, call);
}

void OrvexModalRoute::setStatus(int status)
{
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT statusChanged();
}

void OrvexModalRoute::finish()
{
    if (finished_)
        return;
    finished_ = true;
    closing_ = true;
    status_ = OrvexRouteStatus::Dismissed;
    Q_EMIT statusChanged();
    Q_EMIT finished(result_);
}

OrvexModalRouteAttached *OrvexModalRoute::qmlAttachedProperties(QObject *object)
{
    return new OrvexModalRouteAttached(object);
}

OrvexModalRouteAttached::OrvexModalRouteAttached(QObject *attachee) : QObject(attachee), attachee_(attachee) {}

OrvexModalRoute *OrvexModalRouteAttached::route() const
{
    return OrvexModalHost::instance()->routeHolding(attachee_);
}

void OrvexModalRouteAttached::close(const QVariant &result)
{
    if (OrvexModalRoute *found = route())
        found->close(result);
}

bool OrvexModalRouteAttached::dismiss()
{
    OrvexModalRoute *found = route();
    return found && found->dismiss();
}
