#include "app/orvex_root_view.h"

#include "app/orvex_deck_app_state.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

std::unique_ptr<QQuickItem> createOrvexRootView(QQmlEngine &engine, OrvexDeckAppState *state, QQuickItem *parent,
                                                QString *error)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/OrvexDeck/OrvexDeckApp.qml")));
    if (!component.isReady()) {
        // Creating from a component that failed to load crashes inside Qt 6.4.
        if (error)
            *error = component.errorString();
        return nullptr;
    }
    QObject *created =
        component.createWithInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(state)}});
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        if (error)
            *error = component.errorString();
        delete created;
        return nullptr;
    }
    item->setParentItem(parent);
    return std::unique_ptr<QQuickItem>(item);
}
