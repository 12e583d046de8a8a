/*
 * Creates the root QML item and starts compiling, ahead of time, the QML files it will need. The
 * two compile functions only create components and instantiate nothing; the engine caches the
 * compiled types by address, which is why both paths take their addresses from the same constants.
 */
#include "app/orvex_root_view.h"

#include "app/orvex_deck_app_state.h"
#include "app/orvex_product_families.h"
#include "common/qml_item_factory.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

const QString kRootViewUrl = QStringLiteral("qrc:/OrvexDeck/OrvexDeckApp.qml");
// Loaded by the root view by address, asynchronously.
const QString kLoginScreenUrl = QStringLiteral("qrc:/OrvexDeck/OrvexLoginScreen.qml");
const QString kHubUrl = QStringLiteral("qrc:/OrvexDeck/OrvexDeckHub.qml");

} // namespace

std::unique_ptr<QQuickItem> createOrvexRootView(QQmlEngine &engine, OrvexDeckAppState *state, QQuickItem *parent,
                                                QString *error)
{
    // Done first, so QML evaluated while the view is being created already finds the families
    // registered.
    registerOrvexProductFamilies();
    return createQmlItem(engine, QUrl(kRootViewUrl), {{QStringLiteral("appState"), QVariant::fromValue(state)}}, parent,
                         error);
}

std::vector<std::unique_ptr<QQmlComponent>> startCompilingOrvexRootView(QQmlEngine &engine)
{
    // The same import path as createQmlItem, so both loads resolve the module alike.
    engine.addImportPath(QStringLiteral("qrc:/"));
    std::vector<std::unique_ptr<QQmlComponent>> compiling;
    for (const QString &url : {kRootViewUrl, kLoginScreenUrl})
        compiling.push_back(std::make_unique<QQmlComponent>(&engine, QUrl(url), QQmlComponent::Asynchronous));
    return compiling;
}

std::unique_ptr<QQmlComponent> startCompilingOrvexHub(QQmlEngine &engine)
{
    // No import path is added here; the hub relies on the one an earlier call set on the same
    // engine.
    return std::make_unique<QQmlComponent>(&engine, QUrl(kHubUrl), QQmlComponent::Asynchronous);
}
