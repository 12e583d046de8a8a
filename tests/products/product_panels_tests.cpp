/*
 * Feeds a table of product type strings to the plug-in lookup, checks that each row lands on the
 * one shared fallback experience, and compares the panel titles it builds for that row. The same
 * connection goes to the controller and to the panel list, so host and display name can be read
 * back from the first panel's properties. A second test takes one four-panel list and checks its
 * icon codes, the agent's custom mark and the navigator handed to the Code panel.
 */
#include "products/product_navigator.h"
#include "products/product_registry.h"
#include "products/unadapted/unadapted_experience.h"

#include <gtest/gtest.h>

// Which plug-in serves a product type and which panels its workbench lists.

TEST(ProductPanels, EveryProductTypeGetsTheSharedPanelsInOrder)
{
    // The robot families' own plug-ins are not here yet: their products get the shared
    // panels with the fallback overview.
    struct Case {
        const char *productType;
        QStringList titles;
    };
    const QStringList family{"概览", "远程连接", "Code", "OrvexCode AI"};
    const QStringList remoteOnly{"概览", "远程连接"};
    // The rows vary case, separators and suffixes on purpose: "brevian-arm" and "halvek pro" still
    // give four titles, while ESP32_CAM, FALLORN_MINI and the empty type give two.
    const Case cases[] = {
        {"BREVIAN", family},      {"brevian-arm", family}, {"DOVREL_H1", family}, {"HALVEK", family},
        {"halvek pro", family},   {"JETSON_NANO", family}, {"ESP32_CAM", remoteOnly},
        {"FALLORN_MINI", remoteOnly}, {"", remoteOnly},
    };
    ProductNavigator navigator([](const QString &) {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.productType);
        ProductConnection connection;
        connection.productType = QString::fromUtf8(c.productType);
        connection.host = QStringLiteral("192.0.2.3");
        connection.presentation.displayName = QStringLiteral("Device");
        const ProductExperience &experience = productExperienceFor(connection.productType);
        // Compares addresses, so a second object of the same class would fail here.
        EXPECT_EQ(&experience, &UnadaptedExperience::instance());
        EXPECT_EQ(experience.sidebarKey(), QStringLiteral("unadapted-workbench-sidebar"));
        auto controller = experience.createController(connection);
        const QList<ProductPanel> panels = experience.panels(controller.get(), connection, &navigator);
        QStringList titles;
        for (const ProductPanel &panel : panels)
            titles << panel.title;
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(panels.first().view.fileName(), QStringLiteral("UnadaptedOverviewPanel.qml"));
        EXPECT_EQ(panels.first().properties.value("host").toString(), QStringLiteral("192.0.2.3"));
        EXPECT_EQ(panels.first().properties.value("displayName").toString(), QStringLiteral("Device"));
    }
}

TEST(ProductPanels, PanelsCarryTheirIconsAndTheAgentDrawsItsMark)
{
    ProductConnection connection;
    connection.productType = QStringLiteral("DOVREL");
    ProductNavigator navigator([](const QString &) {});
    auto controller = UnadaptedExperience::instance().createController(connection);
    const QList<ProductPanel> panels = UnadaptedExperience::instance().panels(controller.get(), connection, &navigator);
    // An assertion that stops the test, because the checks below index the list up to 3.
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(panels[0].icon, 0xE1C1);
    EXPECT_EQ(panels[1].icon, 0xE4E3);
    EXPECT_EQ(panels[2].icon, 0xE093);
    EXPECT_EQ(panels[3].icon, 0xE412);
    EXPECT_TRUE(panels[2].iconBuilder.isEmpty());
    EXPECT_EQ(panels[3].iconBuilder.fileName(), QStringLiteral("OrvexAtomMark.qml"));
    EXPECT_EQ(panels[2].properties.value("navigator").value<QObject *>(), &navigator)
        << "the Code panel reaches the agent through its workbench";
}
