#include "support/root_journey.h"

#include "device_tools/serial/lib_serial_device_service.h"
#include "lerobot/experience/lerobot_experience_state.h"

#include "fixtures/lerobot_runtime/lerobot_test_runtime.h"
#include "fixtures/serial_pty/termios_serial_port_api.h"
#include "support/scoped_environment.h"

// From the real root, offline: "连接新设备", the LeRobot series, the chooser, SO-ARM101,
// the start-up gate and, with a ready runtime (ORVEXDECK_LEROBOT_RUNTIME), the
// configuration dashboard and the pairing step; then the sidebar back to the chooser and
// the chooser's back to the series page.
namespace {

using namespace root_journey;

// Scrolls the page holding the item until the item is in the window, as a person would.
void reveal(Journey &app, const QString &name)
{
    QQuickItem *item = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (item = app.shown(name)) != nullptr; }, 15000)) << name.toStdString();
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable") || !up->property("interactive").toBool())
            continue;
        QQuickItem *content = up->property("contentItem").value<QQuickItem *>();
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal room = up->height() - item->height() - 24;
        up->setProperty("contentY", std::max<qreal>(0, top - std::max<qreal>(0, room)));
        QCoreApplication::processEvents();
        return;
    }
}

TEST(LeRobotFromHubJourney, OfflineToTheDashboardAndPairingAndBackToTheSeriesPage)
{
    // A new user: no profile saved by an earlier run (the application-support folder
    // follows HOME), and the workspace under a temporary ORVEXDECK_HOME.
    FreshProfile fresh;
    ASSERT_TRUE(fresh.isValid());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    LeRobotTestRuntime runtime(QDir(home.path()).filePath("runtime"));
    ASSERT_TRUE(runtime.ok());
    QDir().mkpath(QDir(home.path()).filePath("bundle"));
    ScopedEnvironment environment;
    environment.set("ORVEXDECK_HOME", QFile::encodeName(QDir(home.path()).filePath("home")));
    environment.set("ORVEXDECK_LEROBOT_RUNTIME", QFile::encodeName(runtime.root()));
    environment.set("ORVEXDECK_RUNTIME_BUNDLE", QFile::encodeName(QDir(home.path()).filePath("bundle")));
    // No arm is plugged in: the listing is the termios binding's, with no port.
    LibSerialDeviceService::bindInstance(termiosSerialPortApiListing({}));

    Journey app;
    ASSERT_TRUE(app.root);
    ASSERT_TRUE(app.startOffline());
    ASSERT_TRUE(app.tap(QStringLiteral("my-devices-add-card")));
    ASSERT_TRUE(app.tap(QStringLiteral("product-series-lerobot-vla")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-product-selection")) != nullptr; }, 15000));
    ASSERT_NE(app.shown(QStringLiteral("lerobot-product-tiramel")), nullptr);
    app.shoot(QStringLiteral("journey-lerobot-chooser"));

    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-product-soarm101")));
    QQuickItem *screen = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (screen = app.shown(QStringLiteral("lerobot-experience-screen"))) != nullptr; },
                          15000));
    auto *state = screen->property("experienceState").value<LeRobotExperienceState *>();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-configuration-dashboard")) != nullptr; },
                          120000))
        << state->content().toStdString() << " " << state->runtimeGate()->message().value_or("").toStdString();
    EXPECT_EQ(state->runtimeGate()->report()->paths.root(), runtime.root());
    app.shoot(QStringLiteral("journey-lerobot-dashboard"));

    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-step-product")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-pairing-step")) != nullptr; }, 15000));
    for (int i = 0; i < 6; ++i) {
        const QString row = QStringLiteral("lerobot-hardware-check-%1").arg(i);
        reveal(app, row);
        ASSERT_TRUE(app.tap(row));
        ASSERT_TRUE(spinUntil([&] { return app.shown(row) && app.shown(row)->property("isTicked").toBool(); }, 5000))
            << row.toStdString() << " is ticked";
    }
    reveal(app, QStringLiteral("lerobot-pairing-confirm"));
    QQuickItem *confirm = app.shown(QStringLiteral("lerobot-pairing-confirm"));
    QQuickItem *step = app.shown(QStringLiteral("lerobot-pairing-step"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-pairing-confirm")))
        << "confirm " << (confirm ? (confirm->isEnabled() ? "enabled" : "disabled") : "not shown") << "; ticked "
        << (step ? step->property("ticked").toList().size() : -1);
    ASSERT_TRUE(spinUntil([&] { return state->pairingConfirmed(); }, 15000));
    EXPECT_EQ(state->statusMessage(), "设备配对已确认。");
    app.shoot(QStringLiteral("journey-lerobot-pairing"));

    // The sidebar's back flies back to the chooser, whose back returns to the series.
    ASSERT_TRUE(app.tap(QStringLiteral("workbench-back-button")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-experience-screen")) == nullptr; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-selection-back")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("product-series-lerobot-vla")) != nullptr; }, 15000));
    LibSerialDeviceService::bindInstance(libSerialPortApi());
}

} // namespace
