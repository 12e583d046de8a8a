/*
 * Drives the QML desktop view in a real window against a scripted RFB server and compares the
 * exact bytes that server receives. ViewRig joins the session, window, engine and scene; its
 * connect() completes the handshake and returns the visible framebuffer item, after which a test
 * injects Qt mouse, wheel or key events and reads fixed-length messages back. The server side is
 * one ordered byte stream, so the opening traffic must be drained first, and a stray message
 * shifts the reads that follow it. The mapping table needs none of this and calls
 * VncPointerMapping directly.
 */
#include "workbench/remote_desktop/rfb_test_session.h"
#include "workbench/remote_desktop/vnc_pointer_mapping.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

// The desktop view over a client talking to a hand-played server: what it shows in
// each state, and which RFB events the mouse and the keyboard become.
using namespace RfbServerBytes;

namespace {

// The client alias lets C++ hand in the client as an initial property. The retry callback only
// counts, so a click can be checked without starting a new connection.
const char *const kViewScene = R"(
import QtQuick
import OrvexDeck

Item {
    property int retries: 0
    property alias client: view.client
    VncView {
        id: view
        anchors.fill: parent
        address: "192.168.1.20"
        onRetry: () => parent.retries++
    }
}
)";

// Depth-first search that returns the first match. An invisible item ends the search of its whole
// subtree, while opacity plays no part, so an item on a page that is still fading out can be
// found.
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisible(child, name))
            return found;
    return nullptr;
}

// Members are destroyed in reverse order: the scene goes first, while its engine, the window it is
// shown in and the client it points to still exist. Keep the session first and the scene last.
struct ViewRig {
    RfbTestSession session;
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<QQuickItem> scene;

    // A view of 960 × 540, whose 16:9 desktop area fills it.
    ViewRig()
    {
        // Lets the engine look for the scene's OrvexDeck import in the compiled-in resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(kViewScene, QUrl::fromLocalFile(QStringLiteral("/VncViewScene.qml")));
        // A constructor cannot use the ASSERT macros, so a failure here is recorded and the test
        // body still runs.
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The client is set while the scene is being created, so it is there before creation
        // completes. It goes in as a bare pointer; the session keeps ownership.
        scene.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("client"), QVariant::fromValue(session.client.get())}})));
        EXPECT_TRUE(scene);
        window.resize(960, 540);
        // A plain Item is drawn and gets input only under a window's content item. That visual
        // parent does not own it: the unique_ptr does.
        scene->setParentItem(window.contentItem());
        scene->setSize(QSizeF(960, 540));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Polls the scene and returns null when the item does not show up in time, so callers check
    // the result.
    QQuickItem *waitFor(const char *name)
    {
        QQuickItem *found = nullptr;
        spinUntil([&] { return (found = findVisible(scene.get(), QString::fromLatin1(name))) != nullptr; });
        return found;
    }

    // Connected to a 1920 × 1080 screen, desktop shown.
    QQuickItem *connect()
    {
        // 1920 × 1080 in a 960 × 540 view is a factor of exactly 2 with no letterbox bands, so
        // window point (480, 270) is remote point (960, 540).
        session.connectWithNone(1920, 1080);
        return waitFor("vnc-framebuffer");
    }

    // sendEvent delivers before it returns, so the accepted flag read afterwards tells whether the
    // key was taken. The modifiers are always given as none: the effect of Shift or Control on a
    // letter has to come in through the text argument.
    bool sendKey(QEvent::Type type, int key, const QString &text, quint32 scanCode, quint32 nativeKey,
                 bool autoRepeat = false)
    {
        QKeyEvent event(type, key, Qt::NoModifier, scanCode, nativeKey, 0, text, autoRepeat);
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }

    // A key event message is 8 bytes long, so the count is in messages, with press and release
    // counted separately.
    QByteArray keyEvents(int count) { return session.server.receive(count * 8); }
};

// Type 4, the down flag, two bytes of padding, then the keysym: key(0x61, true) is 04 01 00 00 00
// 00 00 61.
QByteArray key(quint32 keysym, bool down) { return u8(4) + u8(down ? 1 : 0) + u16(0) + u32(keysym); }
// Type 5, the button mask and the position, 6 bytes in all: pointer(1, 960, 540) is 05 01 03 C0 02
// 1C. Bit 0 of the mask is the left button, bit 2 the right; bits 3 and 4 are buttons 4 and 5,
// which carry the wheel.
QByteArray pointer(int mask, int x, int y) { return u8(5) + u8(mask) + u16(x) + u16(y); }

} // namespace

