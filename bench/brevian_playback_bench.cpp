// Playback of an action group on the arm against the scripted gateway on loopback: a
// 50-frame group of 100 ms frames played by the 上位机's editor, the mean interval between
// consecutive commands arriving at the gateway, printed as a ratio to the frame time
// (bar <= 1.05): how far the playback stretches the timing the person recorded.
#include "fixtures/brevian_gateway/fake_brevian_gateway.h"

#include "brevian/brevian_action_editor.h"
#include "brevian/brevian_controller.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kFrames = 50;
    constexpr int kFrameMs = 100;
    FakeBrevianGateway gateway;
    if (!gateway.start()) {
        std::fprintf(stderr, "the gateway did not start\n");
        return 1;
    }
    auto *http = new QNetworkAccessManager();
    BrevianController controller(BrevianGateway(QUrl(gateway.baseUrl()), http), http);
    if (!spinUntil([&] { return controller.connected(); })) {
        std::fprintf(stderr, "the controller did not connect\n");
        return 1;
    }
    BrevianActionEditor editor;
    editor.setController(&controller);
    editor.setTimeText(QString::number(kFrameMs));
    for (int frame = 0; frame < kFrames; ++frame) {
        controller.setJoint(BrevianJoint::joint1, 100 + frame * 10);
        editor.addFrame();
    }
    editor.select(0);
    // The posing's debounced command (the last pose) leaves before the run is timed.
    const int lastPose = 100 + (kFrames - 1) * 10;
    if (!spinUntil([&] {
            const QList<QJsonObject> sent = gateway.requests(QStringLiteral("/command"));
            return !sent.isEmpty()
                   && sent.last().value("body").toString().contains(QStringLiteral("\"joint1\":%1,").arg(lastPose));
        }, 10000)) {
        std::fprintf(stderr, "the posing's command did not arrive\n");
        return 1;
    }
    const qsizetype before = gateway.requests(QStringLiteral("/command")).size();
    editor.toggleRun();
    if (!spinUntil([&] { return !editor.running(); }, kFrames * kFrameMs * 4)) {
        std::fprintf(stderr, "the playback did not end\n");
        return 1;
    }
    const QList<QJsonObject> commands = gateway.requests(QStringLiteral("/command")).mid(before);
    if (commands.size() != kFrames) {
        std::fprintf(stderr, "%lld commands for %d frames\n", qlonglong(commands.size()), kFrames);
        return 1;
    }
    const double first = commands.first().value("at").toDouble();
    const double last = commands.last().value("at").toDouble();
    const double meanMs = (last - first) * 1000.0 / (kFrames - 1);
    controller.dispose();
    std::printf("mean interval between the %d commands at the gateway: %.2f ms (frame time %d ms)\n", kFrames, meanMs,
                kFrameMs);
    std::printf("ratio %.3f\n", meanMs / kFrameMs);
    return 0;
}
