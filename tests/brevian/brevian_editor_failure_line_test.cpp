#include "brevian_gateway_peer.h"

#include "fixtures/net/unused_loopback_port.h"
#include "support/quick_scene_driver.h"

#include "brevian/brevian_controller.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

// The arm's 上位机 with its gateway down: dragging a servo's slider moves the value, and
// the arm's failure is in view in the panel's heading row, not only on 概览.
namespace {

const char *const kEditorPanelWhileDown = R"(
import QtQuick
import OrvexDeck
BrevianActionEditorPanel { }
)";

TEST(BrevianEditorFailureLine, ASliderDraggedWhileTheGatewayIsDownShowsTheArmsFailureInThePanel)
{
    auto *http = new QNetworkAccessManager;
    // Nothing listens where the arm's gateway should be.
    auto controller = std::make_unique<BrevianController>(
        BrevianGateway(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort())), http), http);
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition); }};
    ASSERT_TRUE(scene.loadScene(kEditorPanelWhileDown, QStringLiteral("BrevianEditorScene.qml"),
                                {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller.get())}},
                                QSize(1100, 620)));
    QQuickItem *slider = scene.shown(QStringLiteral("brevian-servo-1-slider"));
    ASSERT_TRUE(slider);
    // Servo 1 is the arm's base joint.
    const int before = controller->pulseOf(BrevianJoint::joint1);
    const QPointF start = slider->mapToScene(QPointF(slider->width() * 0.5, slider->height() / 2));
    const QPointF end = slider->mapToScene(QPointF(slider->width() * 0.85, slider->height() / 2));
    QTest::mousePress(&scene.window(), Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(&scene.window(), (start + (end - start) * step / 6).toPoint());
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, Qt::NoModifier, end.toPoint());
    EXPECT_NE(controller->pulseOf(BrevianJoint::joint1), before) << "the drag moved the value";

    const QString unreachable = QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。");
    ASSERT_TRUE(spinUntil([&] { return !scene.texts(QStringLiteral("brevian-editor-arm-error")).isEmpty(); }, 15000))
        << "the panel says nothing of the failure";
    EXPECT_EQ(scene.texts(QStringLiteral("brevian-editor-arm-error")), QStringList{unreachable});
    QQuickItem *line = scene.shown(QStringLiteral("brevian-editor-arm-error"));
    const QRectF rect = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
    EXPECT_TRUE(QRectF(QPointF(0, 0), scene.window().size()).contains(rect)) << "in view";
    EXPECT_LE(line->implicitWidth(), line->width() + 0.5) << "not cut short at this width";
    QQuickItem *canvas = scene.shown(QStringLiteral("brevian-action-canvas"));
    ASSERT_TRUE(canvas);
    EXPECT_LE(rect.bottom(), canvas->mapToScene(QPointF(0, 0)).y()) << "above the canvas, moving nothing of it";

    scene.unload();
    controller->dispose();
}

} // namespace
