/*
 * Follows the humanoid's plug-in from the product type text to the finished panel list. The first
 * test registers the product families and checks which type strings lead to this experience and
 * which fall back to the unadapted one. The second builds a controller from a connection, then the
 * panels around it, and checks that host, login and controller reach the panels that need them.
 */
#include "app/orvex_product_families.h"
#include "dovrel/dovrel_controller.h"
#include "dovrel/dovrel_experience.h"
#include "products/product_registry.h"
#include "products/unadapted/unadapted_experience.h"

#include <gtest/gtest.h>

// The humanoid's plug-in as the root registers it: the product types it serves, the
// controller it makes and the panels its workbench lists.
TEST(DovrelExperience, TheRootRegistersItForDovrelTypes)
{
    // The registry has to be filled before the lookups below, or there is no humanoid experience
    // for it to find.
    registerOrvexProductFamilies();
    // Experiences are compared by address, so the lookup must return the shared instance itself.
    // Case, outer spaces and the separator after the name do not matter, but the name has to be a
    // whole word: "DOVRELX" is too long and "DOVR" too short, so both fall back.
    const struct {
        const char *type;
        const ProductExperience *experience;
    } cases[] = {
        {"dovrel-h1", &DovrelExperience::instance()}, {"DOVREL", &DovrelExperience::instance()},
        {" Dovrel H1 ", &DovrelExperience::instance()}, {"DOVREL_H1", &DovrelExperience::instance()},
        {"DOVRELX", &UnadaptedExperience::instance()}, {"DOVR", &UnadaptedExperience::instance()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(&productExperienceFor(QString::fromUtf8(c.type)), c.experience) << c.type;
}

TEST(DovrelExperience, ListsTheOverviewThenTheHumanoidsPanelsAroundItsController)
{
    const DovrelExperience &experience = DovrelExperience::instance();
    ProductConnection connection;
    connection.host = QStringLiteral("192.0.2.7");
    connection.username = QStringLiteral("pi");
    connection.password = QStringLiteral("secret");
    connection.productType = QStringLiteral("DOVREL_H1");
    connection.presentation.displayName = QStringLiteral("Dovrel H1");
    std::unique_ptr<ProductController> controller = experience.createController(connection);
    // The factory returns the base type; the cast gives null for any other controller, and the
    // assertion stops the test before it is used.
    auto *humanoid = qobject_cast<DovrelController *>(controller.get());
    ASSERT_TRUE(humanoid);
    EXPECT_EQ(humanoid->rpc().uri(), QUrl(QStringLiteral("http://192.0.2.7:9030/")));

    const QList<ProductPanel> panels = experience.panels(controller.get(), connection, nullptr);
    QStringList titles;
    for (const ProductPanel &panel : panels)
        titles << panel.title;
    // Twelve titles in workbench order. The first four come before the humanoid's own control
    // panels, which start at index 4, the offset used in the checks below.
    EXPECT_EQ(titles, (QStringList{"概览", "远程连接", "Code", "OrvexCode AI", "遥控", "动作", "AI 视觉", "AI 语音",
                                   "大模型", "传感器", "训练", "设置"}));
    EXPECT_EQ(panels.at(0).view.fileName(), QStringLiteral("DovrelOverviewPanel.qml"));
    const QVariantMap overview = panels.at(0).properties;
    EXPECT_EQ(overview.value("host").toString(), QStringLiteral("192.0.2.7"));
    EXPECT_EQ(overview.value("username").toString(), QStringLiteral("pi"));
    EXPECT_EQ(overview.value("password").toString(), QStringLiteral("secret"));
    EXPECT_EQ(overview.value("productName").toString(), QStringLiteral("Dovrel H1"));
    QList<int> icons;
    QStringList views;
    // Collects the eight panels from index 4 to 11; icons and views are kept in two lists of equal
    // order, so entry 0 in both belongs to "遥控".
    for (int i = 4; i < panels.size(); ++i) {
        icons << panels.at(i).icon;
        views << panels.at(i).view.fileName();
    }
    EXPECT_EQ(icons, (QList<int>{0xE0DF, 0xE3B9, 0xE0BA, 0xE55A, 0xE412, 0xE142, 0xE3C7, 0xE29A}));
    EXPECT_EQ(views, (QStringList{"DovrelRemotePanel.qml", "DovrelActionPanel.qml", "DovrelVisionPanel.qml",
                                  "DovrelInfoPanel.qml", "DovrelInfoPanel.qml", "DovrelSensorsPanel.qml",
                                  "DovrelInfoPanel.qml", "DovrelSettingsPanel.qml"}));
    // Three panels share the info view and differ by the title handed to them, so it must equal
    // the panel's own. The others must hold the very controller made above, not a second one with
    // its own state.
    for (const ProductPanel &panel : panels.mid(4)) {
        if (panel.view.fileName() == QStringLiteral("DovrelInfoPanel.qml"))
            EXPECT_EQ(panel.properties.value("title").toString(), panel.title);
        else
            EXPECT_EQ(panel.properties.value("controller").value<QObject *>(), controller.get()) << panel.title.toStdString();
    }
    // The camera's stream on the robot's own address.
    for (const int i : {4, 6, 9})
        EXPECT_EQ(panels.at(i).properties.value("streamUrl").toString(),
                  QStringLiteral("http://192.0.2.7:8080/?action=stream"));
    EXPECT_EQ(experience.sidebarKey(), QStringLiteral("jetson-workbench-sidebar"));
    // Ends the controller's work explicitly before the unique_ptr deletes it at the end of the
    // test.
    controller->dispose();
}
