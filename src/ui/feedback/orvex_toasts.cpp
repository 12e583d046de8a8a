#include "ui/feedback/orvex_toasts.h"

#include "common/qml_singleton.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

OrvexToasts::OrvexToasts(QObject *parent) : QObject(parent) {}

OrvexToasts *OrvexToasts::instance()
{
    static auto *toasts = new OrvexToasts();
    return toasts;
}

OrvexToasts *OrvexToasts::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

void OrvexToasts::setOverlay(QQuickItem *overlay)
{
    if (overlay_ == overlay)
        return;
    overlay_ = overlay;
    Q_EMIT overlayChanged();
}

void OrvexToasts::show(const QString &message, int tone, int durationMs)
{
    if (!overlay_)
        return;
    QQmlEngine *engine = qmlEngine(overlay_);
    if (!engine)
        return;
    if (current_) {
        // Replaced at once, without its exit motion; its timer goes with it.
        delete current_.data();
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/OrvexToastView.qml")));
    if (!component.isReady()) {
        qWarning().noquote() << "OrvexDeck: the toast view failed to load:" << component.errorString();
        return;
    }
    QObject *created = component.createWithInitialProperties(
        {{QStringLiteral("message"), message},
         {QStringLiteral("tone"), tone},
         {QStringLiteral("duration"), durationMs}},
        qmlContext(overlay_));
    auto *toast = qobject_cast<QQuickItem *>(created);
    if (!toast) {
        delete created;
        return;
    }
    QQmlEngine::setObjectOwnership(toast, QQmlEngine::CppOwnership);
    toast->setParentItem(overlay_);
    toast->setParent(overlay_);
    current_ = toast;
    Q_EMIT currentChanged();
}

void OrvexToasts::dismiss(QQuickItem *toast)
{
    if (!toast)
        return;
    if (current_ == toast) {
        current_ = nullptr;
        Q_EMIT currentChanged();
    }
    toast->deleteLater();
}

void showOrvexToast(const QString &message, int tone, int durationMs)
{
    OrvexToasts::instance()->show(message, tone, durationMs);
}
