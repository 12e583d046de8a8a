#include "app/orvex_product_families.h"
#include "brevian/brevian_controller.h"
#include "brevian/brevian_experience.h"
#include "dovrel/dovrel_experience.h"
#include "halvek/halvek_experience.h"
#include "products/product_registry.h"
#include "products/unadapted/unadapted_experience.h"

#include <gtest/gtest.h>

// The arm's plug-in as the root registers it: which product types it serves, its sidebar
// key and the panels its workbench lists, the servo controller "上位机" fifth.
TEST(BrevianExperience, TheRootRegistersItAheadOfTheCarForBrevianTypes)
{
    registerOrvexProductFamilies();
    EXPECT_EQ(productFamilyExperiences(),
              (QList<const ProductExperience *>{&BrevianExperience::instance(), &DovrelExperience::instance(),
                                                &HalvekExperience::instance()}));
    const struct {
        const char *type;
        const ProductExperience *experience;
    } cases[] = {
        {"brevian-arm", &BrevianExperience::instance()},   {"BREVIAN", &BrevianExperience::instance()},
        {" Brevian Advanced ", &BrevianExperience::instance()}, {"BREVIAN_ADVANCED", &BrevianExperience::instance()},
        {"BREVIANX", &UnadaptedExperience::instance()},   {"BREVI", &UnadaptedExperience::instance()},
        {"HALVEK_PRO", &HalvekExperience::instance()},     {"", &UnadaptedExperience::instance()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(&productExperienceFor(QString::fromUtf8(c.type)), c.experience) << c.type;
}

TEST(BrevianExperience, ListsItsOverviewAndServoControllerAroundTheArmsController)
{
    qputenv("ORVEXDECK_BREVIAN_BASE_URL", "http://127.0.0.1:1");
    registerOrvexProductFamilies();
    const ProductExperience &experience = productExperienceFor(QStringLiteral("BREVIAN_ADVANCED"));
    ASSERT_EQ(&experience, &BrevianExperience::instance());
    ProductConnection connection;
    connection.host = QStringLiteral("192.0.2.9");
    connection.username = QStringLiteral("pi");
    connection.password = QStringLiteral("secret");
    connection.productType = QStringLiteral("BREVIAN_ADVANCED");
    connection.presentation.displayName = QStringLiteral("Brevian Advanced");
    std::unique_ptr<ProductController> controller = experience.createController(connection);
    qunsetenv("ORVEXDECK_BREVIAN_BASE_URL");
    auto *arm = qobject_cast<BrevianController *>(controller.get());
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->gateway().baseUri(), QUrl(QStringLiteral("http://127.0.0.1:1")));
    EXPECT_EQ(arm->gateway().timeout(), std::chrono::milliseconds(6000));

    const QList<ProductPanel> panels = experience.panels(controller.get(), connection, nullptr);
    QStringList titles;
    for (const ProductPanel &panel : panels)
        titles << panel.title;
    EXPECT_EQ(titles, (QStringList{"概览", "远程连接", "Code", "OrvexCode AI", "上位机"}));
    EXPECT_EQ(panels.at(0).view.fileName(), QStringLiteral("BrevianOverviewPanel.qml"));
    const QVariantMap overview = panels.at(0).properties;
    EXPECT_EQ(overview.value("controller").value<QObject *>(), controller.get());
    EXPECT_EQ(overview.value("host").toString(), QStringLiteral("192.0.2.9"));
    EXPECT_EQ(overview.value("username").toString(), QStringLiteral("pi"));
    EXPECT_EQ(overview.value("password").toString(), QStringLiteral("secret"));
    EXPECT_EQ(overview.value("displayName").toString(), QStringLiteral("Brevian Advanced"));
    const ProductPanel &editor = panels.at(4);
    EXPECT_EQ(editor.icon, 0xE31F);
    EXPECT_EQ(editor.view.fileName(), QStringLiteral("BrevianActionEditorPanel.qml"));
    EXPECT_EQ(editor.properties.value("controller").value<QObject *>(), controller.get());
    EXPECT_EQ(editor.properties.value("host").toString(), QStringLiteral("192.0.2.9"));
    EXPECT_EQ(editor.properties.value("username").toString(), QStringLiteral("pi"));
    EXPECT_EQ(editor.properties.value("password").toString(), QStringLiteral("secret"));
    EXPECT_EQ(experience.sidebarKey(), QStringLiteral("brevian-workbench-sidebar"));
    controller->dispose();
}
