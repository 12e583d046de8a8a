// The hub in a real window (under Xvfb), light and dark: My Devices with 0, 3 and 12
// saved devices, and the connect-new-device page with its series. The pictures are for
// people to look at; the test checks that each one rendered and shows its cards.
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include "hub_view_driver.h"
#include "support/screenshot_support.h"

#include <gtest/gtest.h>

namespace {

// Sets the mode and blocks until the setter's task is done, then spins until the theme stops
// transitioning, since a picture taken mid-change would mix the colours of both modes. The result
// is false if the transition did not end, so callers assert it before taking pictures.
bool applySettledTheme(OrvexThemeController::Mode mode)
{
    QCoro::waitFor(OrvexThemeController::instance()->set(mode));
    return spinUntil([] { return !OrvexTheme::instance()->transitioning(); });
}

// Robots at a spread of ages and states, with a board among them.
std::vector<SavedDevice> fleet(int count)
{
    std::vector<SavedDevice> devices;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i + 1);
        // Serial, id and address share the one-based number, while the age uses the zero-based
        // index: fleet(3) gives r1 at kNow, r2 seven hours earlier and r3 fourteen hours earlier.
        devices.push_back(robot(QStringLiteral("r") + n, QStringLiteral("S") + n, QStringLiteral("10.0.0.") + n,
                                kNow.addSecs(-qint64(i) * 7 * 3600)));
    }
    return devices;
}

void shoot(HubViewDriver &view, const QString &name, const QString &mode)
{
    // Settling comes before the grab so that the image holds the finished frame, not one still
    // being laid out.
    view.settle(600);
    const QImage image = view.window().grabWindow();
    // A fatal assertion in a helper returns only from the helper, so a failed grab skips the
    // saving and the colour check here while the calling test goes on.
    ASSERT_FALSE(image.isNull());
    image.save(screenshotPath(QStringLiteral("hub-") + name + QStringLiteral("-") + mode));
    // A blank or single-colour window also gives a non-null image, so the number of distinct
    // colours is what tells a drawn page from an empty one.
    EXPECT_GT(distinctColours(image, 5), 20) << name.toStdString() << " rendered";
}

} // namespace

TEST(HubScreenshots, MyDevicesWithNoneThreeAndTwelveDevicesAndTheSeriesPage)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        ASSERT_TRUE(applySettledTheme(mode));
        for (const int count : {0, 3, 12}) {
            SCOPED_TRACE(count);
            HubRig rig;
            // One of the counted devices is the board, so the robots number one fewer: 3 means r1,
            // r2 and b1, and 12 means eleven robots and b1.
            rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = fleet(count == 0 ? 0 : count - 1);
            rig.account.lists[QStringLiteral("embedded")] = count == 0 ? std::vector<SavedDevice>{}
                                                                       : std::vector<SavedDevice>{board("b1", "esp32-s3")};
            // Only odd addresses answer, so the pictures show both outcomes: with 12 devices, r1,
            // r3, r5 and so on up to r11 are reachable and the even ones are not.
            for (int i = 1; i <= count; i += 2)
                rig.reachableHosts.insert(QStringLiteral("10.0.0.") + QString::number(i));
            auto hub = rig.start(false);
            HubViewDriver view(rig);
            view.load(hub.get(), QSize(1440, 900));
            ASSERT_TRUE(view.waitShown(QStringLiteral("my-devices-embedded")));
            // Probing moves on the rig's clock, so the clock has to be run until it ends;
            // otherwise the cards would be pictured with their checks unfinished.
            ASSERT_TRUE(rig.clock->runUntil([&] { return !hub->probing(); }));
            // The empty hub has no b1 to pin. The card count is checked after this, so it also
            // shows that pinning neither adds nor drops a card.
            if (count > 0)
                hub->togglePin(QStringLiteral("b1"));
            EXPECT_EQ(hub->cards().size(), count);
            shoot(view, QStringLiteral("my-devices-") + QString::number(count), suffix);

            // The series page is reached from the empty hub alone, which gives one picture of it
            // for each theme.
            if (count == 0) {
                view.tap(QStringLiteral("my-devices-connect-new"));
                ASSERT_TRUE(view.waitShown(QStringLiteral("product-series-lerobot-vla")));
                shoot(view, QStringLiteral("series"), suffix);
            }
            // Closing and then settling the clock lets pending work finish while everything it
            // uses is alive. At the end of the scope the view goes first, then the hub, then the
            // rig.
            hub->close();
            rig.clock->settle();
        }
    }
}

