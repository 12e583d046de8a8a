#include "app/orvex_root_view.h"

#include "app/orvex_deck_app_state.h"
#include "common/qml_item_factory.h"

#include <QQuickItem>

std::unique_ptr<QQuickItem> createOrvexRootView(QQmlEngine &engine, OrvexDeckAppState *state, QQuickItem *parent,
                                                QString *error)
{
    return createQmlItem(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/OrvexDeckApp.qml")),
                         {{QStringLiteral("appState"), QVariant::fromValue(state)}}, parent, error);
}
