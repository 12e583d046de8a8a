// The phone's remote keyboard: the latches and the key and text sequences against a
// recording client, then the row itself in a real window (its focus, its buttons, a
// new row starting empty) and, over a real client and a hand-played server, the
// keysyms that reach the wire.
#include "mobile/remote_desktop/mobile_remote_key_sender.h"
#include "mobile/remote_desktop/recording_rfb_sink.h"
#include "mobile/remote_desktop/scripted_desktop.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// These are X11 keysyms, the numbers RFB key messages carry. A Latin-1 character's keysym equals
// its character code, which is why the tests pass 't' or 'l' as they are.
constexpr quint32 kControl = 0xFFE3, kAlt = 0xFFE9, kShift = 0xFFE1, kEscape = 0xFF1B, kReturn = 0xFF0D;

// The Loader follows shown, so setting it to false destroys the row and setting it to true builds
// a new one. Closing only raises the closes counter, which leaves it to the test when the row
// really goes.
const char *const kKeyboardScene = R"(
import QtQuick
import OrvexDeck

Item {
    id: scene
    property bool isIOS: false
    property QtObject client: null
    property bool shown: true
    property int closes: 0
    Loader {
        width: 390
        anchors.bottom: parent.bottom
        active: scene.shown
        sourceComponent: MobileRemoteKeyboard {
            objectName: "keyboard"
            isIOS: scene.isIOS
            client: scene.client
            onClose: () => scene.closes++
        }
    }
}
)";

} // namespace

