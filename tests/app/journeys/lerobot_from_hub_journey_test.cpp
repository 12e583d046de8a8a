#include "lerobot_journey_rig.h"

#include "lerobot/guidance/lerobot_permission_actions.h"
#include "ui/feedback/orvex_toasts.h"

#include <QClipboard>

// From the real root, offline: "连接新设备", the LeRobot series, the chooser, SO-ARM101,
// the start-up gate and, with a ready runtime (ORVEXDECK_LEROBOT_RUNTIME), the
// configuration dashboard, the pairing step and its "下一步：绑定串口": the ports step
// with two arm boards on pseudo-terminals, the leader identified by the runtime's port
// finder, the follower's port refused (the serial recovery card: the command copied to
// the X clipboard, a terminal opened, the rescan) and then identified; then the
// sidebar back to the chooser and the chooser's back to the series page.
namespace {

using namespace root_journey;

TEST(LeRobotFromHubJourney, OfflineToTheDashboardAndPairingAndBackToTheSeriesPage)
{
    // A new user: no profile saved by an earlier run (the application-support folder
    // follows HOME), and the workspace under a temporary ORVEXDECK_HOME.
    LeRobotJourneyRig rig;
    ASSERT_TRUE(rig.ok());
    // No arm is plugged in at first.
    rig.plugIn(false, false);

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
    EXPECT_EQ(state->runtimeGate()->report()->paths.root(), rig.runtime().root());
    app.shoot(QStringLiteral("journey-lerobot-dashboard"));

    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-step-product")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-pairing-step")) != nullptr; }, 15000));
    for (int i = 0; i < 6; ++i) {
        const QString row = QStringLiteral("lerobot-hardware-check-%1").arg(i);
        ASSERT_TRUE(app.reveal(row));
        ASSERT_TRUE(app.tap(row));
        ASSERT_TRUE(spinUntil([&] { return app.shown(row) && app.shown(row)->property("isTicked").toBool(); }, 5000))
            << row.toStdString() << " is ticked";
    }
    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-pairing-confirm")));
    QQuickItem *confirm = app.shown(QStringLiteral("lerobot-pairing-confirm"));
    QQuickItem *step = app.shown(QStringLiteral("lerobot-pairing-step"));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-pairing-confirm")))
        << "confirm " << (confirm ? (confirm->isEnabled() ? "enabled" : "disabled") : "not shown") << "; ticked "
        << (step ? step->property("ticked").toList().size() : -1);
    ASSERT_TRUE(spinUntil([&] { return state->pairingConfirmed(); }, 15000));
    EXPECT_EQ(state->statusMessage(), "设备配对已确认。");
    app.shoot(QStringLiteral("journey-lerobot-pairing"));

    // "下一步：绑定串口" opens the ports step; nothing is plugged in yet.
    ASSERT_TRUE(app.reveal(QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-detail-continue")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-ports-step")) != nullptr; }, 15000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-no-ports")) != nullptr; }, 15000));

    rig.plugIn(true, true);
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-ports-refresh")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-ports-selected")) != nullptr; }, 15000));
    identifyArm(app, state, rig, true, nlohmann::ordered_json::object());
    if (HasFatalFailure())
        return;

    // The follower's port may not be opened: the serial recovery card of this host.
    rig.runtime().setScenario(
        {{"failures", {{"lerobot-find-port", "PermissionError: [Errno 13] Permission denied: '/dev/ttyACM1'"}}}});
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-identify-follower")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-serial-recovery-card")) != nullptr; }, 30000))
        << state->statusMessage().toStdString();
    const QString command =
        serialPermissionGuidance(currentLeRobotHostPlatform()).terminalCommand.value_or(QString());
    ASSERT_FALSE(command.isEmpty());
    const auto toasted = [&](const QString &message) {
        return spinUntil([&] {
            QQuickItem *toast = OrvexToasts::instance()->current();
            return toast && toast->property("message").toString() == message;
        }, 15000);
    };
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-recovery-copy")));
    EXPECT_TRUE(toasted(QStringLiteral("命令已复制，请在系统终端中运行。")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command);

    // The terminal: a stand-in that records how it was asked to run the command.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = QDir(bin.path()).filePath("argv");
    QFile terminal(QDir(bin.path()).filePath("x-terminal-emulator"));
    ASSERT_TRUE(terminal.open(QIODevice::WriteOnly));
    terminal.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + QFile::encodeName(record) +
                   ".tmp'\n/bin/mv '" + QFile::encodeName(record) + ".tmp' '" + QFile::encodeName(record) + "'\n");
    terminal.close();
    terminal.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment environment;
    environment.set("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-recovery-terminal")));
    EXPECT_TRUE(toasted(QStringLiteral("已打开终端。请确认命令并按提示输入系统密码。")));
    ASSERT_TRUE(pollUntil([&] { return QFile::exists(record); }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QList<QByteArray> arguments = recorded.readAll().split('\0');
    arguments.removeLast();
    EXPECT_EQ(arguments, (QList<QByteArray>{"-e", "bash", "-lc", leRobotPermissionTerminalScript(command).toUtf8()}));
    app.shoot(QStringLiteral("journey-lerobot-permission-card"));

    // The rescan finds both boards and the card goes; then the follower is identified.
    ASSERT_TRUE(tapShown(app, QStringLiteral("lerobot-recovery-retry")));
    ASSERT_TRUE(spinUntil([&] { return state->logLines().contains(QStringLiteral("已重新扫描到 2 个串口。")); }, 15000));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-serial-recovery-card")) == nullptr; }, 15000));
    rig.runtime().setScenario(nlohmann::ordered_json::object());
    identifyArm(app, state, rig, false, nlohmann::ordered_json::object());
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(spinUntil([&] { return state->selectedPortsAvailable(); }, 15000));
    EXPECT_EQ(state->profile().leaderPort(), rig.leaderPort());
    EXPECT_EQ(state->profile().followerPort(), rig.followerPort());
    app.shoot(QStringLiteral("journey-lerobot-ports"));

    // The sidebar's back flies back to the chooser, whose back returns to the series.
    ASSERT_TRUE(app.tap(QStringLiteral("workbench-back-button")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("lerobot-experience-screen")) == nullptr; }, 15000));
    ASSERT_TRUE(app.tap(QStringLiteral("lerobot-selection-back")));
    ASSERT_TRUE(spinUntil([&] { return app.shown(QStringLiteral("product-series-lerobot-vla")) != nullptr; }, 15000));
}

} // namespace
