#include "fixtures/vnc_servers/vnc_server_process.h"
#include "support/task_outcome.h"
#include "support/screenshot_support.h"
#include "ui/theme/orvex_theme.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

// The desktop view showing a real remote desktop: an xterm over a coloured root window
// on an Xvfb display shared by x11vnc, seen through the client in a real window (this
// test's own Xvfb). The screenshot is written for people to look at.
namespace {

const char *const kScene = R"(
import QtQuick
import OrvexDeck

Rectangle {
    property alias client: view.client
    color: OrvexTheme.palette.canvas
    VncView {
        id: view
        anchors.fill: parent
        anchors.margins: 24
        address: "127.0.0.1"
        onRetry: () => {}
    }
}
)";

} // namespace

TEST(VncViewScreenshot, ShowsAnXtermOnARealRemoteDesktop)
{
    VncServerProcess::Options options;
    options.kind = VncServerProcess::Kind::X11vnc;
    options.screen = QSize(1280, 720);
    options.clients = {
        {QStringLiteral("xsetroot"), QStringLiteral("-solid"), QStringLiteral("#2f6f8f")},
        {QStringLiteral("xterm"), QStringLiteral("-geometry"), QStringLiteral("90x24+60+50"), QStringLiteral("-bg"),
         QStringLiteral("#fdf6e3"), QStringLiteral("-fg"), QStringLiteral("#222222"), QStringLiteral("-fa"),
         QStringLiteral("Monospace"), QStringLiteral("-fs"), QStringLiteral("13"), QStringLiteral("-hold"),
         QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("echo 'OrvexDeck remote desktop test'; echo; for n in 1 2 3 4 5 6; do echo \"line $n of the xterm\"; done")},
    };
    const QString unavailable = VncServerProcess::unavailableReason(options);
    ASSERT_TRUE(unavailable.isEmpty()) << unavailable.toStdString();
    VncServerProcess server;
    QString error;
    ASSERT_TRUE(server.start(options, &error)) << error.toStdString();
    QTest::qWait(1500); // the xterm maps and draws its text

    RfbClient client(QString(), server.port());
    QQuickWindow window;
    window.resize(1184, 714);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl::fromLocalFile(QStringLiteral("/VncScreenshotScene.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("client"), QVariant::fromValue(&client)}})));
    ASSERT_TRUE(scene);
    scene->setParentItem(window.contentItem());
    scene->setSize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    startTask(client.connect());
    spinUntil([&] { return client.state() != RfbConnectionState::Connecting; }, 20000);
    ASSERT_EQ(client.state(), RfbConnectionState::Connected) << client.errorMessage().toStdString();
    ASSERT_TRUE(spinUntil([&] { return client.hasFrame(); }, 20000));
    QTest::qWait(1200); // the cross-fade and a few more updates

    const QImage shot = window.grabWindow();
    ASSERT_FALSE(shot.isNull());
    shot.save(screenshotPath(QStringLiteral("remote-desktop-xterm")));
    EXPECT_GT(distinctColours(shot, 5), 8) << "the remote screen shows content";
    // 1280 × 720 fitted into the 16:9 area of 1136 × 639 at (24, 37.5): the root
    // window's colour in the corner below the xterm, the xterm's background inside it.
    const QColor root = shot.pixelColor(int(24 + 1100 * 1136.0 / 1280), int(37.5 + 650 * 639.0 / 720));
    EXPECT_NEAR(root.red(), 0x2f, 8);
    EXPECT_NEAR(root.green(), 0x6f, 8);
    EXPECT_NEAR(root.blue(), 0x8f, 8);
    const QColor terminal = shot.pixelColor(int(24 + 600 * 1136.0 / 1280), int(37.5 + 300 * 639.0 / 720));
    EXPECT_GT(terminal.lightness(), 200) << "the xterm's light background";
    client.dispose();
}
