/*
 * Walks the workbench through the humanoid's panels as a user would, once per theme, saving a
 * screenshot at each stop and checking item properties and the requests the robot received. Items
 * are found by object name, and since reads and RPC calls finish later, each step polls with
 * spinUntil before it goes on. Both themes share one rig, so a pass changes the robot's files,
 * addresses, service and password, and the next pass sets them up again before it opens its
 * window. The order within a pass matters, because later steps rely on the state earlier ones
 * leave. A second test checks the media layout's geometry with no robot or window.
 */
#include "dovrel_robot_rig.h"

#include "support/quick_item_search.h"
#include "support/screenshot_support.h"

#include "dovrel/dovrel_camera_status.h"
#include "ui/modal/orvex_modal_host.h"
#include "ui/theme/orvex_theme.h"
#include "ui/theme/orvex_theme_controller.h"

#include <QJsonArray>
#include <QJsonDocument>

// The humanoid's panels in a real window, light and dark, over a private sshd dressed as
// the robot on 127.0.0.2:22 and the scripted RPC server on 9030 in a private network:
// the overview (values, buttons by Wi-Fi mode, the STA dialog's checks, a service switch,
// a failed first read), the action panel (stop, repeated rows, the error line), the three
// information panels with their terminal button, AI 视觉 with a function running beside
// the live camera (ffmpeg on 8080) and 设置 with both servo grids.
namespace {

// Clicks the item's centre through the window, so whatever lies on top there takes the click. The
// item must already be laid out and inside the visible area.
void clickItem(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The controls count as enabled when their QML callback property holds a function. A null item
// gives false as well, so assert that the item exists before expecting false.
bool tappable(QQuickItem *item, const char *callback = "onPressed")
{
    return item && item->property(callback).value<QJSValue>().isCallable();
}

QJsonArray paramsOf(const QString &body)
{
    return QJsonDocument::fromJson(body.toLatin1()).object().value(QStringLiteral("params")).toArray();
}

TEST(DovrelScreenshots, OverviewActionsAndInformationInLightAndDark)
{
    // Has to come before the rig, which adds interfaces and listens on fixed ports that belong to
    // the private network.
    ENTER_PRIVATE_NETWORK();
    DovrelRobotRig rig;
    const QString started = rig.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    SshdFixture &sshd = rig.sshd;
    FakeDovrelRpc &rpc = rig.rpc;

    for (const auto mode : {OrvexThemeController::Mode::Light, OrvexThemeController::Mode::Dark}) {
        const QString theme = OrvexThemeController::modeName(mode);
        SCOPED_TRACE(theme.toStdString());
        QCoro::waitFor(OrvexThemeController::instance()->set(mode));
        // Waits until the theme's transition is over, or the shots would catch colours between the
        // two themes.
        ASSERT_TRUE(spinUntil([] { return !OrvexTheme::instance()->transitioning(); }));
        // Puts back what the end of a pass changes: Wi-Fi mode, wlan0's address, the type file and
        // the stopped service. Without this the dark pass would start from the client-mode robot
        // the light pass leaves behind.
        ASSERT_TRUE(dovrel_robot::setWifiType(sshd, QStringLiteral("AP")));
        ASSERT_TRUE(dovrel_robot::runIp({"addr", "flush", "dev", "wlan0"}));
        ASSERT_TRUE(dovrel_robot::runIp({"addr", "add", "192.168.149.1/24", "dev", "wlan0"}));
        const QString typeFile = sshd.home() + QStringLiteral("/Dovrel/.typerc");
        ASSERT_TRUE(dovrel_robot::writeFile(typeFile, dovrel_robot::kTypeFile));
        ASSERT_TRUE(sshd.addStubUnit(QStringLiteral("dovrel.service"), true));

        RobotWorkbenchWindow robot(sshd, rig.login->device);
        // The pause lets animations settle before the grab. More than eight distinct colours shows
        // that something was drawn, as a blank window has only one.
        const auto shoot = [&](const QString &name) {
            QTest::qWait(400);
            const QImage image = robot.window.grabWindow();
            EXPECT_GT(distinctColours(image), 8) << name.toStdString();
            image.save(screenshotPath(QStringLiteral("dovrel-") + name + u'-' + theme));
        };
        // Polls for up to 20 seconds, since panels fill in after the SSH reads. When the time runs
        // out it returns what the last look found: null, or an item that is still hidden.
        const auto shownItem = [&](const char *name) {
            QQuickItem *item = nullptr;
            spinUntil([&] {
                return (item = findItem(robot.window.contentItem(), QString::fromLatin1(name))) && item->isVisible();
            }, 20000);
            return item;
        };
        const QString failure = robot.show(robotWorkbenchScene(QStringLiteral("DOVREL_H1"), QStringLiteral("DV-0001")));
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        // Dialogs open over the workbench, in the scene the engine made.
        OrvexModalHost::instance()->setOverlay(robot.scene());

        // Values and the network buttons in AP mode.
        QQuickItem *grid = shownItem("dovrel-feature-grid");
        ASSERT_TRUE(grid);
        const QVariantList features = grid->property("features").toList();
        ASSERT_EQ(features.size(), 4);
        EXPECT_EQ(features.at(1).toMap().value("value").toString(), QStringLiteral("v2.3.1 (2026-05-04)"));
        EXPECT_EQ(features.at(3).toMap().value("value").toString(), QStringLiteral("—")) << "no MIC_TYPE on this robot";
        QQuickItem *apButton = findItem(robot.scene(), "dovrel-switch-ap");
        QQuickItem *staButton = findItem(robot.scene(), "dovrel-switch-sta");
        ASSERT_TRUE(apButton && staButton);
        // Two separate signs: primary marks the mode the robot is in, and a callable onPressed
        // marks a button that can be used. In AP mode only the STA button can be pressed.
        EXPECT_TRUE(apButton->property("primary").toBool());
        EXPECT_FALSE(tappable(apButton)) << "already in AP mode";
        EXPECT_FALSE(staButton->property("primary").toBool());
        EXPECT_TRUE(tappable(staButton));
        shoot(QStringLiteral("overview-info"));

        // The STA dialog: a seven-character password or a blank name keeps "切换" disabled.
        clickItem(robot.window, staButton);
        QQuickItem *confirm = shownItem("dovrel-sta-confirm");
        ASSERT_TRUE(confirm);
        // Keys are added to what the field already holds; nothing is cleared first. Characters go
        // through toLatin1, so pass plain ASCII text. A failed assertion leaves only this lambda,
        // not the test.
        const auto typeInto = [&](const char *input, const QString &text) {
            QQuickItem *field = findItem(robot.window.contentItem(), QString::fromLatin1(input));
            ASSERT_TRUE(field);
            field->forceActiveFocus();
            for (const QChar c : text)
                QTest::keyClick(&robot.window, c.toLatin1());
        };
        typeInto("dovrel-sta-ssid", QStringLiteral("   "));
        // Eight characters are enough for the password, so the blank name alone keeps the button
        // disabled here.
        typeInto("dovrel-sta-password", QStringLiteral("12345678"));
        EXPECT_FALSE(tappable(confirm)) << "a name of spaces only";
        // The three spaces stay in front, so the field now holds "   Home", which is no longer
        // blank.
        typeInto("dovrel-sta-ssid", QStringLiteral("Home"));
        EXPECT_TRUE(tappable(confirm));
        findItem(robot.window.contentItem(), "dovrel-sta-password")->forceActiveFocus();
        // Takes the password from 12345678 to 1234567, one short of the minimum, while the name
        // stays valid.
        QTest::keyClick(&robot.window, Qt::Key_Backspace);
        shoot(QStringLiteral("overview-sta-dialog"));
        EXPECT_FALSE(tappable(confirm)) << "seven characters of password";
        clickItem(robot.window, findItem(robot.window.contentItem(), "dovrel-sta-cancel"));
        // The dialog lies over the workbench, so it must be gone before the next clicks can reach
        // the panels.
        ASSERT_TRUE(spinUntil([&] { return !findItem(robot.window.contentItem(), "dovrel-sta-dialog"); }, 5000));

        // 玩法服务 off: the stop reaches the stub, then its line shows.
        QQuickItem *toggle = findItem(robot.scene(), "dovrel-service-toggle-dovrel.service");
        ASSERT_TRUE(tappable(toggle, "onChanged"));
        // Calls the toggle's handler with the new value directly, in place of a click on the
        // switch.
        toggle->property("onChanged").value<QJSValue>().call({false});
        QQuickItem *line = shownItem("dovrel-overview-line");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->property("text").toString(), QStringLiteral("dovrel.service 已停止"));
        EXPECT_FALSE(sshd.stubUnitActive(QStringLiteral("dovrel.service")));
        // The status text is polled separately, as it may change later than the line that reports
        // the stop.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *status = findItem(robot.scene(), "dovrel-service-status-dovrel.service");
            return status && status->property("text").toString() == QStringLiteral("已停止");
        }, 20000));

        // 动作: "停止" always sends the stop; a row tapped twice runs twice, once each.
        ASSERT_TRUE(robot.openPanel(QStringLiteral("动作")));
        QQuickItem *stop = shownItem("dovrel-action-stop");
        ASSERT_TRUE(stop);
        // The count is taken before the tap and compared with one more, so stops sent earlier
        // don't disturb the check.
        const int stopsBefore = int(rpc.requests(QStringLiteral("StopActionGroup")).size());
        clickItem(robot.window, stop);
        ASSERT_TRUE(spinUntil([&] { return rpc.requests(QStringLiteral("StopActionGroup")).size() == stopsBefore + 1; }));
        QQuickItem *bow = shownItem("dovrel-action-bow");
        ASSERT_TRUE(bow);
        const int runsBefore = int(rpc.requests(QStringLiteral("RunAction")).size());
        // The test runs no event loop between these two calls, so the second tap comes without
        // waiting for the first one's result. Both must still reach the robot.
        bow->property("onTap").value<QJSValue>().call();
        bow->property("onTap").value<QJSValue>().call();
        ASSERT_TRUE(spinUntil([&] { return rpc.requests(QStringLiteral("RunAction")).size() == runsBefore + 2; }));
        // mid(runsBefore) skips the runs recorded before the taps, leaving the two new ones, each
        // for "bow" with a count of 1.
        for (const QString &body : rpc.bodies(QStringLiteral("RunAction")).mid(runsBefore))
            EXPECT_EQ(paramsOf(body), (QJsonArray{QStringLiteral("bow"), 1}));
        QQuickItem *error = findItem(robot.scene(), "dovrel-error-text");
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->isVisible()) << "no error: the panel ends with the last group";
        shoot(QStringLiteral("action"));
        // Scripted for one run only. The line shows the refusal prefix followed directly by the
        // robot's detail, 舵机过热.
        ASSERT_TRUE(rpc.once(QStringLiteral("RunAction"), QStringLiteral(R"(result [false,"舵机过热"])")));
        bow->property("onTap").value<QJSValue>().call();
        ASSERT_TRUE(spinUntil([&] { return error->isVisible(); }));
        EXPECT_EQ(error->property("text").toString(), QStringLiteral("机器人操作失败。舵机过热"));
        shoot(QStringLiteral("action-error"));

        // The information panels: heading, text, and the button over to 远程连接.
        const struct {
            const char *heading;
            const char *shot;
        } infos[] = {{"AI 语音", "info-voice"}, {"大模型", "info-llm"}, {"训练", "info-training"}};
        for (const auto &info : infos) {
            ASSERT_TRUE(robot.openPanel(QString::fromUtf8(info.heading)));
            QQuickItem *panel = nullptr;
            // The information panels share one object name, so the right one is picked by its
            // title and by being visible.
            ASSERT_TRUE(spinUntil([&] {
                for (QQuickItem *candidate : itemsNamed(robot.scene(), QStringLiteral("dovrel-info-panel")))
                    if (candidate->isVisible() && candidate->property("title").toString() == QString::fromUtf8(info.heading))
                        panel = candidate;
                return panel != nullptr;
            }, 20000)) << info.heading;
            shoot(QString::fromLatin1(info.shot));
            QQuickItem *open = findItem(panel, "dovrel-info-open-terminal");
            ASSERT_TRUE(tappable(open));
            clickItem(robot.window, open);
            // Panel index 1 is 远程连接. The next round's openPanel leaves it again.
            ASSERT_TRUE(spinUntil([&] { return robot.state()->selected() == 1; }, 5000)) << "远程连接 is selected";
        }

        // AI 视觉 with the camera live and colour tracking running: its row selected, its
        // button "停止".
        ASSERT_TRUE(robot.openPanel(QStringLiteral("AI 视觉")));
        QQuickItem *track = shownItem("dovrel-function-toggle-colorTrack");
        ASSERT_TRUE(track);
        const int loadsBefore = int(rpc.requests(QStringLiteral("LoadFunc")).size());
        clickItem(robot.window, track);
        // One new LoadFunc, the row selected and the button available again together mean that the
        // start is over. The same button is clicked later to stop the function, so it has to be
        // usable by then.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *row = findItem(robot.scene(), "dovrel-function-colorTrack");
            return rpc.requests(QStringLiteral("LoadFunc")).size() == loadsBefore + 1 && row
                   && row->property("selected").toBool() && track->property("available").toBool();
        }));
        // More than three decoded frames shows the stream running on, not just a first picture.
        // The camera's log is printed if that never happens.
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *view = findItem(robot.scene(), "dovrel-camera-view");
            return view && view->isVisible()
                   && view->property("cameraState").toInt() == int(DovrelCameraStatus::State::Live)
                   && view->property("stream").value<QQuickItem *>()->property("decodedFrames").toInt() > 3;
        }, 20000)) << rig.camera.log().toStdString();
        shoot(QStringLiteral("vision"));
        clickItem(robot.window, track);
        // Waits for the row to lose its selection, so that the function has stopped before the
        // test moves to 设置.
        ASSERT_TRUE(spinUntil([&] { return !findItem(robot.scene(), "dovrel-function-colorTrack")->property("selected").toBool(); }));

        // 设置 with both grids read: sixteen positions, sixteen deviations.
        QJsonArray pulses;
        QJsonArray deviations;
        // Makes readings that are easy to tell apart. % binds before + and -, so pulses run from
        // 440 to 551 and differ for each servo: servo 0 gives 440, servo 4 gives 500 + 28 - 60 =
        // 468. Deviations repeat as -10, -3, 4.
        for (int servo = 0; servo < 16; ++servo) {
            pulses << 500 + (servo * 37) % 120 - 60;
            deviations << (servo * 7) % 21 - 10;
        }
        // The leading true is the success verdict the client expects; it hands on only the list
        // after it.
        ASSERT_TRUE(rpc.answer(QStringLiteral("GetBusServosPulse"),
                               QStringLiteral("result ") + QJsonDocument(QJsonArray{true, pulses}).toJson(QJsonDocument::Compact)));
        ASSERT_TRUE(rpc.answer(QStringLiteral("GetBusServosDeviation"),
                               QStringLiteral("result ") + QJsonDocument(QJsonArray{true, deviations}).toJson(QJsonDocument::Compact)));
        ASSERT_TRUE(robot.openPanel(QStringLiteral("设置")));
        for (const char *read : {"dovrel-settings-read-pulses", "dovrel-settings-read-deviations"}) {
            QQuickItem *button = shownItem(read);
            // The button is unavailable while a read is under way, so it is awaited before the
            // click and again after it, when the grid has its values.
            ASSERT_TRUE(button && spinUntil([&] { return button->property("available").toBool(); }));
            clickItem(robot.window, button);
            ASSERT_TRUE(spinUntil([&] { return button->property("available").toBool(); }, 20000));
        }
        QQuickItem *pulseGrid = shownItem("dovrel-servo-pulses");
        QQuickItem *deviationGrid = shownItem("dovrel-servo-deviations");
        ASSERT_TRUE(pulseGrid && deviationGrid);
        EXPECT_EQ(itemsNamed(pulseGrid, QStringLiteral("dovrel-servo-cell")).size(), 16);
        EXPECT_EQ(itemsNamed(deviationGrid, QStringLiteral("dovrel-servo-cell")).size(), 16);
        shoot(QStringLiteral("settings"));
        // The servo answers were set with answer, not once, so the peer is reset before the next
        // theme's pass.
        ASSERT_TRUE(rpc.reset());

        // Back on 概览 the robot is read again: now a client on another network.
        ASSERT_TRUE(dovrel_robot::writeFile(typeFile, QStringLiteral("MACHINE_TYPE='DOVREL_H2'\n")));
        ASSERT_TRUE(dovrel_robot::setWifiType(sshd, QStringLiteral("managed")));
        ASSERT_TRUE(dovrel_robot::runIp({"addr", "flush", "dev", "wlan0"}));
        ASSERT_TRUE(dovrel_robot::runIp({"addr", "add", "10.9.0.4/16", "dev", "wlan0"}));
        robot.state()->selectPanel(0);
        ASSERT_TRUE(spinUntil([&] {
            QQuickItem *values = findItem(robot.scene(), "dovrel-feature-grid");
            return values && values->isVisible()
                   && values->property("features").toList().value(0).toMap().value("value").toString()
                          == QStringLiteral("DOVREL_H2");
        }, 20000));
        // These are the button pointers found at the start of the pass, so the check relies on the
        // overview's buttons surviving the change of panels.
        EXPECT_TRUE(tappable(apButton)) << "in STA mode both are enabled";
        EXPECT_FALSE(apButton->property("primary").toBool());
        EXPECT_TRUE(tappable(staButton));
        EXPECT_TRUE(staButton->property("primary").toBool());

        // A first read that fails: the message and 重试, no cards.
        ASSERT_TRUE(changeTestUserPassword(sshd, QStringLiteral("changed-on-the-robot")));
        // The modal host points into this window's scene, so it has to let go before the window
        // closes.
        OrvexModalHost::instance()->setOverlay(nullptr);
        robot.close();
        // A new window is needed: the failure view belongs to a first read, and the old window
        // already has values to show. The device still logs in with the password from before the
        // change.
        RobotWorkbenchWindow refused(sshd, rig.login->device);
        ASSERT_TRUE(refused.show(robotWorkbenchScene(QStringLiteral("DOVREL_H1"), QStringLiteral("DV-0001"))).isEmpty());
        QQuickItem *message = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            message = findItem(refused.scene(), "dovrel-overview-failure");
            return message && message->isVisible();
        }, 30000));
        EXPECT_EQ(message->property("text").toString(), QStringLiteral("无法读取设备信息，请确认设备在线并允许 SSH。"));
        EXPECT_TRUE(findItem(refused.scene(), "dovrel-overview-retry")->isVisible());
        EXPECT_FALSE(findItem(refused.scene(), "dovrel-overview-cards")->isVisible());
        QTest::qWait(400);
        const QImage image = refused.window.grabWindow();
        image.save(screenshotPath(QStringLiteral("dovrel-overview-failed-") + theme));
        // Puts the fixture's own password back, or the next theme's window could not log in.
        ASSERT_TRUE(changeTestUserPassword(sshd, sshd.password()));
    }
}

