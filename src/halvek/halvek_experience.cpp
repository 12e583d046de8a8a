/*
 * Ties the car into the product framework: it recognizes the product type, creates the controller
 * for a connection and describes the QML panels that show it. The panels share the one controller
 * passed in, and the home folder derived from the robot's user is handed to that controller.
 */
#include "halvek/halvek_experience.h"

#include "halvek/halvek_bridge.h"
#include "halvek/halvek_controller.h"

#include "device_setup/login/device_identity.h"
#include "device_setup/login/device_ssh_credentials.h"

namespace {

QUrl halvekView(const char *file)
{
    return QUrl(QStringLiteral("qrc:/OrvexDeck/") + QString::fromLatin1(file));
}

QVariant controllerValue(ProductController *controller)
{
    // The variant holds a bare pointer and owns nothing, so the controller has to outlive the
    // views that receive it.
    return QVariant::fromValue<QObject *>(controller);
}

} // namespace

HalvekExperience::HalvekExperience(QString robotUser) : robotUser_(std::move(robotUser)) {}

const HalvekExperience &HalvekExperience::instance()
{
    // Built on the first call and kept for the whole run, so the default user name is read just
    // once.
    static const HalvekExperience experience(DeviceSshCredentialStore::builtIn().defaultCredentials().username);
    return experience;
}

bool HalvekExperience::matches(const QString &productType) const
{
    const QString type = normalizeDeviceProductType(productType);
    // The underscore is part of the prefix: a normalized HALVEK_ACKER matches, HALVEKX does not.
    return type == QStringLiteral("HALVEK") || type.startsWith(QStringLiteral("HALVEK_"));
}

std::unique_ptr<ProductController> HalvekExperience::createController(const ProductConnection &connection) const
{
    return std::make_unique<HalvekController>(new HalvekBridge(connection.host), connection.sshSession, homeFolder());
}

ProductPanel HalvekExperience::buildOverview(ProductController *controller, const ProductConnection &connection) const
{
    ProductPanel overview;
    overview.view = halvekView("HalvekOverviewPanel.qml");
    overview.properties = QVariantMap{
        {QStringLiteral("controller"), controllerValue(controller)},
        {QStringLiteral("displayName"), connection.presentation.displayName},
        {QStringLiteral("host"), connection.host},
    };
    return overview;
}

QString HalvekExperience::sidebarKey() const
{
    return QStringLiteral("jetson-workbench-sidebar");
}

QList<ProductPanel> HalvekExperience::extraPanels(ProductController *controller, const ProductConnection &,
                                                  ProductNavigator *) const
{
    // Both panels get the same property map and so act on the same controller.
    const QVariantMap withController{{QStringLiteral("controller"), controllerValue(controller)}};
    return {
        ProductPanel{QStringLiteral("驾驶"), 0xE53E, {}, halvekView("HalvekDrivePanel.qml"), withController},
        ProductPanel{QStringLiteral("玩法"), 0xE412, {}, halvekView("HalvekExamplesPanel.qml"), withController},
    };
}
