/*
 * Plugs the arm into the product framework: it recognises the product type, builds the controller
 * with its gateway and HTTP client, and describes the QML panels to show for it. The class adds no
 * state of its own, so what a panel needs travels in its property map.
 */
#include "brevian/brevian_experience.h"

#include "brevian/brevian_controller.h"

#include "device_setup/login/device_identity.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>

const BrevianExperience &BrevianExperience::instance()
{
    static const BrevianExperience experience;
    return experience;
}

bool BrevianExperience::matches(const QString &productType) const
{
    // A suffix counts only after an underscore: BREVIAN and BREVIAN_X match, BREVIANX does not.
    const QString type = normalizeDeviceProductType(productType);
    return type == QStringLiteral("BREVIAN") || type.startsWith(QStringLiteral("BREVIAN_"));
}

std::unique_ptr<ProductController> BrevianExperience::createController(const ProductConnection &connection) const
{
    // A plain client of the arm's own: the arm is on the local network.
    auto *http = new QNetworkAccessManager();
    // Gateway and controller must share this one client: the controller becomes its parent and
    // deletes it on dispose, which makes the gateway's later calls fail as unreachable.
    BrevianGateway gateway(brevianGatewayBaseUri(connection.host), http);
    return std::make_unique<BrevianController>(std::move(gateway), http);
}

ProductPanel BrevianExperience::buildOverview(ProductController *controller, const ProductConnection &connection) const
{
    ProductPanel overview;
    overview.view = QUrl(QStringLiteral("qrc:/OrvexDeck/BrevianOverviewPanel.qml"));
    // The controller goes in as a plain QObject pointer, so the map neither owns it nor keeps it
    // alive.
    overview.properties = QVariantMap{
        {QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)},
        {QStringLiteral("displayName"), connection.presentation.displayName},
        {QStringLiteral("host"), connection.host},
        {QStringLiteral("username"), connection.username},
        {QStringLiteral("password"), connection.password},
    };
    return overview;
}

QString BrevianExperience::sidebarKey() const
{
    return QStringLiteral("brevian-workbench-sidebar");
}

QList<ProductPanel> BrevianExperience::extraPanels(ProductController *controller, const ProductConnection &connection,
                                                   ProductNavigator *) const
{
    ProductPanel editor;
    editor.title = QStringLiteral("上位机");
    editor.icon = 0xE31F; // file-pen
    editor.view = QUrl(QStringLiteral("qrc:/OrvexDeck/BrevianActionEditorPanel.qml"));
    editor.properties = QVariantMap{
        {QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)},
        {QStringLiteral("host"), connection.host},
        {QStringLiteral("username"), connection.username},
        {QStringLiteral("password"), connection.password},
    };
    return {editor};
}
