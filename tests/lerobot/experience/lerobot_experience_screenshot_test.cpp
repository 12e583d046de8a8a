#include "lerobot/experience/lerobot_configuration_overview.h"
#include "lerobot/experience/lerobot_runtime_gate_view.h"

#include "support/coro_test_support.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

// The LeRobot views in a real window (under Xvfb), light and dark: the chooser, the
// three gates with the runtime gate's four faces, the dashboard fresh, partial and
// complete, the pairing step and the connection guide.
namespace {

struct Shot {
    QString name;
    QString qml;                 // the view, in a scene that fills the window
    QVariantMap properties;      // set on the view once it is complete
};

// The view fills the window unless it places itself.
QString scene(QString view)
{
    const QString placement = view.contains(QLatin1String("anchors.fill")) ? QStringLiteral("{ id: shown; ")
                                                                           : QStringLiteral("{ id: shown; anchors.fill: parent; ");
    view.replace(view.indexOf(u'{'), 1, placement);
    return QStringLiteral("import QtQuick\nimport OrvexDeck\nRectangle {\n    color: OrvexTheme.palette.canvas\n"
                          "    property alias view: shown\n    %1\n}\n")
        .arg(view);
}

LeRobotCameraConfig frontCamera()
{
    return LeRobotCameraConfig();
}

QVariantMap gate(const LeRobotRuntimeGateInputs &inputs)
{
    return {{QStringLiteral("view"), leRobotRuntimeGateViewMap(leRobotRuntimeGateView(inputs))}};
}

QVariantMap dashboard(const LeRobotProfile &profile, bool portsAvailable)
{
    return {{QStringLiteral("overview"),
             leRobotConfigurationOverviewMap(leRobotConfigurationOverview(profile, portsAvailable, false))}};
}

QList<Shot> shots()
{
    RuntimePackage remote;
    remote.url = QStringLiteral("https://runtimes.invalid/lerobot-runtime.zip");
    remote.size = 1288490189;
    remote.installedSize = 3865470566;
    const LeRobotProfile partial = LeRobotProfile().copyWith({.followerPort = QStringLiteral("/dev/ttyACM1"),
                                                              .leaderPort = QStringLiteral("/dev/ttyACM0"),
                                                              .devicePairingConfirmed = true,
                                                              .followerMotorsConfigured = true});
    const LeRobotProfile complete = partial.copyWith({.cameras = QList<LeRobotCameraConfig>{frontCamera()},
                                                      .camerasConfigured = true,
                                                      .leaderMotorsConfigured = true,
                                                      .followerCalibrated = true,
                                                      .leaderCalibrated = true,
                                                      .teleopVerified = true});
    return {
        {"chooser", "LeRobotProductSelectionPanel { host: ({ heroProduct: null, heroKey: null }) }", {}},
        {"startup-gate", "LeRobotStartupGate { profileLoaded: true }", {}},
        {"recovery-gate", "LeRobotProfileLoadRecoveryGate {}",
         {{"message", "OrvexDeck 无法读取本机 SO-ARM101 流程配置。数据集、模型和校准文件没有被修改。"}}},
        {"runtime-gate-offer", "LeRobotRuntimeDownloadGate {}", gate({.package = remote})},
        {"runtime-gate-downloading", "LeRobotRuntimeDownloadGate {}",
         gate({.progress = RuntimeInstallProgress{RuntimeInstallStage::downloading, 515396076, 1288490189, {}},
               .package = remote,
               .pauseOffered = true})},
        {"runtime-gate-paused", "LeRobotRuntimeDownloadGate {}",
         gate({.progress = RuntimeInstallProgress{RuntimeInstallStage::paused, 515396076, 1288490189, {}},
               .package = remote})},
        {"runtime-gate-problem", "LeRobotRuntimeDownloadGate {}",
         gate({.message = QStringLiteral("无法连接到运行环境服务，请检查网络后重试。"), .repairOffered = true})},
        {"dashboard-fresh", "LeRobotConfigurationDashboard {}", dashboard(LeRobotProfile(), false)},
        {"dashboard-partial", "LeRobotConfigurationDashboard {}", dashboard(partial, true)},
        {"dashboard-complete", "LeRobotConfigurationDashboard {}", dashboard(complete, true)},
        {"pairing", "LeRobotProductPairingStep {}", {}},
        // The whole dialog card, so its title row with the close icon shows.
        {"guide", "LeRobotConnectionGuideDialog {}", {}},
    };
}

TEST(LeRobotExperienceScreenshots, EveryViewInLightAndDark)
{
    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString suffix = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(suffix.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        for (const Shot &shot : shots()) {
            SCOPED_TRACE(shot.name.toStdString());
            QQuickWindow window;
            window.resize(1200, 780);
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            component.setData(scene(shot.qml).toUtf8(), QUrl(QStringLiteral("qrc:/tests/LeRobotShot.qml")));
            std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.beginCreate(engine.rootContext())));
            ASSERT_TRUE(root) << component.errorString().toStdString();
            auto *view = root->property("view").value<QQuickItem *>();
            ASSERT_NE(view, nullptr);
            component.completeCreate();
            // After completion, so the views' own defaults do not replace them.
            for (auto it = shot.properties.begin(); it != shot.properties.end(); ++it)
                view->setProperty(it.key().toUtf8().constData(), it.value());
            root->setParentItem(window.contentItem());
            root->setSize(window.size());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(500);
            QImage image = window.grabWindow();
            // A window's first grab can come before its first frame.
            for (int tries = 0; tries < 5 && distinctColours(image) <= 8; ++tries) {
                QTest::qWait(300);
                image = window.grabWindow();
            }
            EXPECT_GT(distinctColours(image), 8) << "a blank rendering";
            ASSERT_TRUE(image.save(screenshotPath("lerobot-" + shot.name + "-" + suffix)));
        }
    }
}

} // namespace