TEST(VncView, ShowsConnectingThenTheFailureWithARetry)
{
    ViewRig rig;
    QQuickItem *connecting = rig.waitFor("vnc-status-message");
    ASSERT_NE(connecting, nullptr);
    EXPECT_EQ(connecting->property("text").toString(), QStringLiteral("正在连接远程桌面 192.168.1.20…"));
    EXPECT_NE(rig.waitFor("vnc-status-spinner"), nullptr);

    rig.session.start();
    // A lone zero byte and then a close end the conversation early. The client's failure text is
    // checked first, then the view must show the same text.
    rig.session.server.send(u8(0));
    rig.session.server.close();
    ASSERT_EQ(rig.session.failure(), QStringLiteral("远程桌面连接已断开。"));
    QQuickItem *retry = rig.waitFor("vnc-status-retry");
    ASSERT_NE(retry, nullptr);
    QTest::qWait(400); // the cross-fade settles
    // The message beside the retry button, not the one of the page fading out.
    QQuickItem *message = findVisible(retry->parentItem(), QStringLiteral("vnc-status-message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("远程桌面连接已断开。"));
    // The scene sits at the window's origin, so scene coordinates are also window coordinates and
    // the click hits the button wherever the layout placed it.
    const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
    QTest::mouseClick(&rig.window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(rig.scene->property("retries").toInt(), 1);
}

TEST(VncView, MapsClicksThroughTheContainPlacementBeforeThePictureArrives)
{
    ViewRig rig;
    QQuickItem *surface = rig.connect();
    ASSERT_NE(surface, nullptr);
    EXPECT_NE(rig.waitFor("vnc-frame-spinner"), nullptr) << "a spinner until the first picture";
    EXPECT_TRUE(surface->hasActiveFocus()) << "the desktop takes the keyboard when shown";
    // Parks the pointer on the spot clicked next, so that the click adds no move of its own: 12
    // bytes are one press and one release.
    QTest::mouseMove(&rig.window, QPoint(480, 270));
    QTest::qWait(300);
    rig.session.server.receiveAvailable(); // the first update request and that move

    QTest::mouseClick(&rig.window, Qt::LeftButton, {}, QPoint(480, 270));
    EXPECT_EQ(rig.session.server.receive(12), pointer(1, 960, 540) + pointer(0, 960, 540));
    QTest::mouseMove(&rig.window, QPoint(0, 539));
    // Row 539 times 2 is 1078, not the last remote row 1079: positions are scaled, not stretched
    // to the edges.
    EXPECT_EQ(rig.session.server.receive(6), pointer(0, 0, 1078));
    QTest::mouseClick(&rig.window, Qt::RightButton, {}, QPoint(0, 539));
    EXPECT_EQ(rig.session.server.receive(12), pointer(4, 0, 1078) + pointer(0, 0, 1078));

    QTest::mouseMove(&rig.window, QPoint(240, 135));
    EXPECT_EQ(rig.session.server.receive(6), pointer(0, 480, 270)) << "hovering moves the remote pointer";

    // RFB has no wheel message. One step, an angle delta of 120, becomes a press and release of
    // button 4, mask 8, at the wheel's position.
    QWheelEvent wheelUp(QPointF(480, 270), rig.window.mapToGlobal(QPointF(480, 270)), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&rig.window, &wheelUp);
    EXPECT_EQ(rig.session.server.receive(12), pointer(8, 960, 540) + pointer(0, 960, 540));
    // A purely sideways step has a vertical delta of 0 and is expected as button 5, mask 16.
    QWheelEvent sideways(QPointF(480, 270), rig.window.mapToGlobal(QPointF(480, 270)), QPoint(), QPoint(120, 0),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&rig.window, &sideways);
    EXPECT_EQ(rig.session.server.receive(12), pointer(16, 960, 540) + pointer(0, 960, 540));

    // One raw rectangle of a single pixel already counts as the first picture, though the rest of
    // the 1920 × 1080 screen has not been sent.
    rig.session.server.send(updateHeader(1) + rectangle(0, 0, 1, 1, 0) + pixels(1, 1, 2, 3));
    EXPECT_TRUE(spinUntil([&] { return findVisible(rig.scene.get(), QStringLiteral("vnc-frame-spinner")) == nullptr; }))
        << "the picture replaces the spinner";
}

TEST(VncView, ContainMappingOfPositionsToTheRemoteScreen)
{
    // The scale is the smaller of the two side ratios, and the leftover space is split into equal
    // bands. For a 1000 × 1000 screen it is min(0.96, 0.54) = 0.54, so the picture is 540 wide and
    // starts at x = 210. Local (100, 270) lies left of that and clamps to column 0, while 270 /
    // 0.54 gives row 500. In the second row, 600 × 2 = 1200 clamps to 1079.
    const struct {
        QSizeF viewport;
        int width, height;
        QPointF local;
        QPoint remote;
    } cases[] = {
        {{960, 540}, 1920, 1080, {480, 270}, {960, 540}},
        {{960, 540}, 1920, 1080, {-30, 600}, {0, 1079}},   // outside: clamped
        {{960, 540}, 1000, 1000, {100, 270}, {0, 500}},    // left letterbox band: nearest edge
        {{960, 540}, 1000, 1000, {900, 0}, {999, 0}},      // right band
        {{960, 540}, 3000, 500, {480, 10}, {1500, 0}},     // top band of a wide screen
        {{960, 540}, 1920, 1080, {0.25, 0.25}, {1, 1}},    // 0.5 rounds away from zero
        {{960, 540}, 1920, 1080, {0.2, 0.2}, {0, 0}},
        {{0, 540}, 1920, 1080, {480, 270}, {0, 0}},        // no viewport yet
        {{960, 540}, 0, 1080, {480, 270}, {0, 0}},         // no screen yet
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.local.x() << "," << entry.local.y() << " on " << entry.width << "x"
                                        << entry.height);
        EXPECT_EQ(VncPointerMapping::toFramebuffer(entry.local, entry.viewport, entry.width, entry.height), entry.remote);
    }
    // First (960 - 540) / 2 = 210 at each side. For 3000 × 500 the scale is 0.32, so the height is
    // 160 and (540 - 160) / 2 = 190 is left above and below.
    EXPECT_EQ(VncPointerMapping::containRect({960, 540}, 1000, 1000), QRectF(210, 0, 540, 540));
    EXPECT_EQ(VncPointerMapping::containRect({960, 540}, 3000, 500), QRectF(0, 190, 960, 160));
}

TEST(VncView, SendsKeysymsByCharacterOrSpecialKeyAndReleasesWhatWasPressed)
{
    ViewRig rig;
    ASSERT_NE(rig.connect(), nullptr);
    QTest::qWait(300);
    rig.session.server.receiveAvailable(); // the first update request, a hover
    const quint32 scanA = 38, scanShiftL = 50, scanShiftR = 62, scanF5 = 71, scanKpEnter = 104, scanControl = 37;

    // For printable ASCII the keysym equals the character code, so "a" goes out as 0x61.
    EXPECT_TRUE(rig.sendKey(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), scanA, 0x61));
    EXPECT_TRUE(rig.sendKey(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"), scanA, 0x61));
    EXPECT_EQ(rig.keyEvents(2), key(0x61, true) + key(0x61, false));

    // Shift held around the letter; then Shift released before the letter.
    rig.sendKey(QEvent::KeyPress, Qt::Key_Shift, {}, scanShiftL, 0xFFE1);
    // The upper-case letter goes out as 0x41 in addition to the Shift key itself.
    rig.sendKey(QEvent::KeyPress, Qt::Key_A, QStringLiteral("A"), scanA, 0x41);
    rig.sendKey(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("A"), scanA, 0x41);
    rig.sendKey(QEvent::KeyRelease, Qt::Key_Shift, {}, scanShiftL, 0xFFE1);
    EXPECT_EQ(rig.keyEvents(4), key(0xFFE1, true) + key(0x41, true) + key(0x41, false) + key(0xFFE1, false));
    rig.sendKey(QEvent::KeyPress, Qt::Key_Shift, {}, scanShiftR, 0xFFE2);
    rig.sendKey(QEvent::KeyPress, Qt::Key_A, QStringLiteral("A"), scanA, 0x41);
    // With Shift up first, the letter's release arrives with the text "a", which alone would give
    // 0x61. Sending that would leave 0x41 held down on the remote side, so the press has to be
    // remembered.
    rig.sendKey(QEvent::KeyRelease, Qt::Key_Shift, {}, scanShiftR, 0xFFE2);
    rig.sendKey(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"), scanA, 0x61);
    EXPECT_EQ(rig.keyEvents(4), key(0xFFE2, true) + key(0x41, true) + key(0xFFE2, false) + key(0x41, false))
        << "the letter is released as it was pressed";

    // A held key repeating sends nothing but is taken.
    rig.sendKey(QEvent::KeyPress, Qt::Key_F5, {}, scanF5, 0xFFC2);
    // Nothing is read until after the Enter key below, so a message sent for a repeat would show
    // up among those four.
    EXPECT_TRUE(rig.sendKey(QEvent::KeyRelease, Qt::Key_F5, {}, scanF5, 0xFFC2, true));
    EXPECT_TRUE(rig.sendKey(QEvent::KeyPress, Qt::Key_F5, {}, scanF5, 0xFFC2, true));
    rig.sendKey(QEvent::KeyRelease, Qt::Key_F5, {}, scanF5, 0xFFC2);
    // This key brings the native keysym 0xFF8D but is expected as 0xFF0D, the same as Return: the
    // native value is not passed through.
    rig.sendKey(QEvent::KeyPress, Qt::Key_Enter, QStringLiteral("\r"), scanKpEnter, 0xFF8D);
    rig.sendKey(QEvent::KeyRelease, Qt::Key_Enter, QStringLiteral("\r"), scanKpEnter, 0xFF8D);
    EXPECT_EQ(rig.keyEvents(4), key(0xFFC2, true) + key(0xFFC2, false) + key(0xFF0D, true) + key(0xFF0D, false));

    // Outside printable ASCII and not special: left to others. With Control held the
    // letter's character is a control character, so only Control goes out.
    EXPECT_FALSE(rig.sendKey(QEvent::KeyPress, Qt::Key_Eacute, QStringLiteral("é"), 26, 0xE9));
    EXPECT_FALSE(rig.sendKey(QEvent::KeyRelease, Qt::Key_Eacute, QStringLiteral("é"), 26, 0xE9));
    rig.sendKey(QEvent::KeyPress, Qt::Key_Control, {}, scanControl, 0xFFE3);
    // Control+A carries the text U+0001. The refused press leaves nothing to release, so its
    // release is refused too, and the two-message read below also covers the é above.
    EXPECT_FALSE(rig.sendKey(QEvent::KeyPress, Qt::Key_A, QStringLiteral("\x01"), scanA, 0x61));
    EXPECT_FALSE(rig.sendKey(QEvent::KeyRelease, Qt::Key_A, QStringLiteral("\x01"), scanA, 0x61));
    rig.sendKey(QEvent::KeyRelease, Qt::Key_Control, {}, scanControl, 0xFFE3);
    EXPECT_EQ(rig.keyEvents(2), key(0xFFE3, true) + key(0xFFE3, false));

    // The function keys are consecutive: F1 is 0xFFBE and F12 is 11 higher, 0xFFC9. Alt and Meta
    // map to the keysyms of the left-hand keys.
    const struct {
        int qtKey;
        quint32 keysym;
    } specials[] = {
        {Qt::Key_Return, 0xFF0D}, {Qt::Key_Backspace, 0xFF08}, {Qt::Key_Tab, 0xFF09}, {Qt::Key_Escape, 0xFF1B},
        {Qt::Key_Delete, 0xFFFF}, {Qt::Key_Insert, 0xFF63}, {Qt::Key_Home, 0xFF50}, {Qt::Key_End, 0xFF57},
        {Qt::Key_PageUp, 0xFF55}, {Qt::Key_PageDown, 0xFF56}, {Qt::Key_Left, 0xFF51}, {Qt::Key_Up, 0xFF52},
        {Qt::Key_Right, 0xFF53}, {Qt::Key_Down, 0xFF54}, {Qt::Key_Alt, 0xFFE9}, {Qt::Key_Meta, 0xFFE7},
        {Qt::Key_CapsLock, 0xFFE5}, {Qt::Key_F1, 0xFFBE}, {Qt::Key_F12, 0xFFC9},
    };
    for (const auto &special : specials) {
        // Text is empty and the native key is 0, so the Qt key alone must select the keysym. Scan
        // code 200 serves for all rows, each key being released before the next is pressed.
        rig.sendKey(QEvent::KeyPress, special.qtKey, {}, 200, 0);
        rig.sendKey(QEvent::KeyRelease, special.qtKey, {}, 200, 0);
        EXPECT_EQ(rig.keyEvents(2), key(special.keysym, true) + key(special.keysym, false)) << special.qtKey;
    }

    // Once the connection has failed, keys are left alone.
    rig.session.server.send(u8(99));
    // 99 is no message type the client accepts, so it ends the connection. The failure is awaited
    // before the key is sent, as the key must meet the failed state.
    rig.session.failure();
    EXPECT_FALSE(rig.sendKey(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), scanA, 0x61));
}
