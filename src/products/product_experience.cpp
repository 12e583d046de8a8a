/*
 * Assembles the ordered panel list of a device workbench from the shared panels and those a
 * product family adds. The family supplies its overview and extra panels through virtual methods.
 */
#include "products/product_experience.h"

#include "products/product_navigator.h"

namespace {

QUrl moduleView(const char *file)
{
    return QUrl(QStringLiteral("qrc:/OrvexDeck/") + QString::fromLatin1(file));
}

} // namespace

QList<ProductPanel> ProductExperience::extraPanels(ProductController *, const ProductConnection &,
                                                   ProductNavigator *) const
{
    return {};
}

QList<ProductPanel> ProductExperience::panels(ProductController *controller, const ProductConnection &connection,
                                              ProductNavigator *navigator) const
{
    QList<ProductPanel> list;
    ProductPanel overview = buildOverview(controller, connection);
    // Set after buildOverview(), so whatever title and icon the family filled in are overwritten.
    overview.title = QStringLiteral("概览");
    overview.icon = 0xE1C1;
    list << overview;
    list << ProductPanel{QStringLiteral("远程连接"), 0xE4E3, {}, moduleView("RemoteConnectionPanel.qml"), {}};
    if (isJetsonRaspberryPiProduct(connection.productType)) {
        // The navigator is stored as a plain QObject pointer; the map does not own it, so it must
        // outlive the view using it.
        const QVariantMap withNavigator{{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}};
        list << ProductPanel{QStringLiteral("Code"), 0xE093, {}, moduleView("ProductCodePanel.qml"), withNavigator};
        list << ProductPanel{QStringLiteral("OrvexCode AI"), 0xE412, moduleView("OrvexAtomMark.qml"),
                             moduleView("ProductAgentPanel.qml"), {}};
    }
    list << extraPanels(controller, connection, navigator);
    return list;
}
