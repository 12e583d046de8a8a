/*
 * Sends actions from two panels while the robot's RPC server is stopped but its sshd and camera
 * still run, and checks that the failure sentence appears in the panel the action came from. Each
 * theme gets its own window on the shared rig: it plays the last action of the scrolled list, then
 * presses a quick action on the remote panel, with a shot after each. The theme and the product
 * families are shared by the whole process, so the end of the test sets both again.
 */
#include "dovrel_robot_rig.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "dovrel/dovrel_catalog.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

// The humanoid's 动作 and 遥控 in a real 1280 x 800 window, light and dark, with the
// robot's JSON-RPC service down: the failure of the last action of 动作's scrolled list
// above the list, and that of a quick action under 遥控's buttons.
namespace {

void tapWhileDown(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Returns the first match that is really on show, or null. Opacity is checked apart from
// visibility, since an item that is fading in or out still counts as visible.
QQuickItem *shownWhileDown(QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : itemsNamed(root, name))
        if (item->isVisible() && item->opacity() > 0.99)
            return item;
    return nullptr;
}

TEST(DovrelServiceDownScreenshots, FailedActionsWhereTheyWereSentInLightAndDark)
{
    ENTER_PRIVATE_NETWORK();
    DovrelRobotRig rig;
    const QString started = rig.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    // Stopped only after start(), which fails unless the server can listen.
    rig.rpc.stop();
    const QString unreachable = QStringLiteral("无法连接到机器人，请检查网络与机器人服务后重试。");

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));

        RobotWorkbenchWindow robot(rig.sshd, rig.login->device);
        const auto shoot = [&](const QString &name) {
            saveWindowShot(robot.window, QStringLiteral("dovrel-service-down-") + name + u'-' + theme);
        };
        const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("DOVREL_H1"), QStringLiteral("DV-0001")));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

        // 动作 scrolled to its end; the last row's play button.
        ASSERT_TRUE(robot.openPanel(QStringLiteral("动作")));
        QQuickItem *panel = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (panel = shownWhileDown(robot.scene(), QStringLiteral("dovrel-action-panel"))); }));
        QQuickItem *list = nullptr;
        // Climbs from the last group to the nearest ancestor that scrolls; the !list condition
        // ends the search there. The class is matched by name through the meta-object.
        for (QQuickItem *item : itemsNamed(panel, QStringLiteral("dovrel-action-group-3")))
            for (QQuickItem *above = item; above && !list; above = above->parentItem())
                if (above->inherits("QQuickFlickable"))
                    list = above;
        ASSERT_TRUE(list);
        // The largest scroll offset: content 2000 high in a view of 600 would give 1400, which
        // brings the last row to the bottom edge.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        QTest::qWait(200);
        // The last row of 格斗, the list's last.
        const QString last =
            dovrelActionRows(DovrelActionCategory::combat).last().toMap().value(QStringLiteral("name")).toString();
        QQuickItem *play = shownWhileDown(panel, QStringLiteral("dovrel-action-play-") + last);
        ASSERT_TRUE(play);
        tapWhileDown(robot.window, play);
        QQuickItem *line = nullptr;
        // The search starts at the action panel, so an error line shown elsewhere can't satisfy
        // it.
        ASSERT_TRUE(spinUntil([&] {
            line = shownWhileDown(panel, QStringLiteral("dovrel-error-text"));
            return line && line->property("text").toString() == unreachable;
        }, 20000));
        shoot(QStringLiteral("action"));

        // 遥控's quick action 踏步.
        ASSERT_TRUE(robot.openPanel(QStringLiteral("遥控")));
        QQuickItem *stepping = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (stepping = shownWhileDown(robot.scene(), QStringLiteral("dovrel-remote-quick-stepping"))); }));
        QTest::qWait(300);
        tapWhileDown(robot.window, stepping);
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *remoteLine = shownWhileDown(robot.scene(), QStringLiteral("dovrel-remote-error"));
            return remoteLine && remoteLine->property("text").toString() == unreachable;
        }, 20000));
        shoot(QStringLiteral("remote"));
    }
    // Later tests in the same process would otherwise inherit the dark theme and the rig's only
    // product family.
    QCoro::waitFor(OrvexThemeController::instance()->set(OrvexThemeController::Mode::System));
    setProductFamilyExperiences({});
}

} // namespace
