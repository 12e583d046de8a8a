// The phone's remote desktop views in a real window: the viewport over a client talking
// to a hand-played RFB server (its connecting and failed faces, touches injected as
// real touch events reaching the server as pointer messages, the toolbar), and the
// section over a session whose device cannot be reached (its preparing and failed
// faces, the retry).
#include "fixtures/sshd/sshd_fixture.h"
#include "mobile/remote_desktop/scripted_desktop.h"
#include "workbench/remote_desktop/remote_desktop_session.h"

#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>


namespace {

// The height of 352 is 300 for the canvas plus 52 for the toolbar. A 1920 x 1080 screen is
// therefore fitted at the scale 390 / 1920 = 0.203125 with bands of 40.3125 above and below, the
// figures the touch test counts with. Retry and toggle only raise counters, so a tap changes
// nothing else in the scene.
const char *const kViewportScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: scene
    property bool isIOS: false
    property QtObject client: null
    property int retries: 0
    property int toggles: 0
    MobileRfbViewport {
        objectName: "viewport"
        x: 0
        y: 0
        width: 390
        height: 352
        isIOS: scene.isIOS
        client: scene.client
        onRetry: () => scene.retries++
        onToggleKeyboard: () => scene.toggles++
    }
}
)";

// The panel gets just a session and brings up its own status faces from it. The test below relies
// on the panel to start the session.
const char *const kPanelScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: scene
    property bool isIOS: false
    property QtObject session: null
    MobileRemoteDesktopPanel {
        anchors.fill: parent
        isIOS: scene.isIOS
        session: scene.session
    }
}
)";

constexpr auto pointer = &ScriptedDesktop::pointer;

} // namespace

TEST(MobileRemoteDesktop, ViewportShowsConnectingThenTheCanvasThenTheFailureWithRetry)
{
    for (const bool ios : {true, false}) {
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        // The client exists but the handshake has not been played yet, which holds the viewport on
        // its connecting face for as long as the checks need.
        ScriptedDesktop desktop;
        QuickSceneDriver scene(remoteDesktopSceneWait());
        ASSERT_TRUE(scene.loadScene(kViewportScene, QStringLiteral("ViewportScene.qml"),
                                    {{QStringLiteral("isIOS"), ios},
                                     {QStringLiteral("client"), QVariant::fromValue<QObject *>(desktop.client.get())}},
                                    QSize(390, 352)));
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-status-message")));
        EXPECT_EQ(scene.texts(QStringLiteral("mobile-remote-status-message")), QStringList{QStringLiteral("正在连接远程桌面…")});
        EXPECT_NE(scene.shown(QStringLiteral("mobile-remote-status-spinner")), nullptr);

        // The handshake gives the client a screen size but no picture yet, so the canvas appears
        // with the spinner still over it.
        desktop.connectWithNone(1920, 1080);
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-framebuffer")));
        EXPECT_NE(scene.shown(QStringLiteral("mobile-remote-frame-spinner")), nullptr) << "a spinner until the first picture";
        QQuickItem *canvas = scene.shown(QStringLiteral("mobile-remote-canvas"));
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->size(), QSizeF(390, 300)) << "the canvas fills the area above the 52 high toolbar";
        EXPECT_NE(scene.shown(QStringLiteral("mobile-remote-right-click")), nullptr);
        scene.tap(QStringLiteral("mobile-remote-keyboard-toggle"));
        EXPECT_EQ(scene.root()->property("toggles").toInt(), 1);

        // RFB has no message of this type, and its length cannot be known, so the client cannot
        // read on and has to fail.
        desktop.server.send(RfbServerBytes::u8(99)); // not a server message
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-status-retry")));
        // Changing faces may take a moment. The checks below expect exactly one message on screen,
        // the client's own error text.
        scene.settle();
        const QStringList texts = scene.texts(QStringLiteral("mobile-remote-status-message"));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts.first(), desktop.client->errorMessage());
        scene.tap(QStringLiteral("mobile-remote-status-retry"));
        // The scene's handler only counts, so the client stays failed and the tap has no further
        // effect.
        EXPECT_EQ(scene.root()->property("retries").toInt(), 1);
        scene.unload();
    }
}