TEST(MobileRemoteKeyboard, LatchesWrapTheNextKeyOrTextAndAreReleasedAfterIt)
{
    using Latch = MobileRemoteKeySender::Latch;
    // A case with a key goes through pressKey, one without through sendText. Latches go down in
    // the order Ctrl, Alt, Shift and come up in reverse around the key. Beyond Latin-1 the keysym
    // is 0x01000000 plus the code point: U+4E2D gives 0x01004E2D. U+1F600 takes two UTF-16 units
    // in a QString and must still become the single keysym 0x0101F600.
    const struct {
        const char *name;
        std::vector<Latch> latched;
        std::optional<quint32> key;
        QString text;
        QStringList events;
        bool latchesKept;
    } cases[] = {
        {"Ctrl and Esc", {Latch::Ctrl}, kEscape, {},
         {keyEvent(kControl, true), keyEvent(kEscape, true), keyEvent(kEscape, false), keyEvent(kControl, false)}, false},
        {"Ctrl, Shift and the text t", {Latch::Ctrl, Latch::Shift}, std::nullopt, QStringLiteral("t"),
         {keyEvent(kControl, true), keyEvent(kShift, true), keyEvent('t', true), keyEvent('t', false),
          keyEvent(kShift, false), keyEvent(kControl, false)},
         false},
        {"all three, in the order Ctrl, Alt, Shift whatever the tapping order", {Latch::Shift, Latch::Alt, Latch::Ctrl},
         kReturn, {},
         {keyEvent(kControl, true), keyEvent(kAlt, true), keyEvent(kShift, true), keyEvent(kReturn, true),
          keyEvent(kReturn, false), keyEvent(kShift, false), keyEvent(kAlt, false), keyEvent(kControl, false)},
         false},
        {"an empty text sends nothing and keeps the latches", {Latch::Ctrl, Latch::Alt}, std::nullopt, QString(), {}, true},
        {"Enter is Return", {}, kReturn, {}, {keyEvent(kReturn, true), keyEvent(kReturn, false)}, false},
        {"a character beyond Latin-1", {}, std::nullopt, QStringLiteral("中"),
         {keyEvent(0x01004E2D, true), keyEvent(0x01004E2D, false)}, false},
        {"an emoji beyond the basic plane is one keysym", {}, std::nullopt, QString::fromUcs4(U"\U0001F600"),
         {keyEvent(0x0101F600, true), keyEvent(0x0101F600, false)}, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new sink and sender for each case keep latches and events from leaking into the next
        // one.
        RecordingRfbSink client;
        MobileRemoteKeySender sender;
        sender.setClient(&client);
        for (const Latch latch : entry.latched)
            sender.toggleLatch(latch);
        // take() hands over the events recorded so far and empties the list, so the later check
        // sees just what the key or text produced.
        EXPECT_EQ(client.take(), QStringList()) << "latching alone sends nothing";
        if (entry.key)
            sender.pressKey(*entry.key);
        else
            EXPECT_EQ(sender.sendText(entry.text), !entry.text.isEmpty());
        EXPECT_EQ(client.take(), entry.events);
        // One flag stands for the three latches: after a key or a non-empty text none may remain,
        // while the empty text leaves them set.
        EXPECT_EQ(sender.ctrl() || sender.alt() || sender.shift(), entry.latchesKept);
    }
}

TEST(MobileRemoteKeyboard, LatchingTwiceUnlatchesAndAClientNotConnectedGetsNothingButLatchesClear)
{
    RecordingRfbSink client;
    MobileRemoteKeySender sender;
    sender.setClient(&client);
    sender.toggleLatch(MobileRemoteKeySender::Alt);
    // The second toggle undoes the first, so the Escape below goes out bare, without an Alt pair
    // around it.
    sender.toggleLatch(MobileRemoteKeySender::Alt);
    EXPECT_FALSE(sender.alt());
    sender.pressKey(kEscape);
    EXPECT_EQ(client.take(), (QStringList{keyEvent(kEscape, true), keyEvent(kEscape, false)}));

    // From here the sink reports itself as not connected. The sender must drop the key and still
    // clear the latch, or a Ctrl tapped while offline would wrap the first key after a reconnect.
    client.connected = false;
    sender.toggleLatch(MobileRemoteKeySender::Ctrl);
    sender.pressKey(kEscape);
    EXPECT_FALSE(sender.ctrl());
    sender.toggleLatch(MobileRemoteKeySender::Shift);
    // The result says that the text was not empty, not that it was delivered: it is true here
    // although nothing is sent.
    EXPECT_TRUE(sender.sendText(QStringLiteral("ls")));
    EXPECT_FALSE(sender.shift());
    // A single check at the end covers both the key and the text.
    EXPECT_EQ(client.take(), QStringList());
}

TEST(MobileRemoteKeyboard, TheRowFocusesItsFieldSendsThroughItsButtonsAndStartsEmptyWhenShownAgain)
{
    for (const bool ios : {true, false}) {
        SCOPED_TRACE(ios ? "iOS look" : "Android look");
        RecordingRfbSink client;
        QuickSceneDriver scene(remoteDesktopSceneWait());
        ASSERT_TRUE(scene.loadScene(kKeyboardScene, QStringLiteral("KeyboardScene.qml"),
                                    {{QStringLiteral("isIOS"), ios},
                                     {QStringLiteral("client"), QVariant::fromValue<QObject *>(&client)}},
                                    QSize(390, 300)));
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-keyboard-input")));
        QQuickItem *input = scene.shown(QStringLiteral("mobile-remote-keyboard-input"));
        // Focus arrives some time after the item is shown, so the test waits for it instead of
        // checking once.
        EXPECT_TRUE(spinUntil([&] { return input->hasActiveFocus(); })) << "the field takes the focus once drawn";
        // A button's object name is built from its label, so changing a label breaks the lookups
        // here. The labels go through fromUtf8 because ⌫ is not Latin-1.
        for (const char *label : {"Ctrl", "Alt", "Shift", "Esc", "Tab", "Enter", "⌫"})
            EXPECT_NE(scene.shown(QStringLiteral("mobile-remote-key-") + QString::fromUtf8(label)), nullptr) << label;

        scene.tap(QStringLiteral("mobile-remote-key-Ctrl"));
        // The button's selected property mirrors the sender's latch, which lets the test follow a
        // latch from the outside.
        EXPECT_TRUE(scene.shown(QStringLiteral("mobile-remote-key-Ctrl"))->property("selected").toBool());
        scene.tap(QStringLiteral("mobile-remote-key-Esc"));
        EXPECT_EQ(client.take(), (QStringList{keyEvent(kControl, true), keyEvent(kEscape, true), keyEvent(kEscape, false),
                                              keyEvent(kControl, false)}));
        EXPECT_FALSE(scene.shown(QStringLiteral("mobile-remote-key-Ctrl"))->property("selected").toBool());
        // The keys row scrolls sideways where it is wider than the phone.
        QQuickItem *keys = scene.shown(QStringLiteral("mobile-remote-keyboard-keys"));
        // Scrolls to the far end so that ⌫ can be tapped. Where the keys fit the width the
        // difference is not positive, and max keeps the position at 0.
        keys->setProperty("contentX", std::max(0.0, keys->property("contentWidth").toDouble() - keys->width()));
        scene.tap(QStringLiteral("mobile-remote-key-⌫"));
        // No Ctrl surrounds this key, because Esc has already used the latch up.
        EXPECT_EQ(client.take(), (QStringList{keyEvent(0xFF08, true), keyEvent(0xFF08, false)}));
        // Back to the start, so that the Shift and Alt buttons tapped later are within reach.
        keys->setProperty("contentX", 0);

        // Typed text goes out whole on the field's own send action, without a Return.
        input->forceActiveFocus();
        scene.typeText(QStringLiteral("ls"));
        EXPECT_EQ(client.take(), QStringList()) << "typing alone sends nothing";
        // This Return is the phone's local send action. It hands over the text and must not turn
        // into a key event, so the list below holds only l and s.
        QTest::keyClick(&scene.window(), Qt::Key_Return);
        EXPECT_EQ(client.take(), (QStringList{keyEvent('l', true), keyEvent('l', false), keyEvent('s', true),
                                              keyEvent('s', false)}));
        // Sending clears the field, otherwise the next send would repeat the text.
        EXPECT_EQ(input->property("text").toString(), QString());
        // The send button, with Shift latched; an empty field sends nothing.
        scene.tap(QStringLiteral("mobile-remote-key-Shift"));
        // The field is empty after the last send, so nothing goes out and Shift stays latched for
        // the text that follows.
        scene.tap(QStringLiteral("mobile-remote-keyboard-send"));
        EXPECT_EQ(client.take(), QStringList());
        EXPECT_TRUE(scene.shown(QStringLiteral("mobile-remote-key-Shift"))->property("selected").toBool());
        input->forceActiveFocus();
        scene.typeText(QStringLiteral("a"));
        scene.tap(QStringLiteral("mobile-remote-keyboard-send"));
        EXPECT_EQ(client.take(), (QStringList{keyEvent(kShift, true), keyEvent('a', true), keyEvent('a', false),
                                              keyEvent(kShift, false)}));

        // Left with a latch and a text, then shown again: empty and unlatched.
        scene.tap(QStringLiteral("mobile-remote-key-Alt"));
        input->forceActiveFocus();
        scene.typeText(QStringLiteral("pending"));
        scene.tap(QStringLiteral("mobile-remote-keyboard-close"));
        // The close button only calls the handler. The row is still there with its text and its
        // latch until shown changes.
        EXPECT_EQ(scene.root()->property("closes").toInt(), 1);
        scene.root()->setProperty("shown", false);
        // The old row must be gone before shown is set again, or the test could find the old field
        // and prove nothing about a new one.
        ASSERT_TRUE(scene.waitGone(QStringLiteral("mobile-remote-keyboard-input")));
        scene.root()->setProperty("shown", true);
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-keyboard-input")));
        // The earlier pointer belonged to the destroyed row, so the field has to be looked up
        // again.
        input = scene.shown(QStringLiteral("mobile-remote-keyboard-input"));
        EXPECT_EQ(input->property("text").toString(), QString());
        EXPECT_FALSE(scene.shown(QStringLiteral("mobile-remote-key-Alt"))->property("selected").toBool());
        // The text and the Alt latch left behind are dropped with the old row, not sent.
        EXPECT_EQ(client.take(), QStringList());
        scene.unload();
    }
}

TEST(MobileRemoteKeyboard, TextBeyondLatin1ReachesTheWireAsUnicodeKeysyms)
{
    ScriptedDesktop desktop;
    desktop.connectWithNone(640, 480);

    MobileRemoteKeySender sender;
    sender.setClient(desktop.client.get());
    sender.toggleLatch(MobileRemoteKeySender::Ctrl);
    sender.sendText(QStringLiteral("中") + QString::fromUcs4(U"\U0001F600"));
    const auto key = &ScriptedDesktop::key;
    // Six key messages of 8 bytes each: Ctrl down, a press and a release for both characters, Ctrl
    // up. One Ctrl pair wraps the whole text, not each character. Comparing as hex makes a
    // difference readable when the test fails.
    EXPECT_EQ(desktop.server.receive(6 * 8).toHex(), (key(kControl, true) + key(0x01004E2D, true) + key(0x01004E2D, false)
                                              + key(0x0101F600, true) + key(0x0101F600, false) + key(kControl, false))
                                                 .toHex());
    desktop.client->dispose();
}