// The saved card's flight into its workbench held at 0, 0.5 and 1, and a saved board's
// flight into its experience half-way.
TEST(HubScreenshots, HeroFlightsAtTheStartHalfWayAndTheEnd)
{
    ASSERT_TRUE(applySettledTheme(OrvexThemeController::Mode::Light));
    HubRig rig;
    rig.account.lists[QStringLiteral("jetson-raspberry-pi")] = fleet(3);
    rig.account.lists[QStringLiteral("embedded")] = {board("b1", "esp32-s3")};
    rig.products = {product(QStringLiteral("esp32-s3"), QStringLiteral("ESP32-S3"))};
    rig.reachableHosts = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")};
    // The serials and addresses repeat those of fleet(3), so discovery finds each saved robot
    // where it was saved.
    answerDiscovery(rig, {foundDevice("JETSON_NANO", "S1", "10.0.0.1"), foundDevice("JETSON_NANO", "S2", "10.0.0.2"),
                          foundDevice("JETSON_NANO", "S3", "10.0.0.3")});
    // Holds the login back until open() is called, so the test decides when the workbench can
    // appear.
    TestGate login;
    rig.connector->gate = &login;
    auto hub = rig.start(false);
    HubViewDriver view(rig);
    view.load(hub.get(), QSize(1440, 900));
    ASSERT_TRUE(rig.clock->runUntil([&] { return !hub->probing(); }));
    view.settle();

    view.tap(QStringLiteral("my-device-tap-r2"));
    // The gate is opened only after the connector has recorded a target, that is, once the tap has
    // led to a connection attempt.
    rig.clock->runUntil([&] { return !rig.connector->targets.empty(); });
    login.open();
    ASSERT_TRUE(rig.clock->runUntil([&] { return hub->inWorkbench(); }));
    // Held at its start, the flight cannot run ahead while its destination is worked out; heroTo()
    // stays null until then, and pictures need both ends.
    hub->workbenchFlight()->jumpTo(0);
    ASSERT_TRUE(spinUntil([&] { return !hub->heroTo().isNull(); }));
    for (const double progress : {0.0, 0.5, 1.0}) {
        // The progress also names the picture: 0.0, 0.5 and 1.0 are written as 0, 0.5 and 1.
        hub->workbenchFlight()->jumpTo(progress);
        ASSERT_TRUE(view.waitShown(QStringLiteral("jetson-device-card-flight")));
        shoot(view, QStringLiteral("workbench-flight-") + QString::number(progress), QStringLiteral("light"));
    }
    // jumpTo only places the flight, so it is run to its end here to finish the transition before
    // the back button is tapped.
    hub->workbenchFlight()->run(1);
    ASSERT_TRUE(spinUntil([&] { return !hub->heroTransitionRunning(); }));
    view.tap(QStringLiteral("built-view-back"));
    ASSERT_TRUE(spinUntil([&] { return !hub->inWorkbench(); }));
    view.settle();

    QObject *screen = view.root()->findChild<QObject *>(QStringLiteral("hub-screen"));
    ASSERT_TRUE(screen);
    // This flight is reached through a property of the QML screen, unlike the workbench one, which
    // the hub state hands out. The cast gives null for another type, and the assertion below stops
    // the test before it is used.
    auto *experienceFlight = qobject_cast<HeroFlight *>(screen->property("experienceMotion").value<QObject *>());
    ASSERT_TRUE(experienceFlight);
    view.tap(QStringLiteral("my-device-tap-b1"));
    // Follows the tap with no wait between, so the flight is caught and held half-way before it
    // can finish by itself.
    experienceFlight->jumpTo(0.5);
    ASSERT_TRUE(view.waitShown(QStringLiteral("experience-product-card-flight")));
    shoot(view, QStringLiteral("experience-flight-0.5"), QStringLiteral("light"));
    experienceFlight->run(1);
    ASSERT_TRUE(spinUntil([&] { return !screen->property("experienceFlying").toBool(); }));
    hub->close();
    rig.clock->settle();
}