TEST(MobileRemoteDesktop, RealTouchesOnTheCanvasReachTheServerAsPointerMessages)
{
    ScriptedDesktop desktop;
    desktop.connectWithNone(1920, 1080);
    QuickSceneDriver scene(remoteDesktopSceneWait());
    ASSERT_TRUE(scene.loadScene(kViewportScene, QStringLiteral("ViewportScene.qml"),
                                {{QStringLiteral("client"), QVariant::fromValue<QObject *>(desktop.client.get())}},
                                QSize(390, 352)));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-framebuffer")));
    scene.settle();
    QQuickItem *const framebuffer = scene.shown(QStringLiteral("mobile-remote-framebuffer"));
    // Without this focus, keys typed on an attached keyboard would not go to the remote desktop.
    EXPECT_EQ(scene.window().activeFocusItem(), framebuffer) << "the canvas takes the keys when first shown";
    // Whatever the client has sent so far is read away, so that the exact comparisons below start
    // at the first pointer message.
    desktop.server.receiveAvailable(); // the first update request
    QPointingDevice *touchScreen = QTest::createTouchDevice();
    QWindow *window = &scene.window();

    // A tap at the centre: press and release there, nothing else.
    QTest::touchEvent(window, touchScreen).press(0, QPoint(195, 150));
    QTest::touchEvent(window, touchScreen).release(0, QPoint(195, 150));
    // A pointer message is 6 bytes, so 12 are a press and a release. The point (195, 150) maps to
    // (960, 540), the centre of the screen.
    EXPECT_EQ(desktop.server.receive(12), pointer(1, 960, 540) + pointer(0, 960, 540));
    // On the band above the picture: the top edge.
    QTest::touchEvent(window, touchScreen).press(0, QPoint(195, 10));
    QTest::touchEvent(window, touchScreen).release(0, QPoint(195, 10));
    // View y 10 lies above the picture, which starts at 40.3125, so the remote y is held at 0
    // while x still maps to 960.
    EXPECT_EQ(desktop.server.receive(12), pointer(1, 960, 0) + pointer(0, 960, 0));

    // Two fingers moving up by 10: the second releases, then a wheel-up step per move.
    QTest::touchEvent(window, touchScreen).press(0, QPoint(150, 150));
    // A touch event describes all fingers on the screen, so the first one has to be listed as
    // resting while the second goes down.
    QTest::touchEvent(window, touchScreen).stationary(0).press(1, QPoint(240, 150));
    QTest::touchEvent(window, touchScreen).move(0, QPoint(150, 140)).move(1, QPoint(240, 140));
    QTest::touchEvent(window, touchScreen).release(0, QPoint(150, 140)).release(1, QPoint(240, 140));
    // This is 99.6875 / 0.203125 = 490.8, so 491. The expected values repeat the mapping's
    // arithmetic: the offset of the band, then the scale, then rounding.
    const int y140 = qRound((140 - 40.3125) / 0.203125);
    // Six messages: the first finger's press, the release at the second finger's place, and a
    // press and release of the wheel for each finger's move. Lifting the fingers adds nothing, or
    // the drag's first read below would be out of step.
    EXPECT_EQ(desktop.server.receive(6 * 6), pointer(1, qRound(150 / 0.203125), 540) + pointer(0, qRound(240 / 0.203125), 540)
                                                 + pointer(8, qRound(150 / 0.203125), y140) + pointer(0, qRound(150 / 0.203125), y140)
                                                 + pointer(8, qRound(240 / 0.203125), y140) + pointer(0, qRound(240 / 0.203125), y140));

    // A drag of 200 moves: every one sent, in order. (Qt Quick hands on the touch moves
    // of one frame together, so each move is given its frame before the next.)
    QTest::touchEvent(window, touchScreen).press(0, QPoint(0, 50));
    QByteArray expected = pointer(1, 0, qRound((50 - 40.3125) / 0.203125));
    QByteArray received = desktop.server.receive(6);
    // The y position alternates between 50 and 51, which map to 48 and 53, so each message differs
    // from its neighbours in both coordinates.
    for (int i = 1; i <= 200; ++i) {
        QTest::touchEvent(window, touchScreen).move(0, QPoint(i, 50 + i % 2));
        expected += pointer(1, qRound(i / 0.203125), qRound((50 + i % 2 - 40.3125) / 0.203125));
        // Waiting for the 6 bytes before the next move is what gives each move its own frame.
        // Reading everything after the loop would let moves of one frame be merged.
        received += desktop.server.receive(6);
    }
    QTest::touchEvent(window, touchScreen).release(0, QPoint(200, 50));
    // The last move, i = 200, was also at y 50, so the release is at the place where the drag
    // ended, remote (985, 48).
    expected += pointer(0, qRound(200 / 0.203125), qRound((50 - 40.3125) / 0.203125));
    received += desktop.server.receive(6);
    EXPECT_EQ(received.toHex(), expected.toHex());

    // "右键" clicks the right button where the last touch was.
    scene.tap(QStringLiteral("mobile-remote-right-click"));
    // Tapping the toolbar button must not count as a touch on the canvas: the click lands at (985,
    // 48), where the drag was lifted, and not under the button. Mask 4 is the right button.
    const QByteArray rightClick = pointer(4, qRound(200 / 0.203125), qRound((50 - 40.3125) / 0.203125))
                                  + pointer(0, qRound(200 / 0.203125), qRound((50 - 40.3125) / 0.203125));
    EXPECT_EQ(desktop.server.receive(12), rightClick);
    desktop.server.settle(200);
    // Only the length is checked: anything that still arrived must come in multiples of 6 bytes,
    // and none at all passes too.
    EXPECT_EQ(desktop.server.receiveAvailable().size() % 6, 0);
    scene.unload();
    EXPECT_NE(scene.window().activeFocusItem(), framebuffer) << "the window lets go of the deleted canvas";
}