// Checks the width at which the layout changes, with sideWidth 332 and height 600. At 660 the
// parts sit side by side: the media is 660 - 18 - 332 = 310 wide and the side starts at x 328. At
// 659 they stack at full width: the media is 240 high, the side starts at y 256 and takes the
// remaining 344.
TEST(DovrelScreenshots, MediaSplitSitsSideBySideFrom660)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import OrvexDeck
DovrelMediaSplit {
    height: 600
    sideWidth: 332
    media: Rectangle {}
    side: Rectangle {}
}
)",
                      QUrl(QStringLiteral("qrc:/tests/DovrelMediaSplitScene.qml")));
    // create() leaves ownership with the caller. The engine is declared earlier, so it outlives
    // the item.
    std::unique_ptr<QQuickItem> split(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(split) << component.errorString().toStdString();
    auto *media = split->property("media").value<QQuickItem *>();
    auto *side = split->property("side").value<QQuickItem *>();
    split->setWidth(660);
    // No wait is needed after setWidth, as the sizes are read straight after the bindings have
    // run.
    EXPECT_EQ(media->size(), QSizeF(660 - 18 - 332, 600));
    EXPECT_EQ(side->position(), QPointF(660 - 332, 0));
    EXPECT_EQ(side->size(), QSizeF(332, 600));
    split->setWidth(659);
    EXPECT_EQ(media->size(), QSizeF(659, 240));
    EXPECT_EQ(side->position(), QPointF(0, 240 + 16));
    EXPECT_EQ(side->size(), QSizeF(659, 600 - 240 - 16));
}

} // namespace
