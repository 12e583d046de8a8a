#include "support/root_journey.h"

#include "support/private_network_test.h"
#include "support/wired_network_journey.h"

// A computer on Ethernet with no Wi-Fi sets up a robot: in a private network whose only
// interface is a wire ("lan0"), the wizard's network step lists that connection as
// connected and "下一步" goes on to "扫描设备". The Wi-Fi scan is the application's own
// (nmcli, which finds nothing here).
namespace {

using namespace root_journey;

using WiredSetupJourney = WiredNetworkJourney;

TEST_F(WiredSetupJourney, TheNetworkStepListsTheWireAsConnectedAndMovesOnToTheScan)
{
    ENTER_PRIVATE_NETWORK();

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-jetson")));
    ASSERT_TRUE(app.tap(QStringLiteral("jetson-setup-next"))) << "past the power-on step";

    const QString row = QStringLiteral("wifi-network-") + wire();
    ASSERT_TRUE(spinUntil([&] { return app.shown(row) != nullptr; }, 30000)) << "the wire is listed";
    ASSERT_TRUE(app.tap(row));
    QQuickItem *next = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (next = app.shown(QStringLiteral("jetson-setup-next"))) && next->isEnabled(); }, 15000))
        << "a connected wire lets the user go on";
    EXPECT_NE(app.shown(QStringLiteral("wired-connection-icon")), nullptr);
    app.shoot(QStringLiteral("journey-wired-network-step"));

    ASSERT_TRUE(app.tap(QStringLiteral("jetson-setup-next")));
    // A wire is no device hotspot to doubt: the wizard goes straight on, asking nothing.
    EXPECT_EQ(app.shown(QStringLiteral("jetson-non-device-wifi-continue")), nullptr);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("jetson-device-panel")) != nullptr; }, 15000))
        << "the wizard reaches 扫描设备";
}

} // namespace
