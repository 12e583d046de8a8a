// The remote desktop section's pictures, in both looks, light and dark: a live desktop
// (x11vnc sharing an Xvfb display with an xterm), the keyboard row under it with Ctrl
// latched, and the status faces. Written to build/screenshots/mobile-remote-desktop-*.png.
#include "fixtures/vnc_servers/vnc_server_process.h"
#include "mobile/remote_desktop/scripted_desktop.h"
#include "support/screenshot_support.h"
#include "ui/platform/orvex_platform_settings.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// The keyboard sits in a Loader whose height is 0 while it is inactive, so the viewport, anchored
// to the Loader's top, fills the whole scene. Once the toolbar's toggle flips keyboardVisible, the
// Loader takes the row's implicit height and the viewport shrinks by as much. Both views read that
// one property, and the row's close handler sets it back to false.
const char *const kDesktopScene = R"(
import QtQuick
import OrvexDeck

Rectangle {
    id: scene
    property bool isIOS: false
    property QtObject client: null
    property bool keyboardVisible: false
    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
    MobileRfbViewport {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: keyboardLoader.top
        isIOS: scene.isIOS
        client: scene.client
        keyboardVisible: scene.keyboardVisible
        onToggleKeyboard: () => scene.keyboardVisible = !scene.keyboardVisible
    }
    Loader {
        id: keyboardLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: active && item ? item.implicitHeight : 0
        active: scene.keyboardVisible
        sourceComponent: MobileRemoteKeyboard {
            objectName: "mobile-remote-keyboard"
            isIOS: scene.isIOS
            client: scene.client
            onClose: () => scene.keyboardVisible = false
        }
    }
}
)";

// The retry flag chooses between an empty handler and null for onRetry, which lets one scene draw
// the faces with and without a retry. The handler may be empty because the pictures are taken
// without tapping it.
const char *const kStatusScene = R"(
import QtQuick
import OrvexDeck

Rectangle {
    id: scene
    property bool isIOS: false
    property bool busy: false
    property string message
    property bool retry: false
    color: isIOS ? MobileTheme.ios.systemBackground : MobileTheme.material.scheme.surface
    MobileRemoteDesktopStatus {
        anchors.fill: parent
        isIOS: scene.isIOS
        busy: scene.busy
        message: scene.message
        onRetry: scene.retry ? () => {} : null
    }
}
)";

// Both checks are EXPECTs, so a nearly flat or unsaved picture is reported and the remaining ones
// are still taken. The picture is saved even when the colour check has failed, which leaves it on
// disk to look at.
void shoot(QuickSceneDriver &scene, const QString &name)
{
    // Grabbing straight after a load or a tap could catch a half-finished transition, so the scene
    // is given time first.
    scene.settle(700);
    const QImage picture = scene.window().grabWindow();
    EXPECT_GE(distinctColours(picture, 5), 3) << name.toStdString();
    EXPECT_TRUE(picture.save(screenshotPath(name)));
}

} // namespace

TEST(MobileRemoteDesktopScreenshots, ALiveDesktopTheKeyboardRowAndTheStatusFacesInBothLooksLightAndDark)
{
    VncServerProcess::Options options;
    options.kind = VncServerProcess::Kind::X11vnc;
    options.screen = QSize(800, 600);
    options.clients = {{QStringLiteral("xterm"), QStringLiteral("-geometry"), QStringLiteral("80x24+20+20"),
                        QStringLiteral("-e"), QStringLiteral("top")}};
    // An empty string means the server can run here. Otherwise the test stops and the comparison
    // prints the reason.
    ASSERT_EQ(VncServerProcess::unavailableReason(options), QString());
    VncServerProcess server;
    QString error;
    ASSERT_TRUE(server.start(options, &error)) << error.toStdString();

    // Each name becomes the end of a picture's file name, so it must stay unique. The two busy
    // faces offer no retry, the two failed ones do.
    const struct {
        const char *name;
        bool busy;
        const char *message;
        bool retry;
    } faces[] = {
        {"preparing", true, "正在准备远程桌面…", false},
        {"preparation-failed", false, "远程桌面准备失败。", true},
        {"connecting", true, "正在连接远程桌面…", false},
        {"connection-failed", false, "远程桌面连接失败。", true},
    };
    // Two looks times light and dark make four rounds of six pictures, two of the live desktop and
    // four status faces, 24 in all.
    for (const bool ios : {true, false}) {
        for (const bool dark : {false, true}) {
            // The setting lives in a shared instance, so it is changed before the round's scenes
            // load and they come up in the right colours.
            OrvexPlatformSettings::instance()->setSystemDark(dark);
            const QString look = QString::fromLatin1(ios ? "ios" : "android") + (dark ? "-dark" : "-light");
            // Each round connects a client of its own to the one running server, because the
            // client is disposed of before the round ends.
            RfbClient client(QString(), server.port());
            startTask(client.connect());
            ASSERT_TRUE(spinUntil([&] { return client.hasFrame(); }, 20000)) << client.errorMessage().toStdString();
            {
                // The inner block ends the driver's life before the client is disposed of, so no
                // view is left bound to a closed client.
                QuickSceneDriver scene(remoteDesktopSceneWait());
                ASSERT_TRUE(scene.loadScene(kDesktopScene, QStringLiteral("DesktopScene.qml"),
                                            {{QStringLiteral("isIOS"), ios},
                                             {QStringLiteral("client"), QVariant::fromValue<QObject *>(&client)}},
                                            QSize(390, 560)));
                ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-remote-framebuffer")));
                // The framebuffer item can be visible before its first picture, so the spinner
                // must be gone too or the shot would show it.
                ASSERT_TRUE(scene.waitGone(QStringLiteral("mobile-remote-frame-spinner")));
                shoot(scene, QStringLiteral("mobile-remote-desktop-") + look + QStringLiteral("-live"));
                scene.tap(QStringLiteral("mobile-remote-keyboard-toggle"));
                // Ctrl is only latched and no key follows, since a key would release the latch and
                // the picture would lose it.
                scene.tap(QStringLiteral("mobile-remote-key-Ctrl"));
                shoot(scene, QStringLiteral("mobile-remote-desktop-") + look + QStringLiteral("-keyboard-ctrl"));
                scene.unload();
            }
            client.dispose();
            for (const auto &face : faces) {
                QuickSceneDriver scene(remoteDesktopSceneWait());
                ASSERT_TRUE(scene.loadScene(kStatusScene, QStringLiteral("StatusScene.qml"),
                                            {{QStringLiteral("isIOS"), ios},
                                             {QStringLiteral("busy"), face.busy},
                                             {QStringLiteral("message"), QString::fromUtf8(face.message)},
                                             {QStringLiteral("retry"), face.retry}},
                                            QSize(390, 420)));
                // For the dark iOS look the first face gives
                // mobile-remote-desktop-ios-dark-preparing.
                shoot(scene, QStringLiteral("mobile-remote-desktop-") + look + QLatin1Char('-') + QString::fromLatin1(face.name));
                scene.unload();
            }
        }
    }
    // The shared setting outlives this test, so it goes back to light for whatever runs next in
    // the same process.
    OrvexPlatformSettings::instance()->setSystemDark(false);
}
