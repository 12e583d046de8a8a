/*
 * Checks which product types lead to the car's experience and what that experience builds from a
 * connection. The first test goes through the global registry, so registration has to come before
 * the lookups. The second makes its own instance for a given user name and follows the
 * connection's host and display name into the controller's stream address and the panels'
 * properties.
 */
#include "app/orvex_product_families.h"
#include "halvek/halvek_controller.h"
#include "halvek/halvek_experience.h"
#include "products/product_registry.h"
#include "products/unadapted/unadapted_experience.h"

#include <gtest/gtest.h>

// The ROS car's plug-in as the root registers it: which product types it serves and the
// panels its workbench lists.
TEST(HalvekExperience, TheRootRegistersItForHalvekTypesOnly)
{
    registerOrvexProductFamilies();
    // Case and surrounding spaces don't matter, but HALVEK must stand as a whole word: the end of
    // the text, a space, a dash or an underscore may follow it. HALVEKX therefore falls through to
    // the fallback experience.
    const struct {
        const char *type;
        bool halvek;
    } cases[] = {
        {"HALVEK", true},     {"halvek pro", true}, {"HALVEK-x", true},     {" Halvek_Pro_Mecanum ", true},
        {"HALVEKX", false},   {"HALVE", false},     {"JETSON_NANO", false}, {"", false},
    };
    for (const auto &c : cases) {
        const ProductExperience &experience = productExperienceFor(QString::fromUtf8(c.type));
        // Addresses are compared, since the lookup must return the one shared instance and not an
        // equal object.
        EXPECT_EQ(&experience == &HalvekExperience::instance(), c.halvek) << c.type;
        if (!c.halvek)
            EXPECT_EQ(&experience, &UnadaptedExperience::instance()) << c.type;
    }
    registerOrvexProductFamilies();
    EXPECT_EQ(productFamilyExperiences().size(), 3) << "registering again adds nothing (the arm, the humanoid, the car)";
}

TEST(HalvekExperience, ListsSixPanelsAroundTheCarsController)
{
    const HalvekExperience experience(QStringLiteral("ros"));
    EXPECT_EQ(experience.homeFolder(), QStringLiteral("/home/ros"));
    ProductConnection connection;
    connection.host = QStringLiteral("192.0.2.9");
    connection.productType = QStringLiteral("HALVEK_PRO");
    connection.presentation.displayName = QStringLiteral("Halvek Pro");
    std::unique_ptr<ProductController> controller = experience.createController(connection);
    auto *car = qobject_cast<HalvekController *>(controller.get());
    // Fatal on purpose: the lines below dereference the cast's result.
    ASSERT_TRUE(car);
    EXPECT_EQ(car->homeFolder(), QStringLiteral("/home/ros"));
    EXPECT_EQ(car->streamUrl(QStringLiteral("/t")), QStringLiteral("http://192.0.2.9:8080/stream?topic=/t"));

    const QList<ProductPanel> panels = experience.panels(controller.get(), connection, nullptr);
    QStringList titles;
    for (const ProductPanel &panel : panels)
        titles << panel.title;
    // The order matters as well as the titles, because the checks below pick panels by position.
    EXPECT_EQ(titles, (QStringList{"概览", "远程连接", "Code", "OrvexCode AI", "驾驶", "玩法"}));
    EXPECT_EQ(panels.at(0).view.fileName(), QStringLiteral("HalvekOverviewPanel.qml"));
    EXPECT_EQ(panels.at(0).properties.value("host").toString(), QStringLiteral("192.0.2.9"));
    EXPECT_EQ(panels.at(0).properties.value("displayName").toString(), QStringLiteral("Halvek Pro"));
    EXPECT_EQ(panels.at(4).icon, 0xE53E);
    EXPECT_EQ(panels.at(5).icon, 0xE412);
    EXPECT_EQ(panels.at(4).properties.value("controller").value<QObject *>(), controller.get());
    EXPECT_EQ(experience.sidebarKey(), QStringLiteral("jetson-workbench-sidebar"));
    controller->dispose();
}