TEST(MobileRemoteDesktop, SectionShowsPreparingThenTheFailureAndRetriesTheSession)
{
    for (const bool ios : {true, false}) {
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        // A device whose SSH port answers nothing.
        WorkbenchDeviceLogin login{QStringLiteral("127.0.0.1"), QStringLiteral("pi"), QStringLiteral("secret")};
        // Nothing listens on a free loopback port, so the attempt fails on this machine without
        // needing a network.
        login.port = SshdFixture::freeLoopbackPort();
        RemoteDesktopSession session(login);
        QStringList messages;
        // The connecting message may be replaced before the test gets to look at the screen, so
        // each change is recorded. The connection is made before the scene loads, because loading
        // is what starts the session.
        QObject::connect(&session, &RemoteDesktopSession::changed, [&] { messages << session.message(); });
        QuickSceneDriver scene(remoteDesktopSceneWait());
        ASSERT_TRUE(scene.loadScene(kPanelScene, QStringLiteral("PanelScene.qml"),
                                    {{QStringLiteral("isIOS"), ios},
                                     {QStringLiteral("session"), QVariant::fromValue<QObject *>(&session)}},
                                    QSize(390, 600)));
        EXPECT_TRUE(messages.contains(QStringLiteral("正在连接设备…"))) << "the first showing starts the session";
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-status-retry")));
        scene.settle();
        // The session's state and the text on screen are compared separately, so the face must
        // show the session's own message and that message may not be empty.
        EXPECT_EQ(session.state(), RemoteDesktopSessionState::Failed);
        EXPECT_EQ(scene.texts(QStringLiteral("mobile-remote-status-message")), QStringList{session.message()});
        EXPECT_FALSE(session.message().isEmpty());

        // The first attempt left the same message in the list, so without clearing it the check
        // after the tap would pass even if retry did nothing.
        messages.clear();
        scene.tap(QStringLiteral("mobile-remote-status-retry"));
        EXPECT_TRUE(messages.contains(QStringLiteral("正在连接设备…"))) << "retry prepares again";
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-status-retry")));
        // The views go first and the session is disposed of after them, so none of them is still
        // bound to it.
        scene.unload();
        session.dispose();
    }
}
