/*
 * Supplies the humanoid's side of the product plug-in interface: it recognises the product type,
 * builds the controller over an RPC client for the connection's host, and describes the panels as
 * QML view URLs with property maps. The overview gets the connection's values, the control panels
 * get the controller, and the information panels get only text and the navigator. The plug-in
 * object holds no state of its own, so what a panel needs travels in its properties.
 */
#include "dovrel/dovrel_experience.h"

#include "dovrel/dovrel_controller.h"
#include "dovrel/dovrel_rpc.h"

#include "device_setup/login/device_identity.h"
#include "products/product_navigator.h"

namespace {

// Takes a name relative to the resource folder: "DovrelInfoPanel.qml" gives
// "qrc:/OrvexDeck/DovrelInfoPanel.qml". The name is read as Latin-1, so keep it ASCII.
QUrl dovrelView(const char *file)
{
    return QUrl(QStringLiteral("qrc:/OrvexDeck/") + QString::fromLatin1(file));
}

// Title and icon go in twice: once for the panel entry itself and once as properties the QML view
// reads.
ProductPanel dovrelInfoPanel(const QString &title, int icon, const QString &body, ProductNavigator *navigator)
{
    return ProductPanel{title, icon, {}, dovrelView("DovrelInfoPanel.qml"),
                        QVariantMap{{QStringLiteral("title"), title},
                                    {QStringLiteral("icon"), icon},
                                    {QStringLiteral("bodyText"), body},
                                    {QStringLiteral("navigator"), QVariant::fromValue<QObject *>(navigator)}}};
}

} // namespace

const DovrelExperience &DovrelExperience::instance()
{
    static const DovrelExperience experience;
    return experience;
}

bool DovrelExperience::matches(const QString &productType) const
{
    // The underscore in the prefix is part of the rule: a normalised "DOVREL_X" matches, "DOVREL2"
    // does not.
    const QString type = normalizeDeviceProductType(productType);
    return type == QStringLiteral("DOVREL") || type.startsWith(QStringLiteral("DOVREL_"));
}

std::unique_ptr<ProductController> DovrelExperience::createController(const ProductConnection &connection) const
{
    // Ownership is nested: the caller owns the controller, which owns the RPC client, so both end
    // together.
    return std::make_unique<DovrelController>(std::make_unique<DovrelRpc>(connection.host));
}

ProductPanel DovrelExperience::buildOverview(ProductController *, const ProductConnection &connection) const
{
    ProductPanel overview;
    overview.view = dovrelView("DovrelOverviewPanel.qml");
    overview.properties = QVariantMap{
        {QStringLiteral("host"), connection.host},
        {QStringLiteral("username"), connection.username},
        {QStringLiteral("password"), connection.password},
        {QStringLiteral("productName"), connection.presentation.displayName},
    };
    return overview;
}

QString DovrelExperience::sidebarKey() const
{
    return QStringLiteral("jetson-workbench-sidebar");
}

QList<ProductPanel> DovrelExperience::extraPanels(ProductController *controller, const ProductConnection &,
                                                  ProductNavigator *navigator) const
{
    // The variant carries a bare pointer and no ownership; the panels must not outlive the
    // controller.
    const QVariant humanoid = QVariant::fromValue<QObject *>(controller);
    // The cast gives null for a controller of another class; the camera panels then get an empty
    // stream URL instead of a failed call.
    auto *dovrel = qobject_cast<DovrelController *>(controller);
    const QString streamUrl = dovrel ? dovrel->rpc().mjpgUrl() : QString();
    const auto besideCamera = [&](const QString &title, int icon, const char *file) {
        return ProductPanel{title, icon, {}, dovrelView(file),
                            QVariantMap{{QStringLiteral("controller"), humanoid},
                                        {QStringLiteral("streamUrl"), streamUrl}}};
    };
    // The list order is the order of the panels, so moving an entry moves its panel.
    return {
        besideCamera(QStringLiteral("遥控"), 0xE0DF, "DovrelRemotePanel.qml"),
        ProductPanel{QStringLiteral("动作"), 0xE3B9, {}, dovrelView("DovrelActionPanel.qml"),
                     QVariantMap{{QStringLiteral("controller"), humanoid}}},
        besideCamera(QStringLiteral("AI 视觉"), 0xE0BA, "DovrelVisionPanel.qml"),
        dovrelInfoPanel(QStringLiteral("AI 语音"), 0xE55A,
                        QStringLiteral("语音模块运行在机器人端 Functions/voice_interaction，可在 SSH 终端中启动对应示例。"),
                        navigator),
        dovrelInfoPanel(QStringLiteral("大模型"), 0xE412,
                        QStringLiteral("大模型程序位于机器人端 embodied_intelligence，需在机器人上配置密钥后通过 SSH 终端运行。"),
                        navigator),
        besideCamera(QStringLiteral("传感器"), 0xE142, "DovrelSensorsPanel.qml"),
        dovrelInfoPanel(QStringLiteral("训练"), 0xE3C7,
                        QStringLiteral("训练脚本位于机器人端 Extend/sensor_course/sensor_development，可在 SSH 终端中采集数据并训练。"),
                        navigator),
        ProductPanel{QStringLiteral("设置"), 0xE29A, {}, dovrelView("DovrelSettingsPanel.qml"),
                     QVariantMap{{QStringLiteral("controller"), humanoid}}},
    };
}
