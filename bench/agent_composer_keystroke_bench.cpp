// Typing into the agent composer while four pictures of almost 10 MB each wait as
// attachments, in a fixed 640 x 560 window: for each keystroke, the UI thread's own
// time (its CPU time) from the composer's text growing by one character, as the editor
// writes it, to the end of the frame that shows it; the p99 of those against a 16.7 ms
// frame (bar: 0.5). The wall time until the frame is printed beside it.
#include "bench_ui_frame_times.h"

#include "agent/panel/agent_composer_controller.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace bench_ui_frame_times;

// Noise compresses badly: a PNG of about 9.6 MB, under the reader's 10 MB limit.
QByteArray largePicture(quint32 seed)
{
    QImage image(1790, 1790, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(y)), image.bytesPerLine() / 4);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    QList<QUrl> pictures;
    qint64 pictureBytes = 0;
    for (quint32 i = 0; i < 4; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo-%1.png").arg(i));
        QFile file(path);
        const QByteArray png = largePicture(i + 1);
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            return 1;
        pictureBytes += png.size();
        pictures << QUrl::fromLocalFile(path);
    }

    AgentComposerServices services;
    services.reader = std::make_shared<AgentAttachmentReader>();
    AgentComposerController composer(nullptr, services);
    QCoro::waitFor(composer.dropFiles(pictures));
    if (composer.attachments().size() != 4) {
        std::fprintf(stderr, "attachments: %lld, notice %s\n", qlonglong(composer.attachments().size()),
                     qPrintable(composer.notice()));
        return 1;
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow { width: 640; height: 560; visible: true\n"
                      "  property alias composer: composer\n"
                      "  color: OrvexTheme.palette.canvas\n"
                      "  AgentComposer { id: composer; anchors.left: parent.left; anchors.right: parent.right;\n"
                      "                  anchors.bottom: parent.bottom; height: implicitHeight } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->property("composer").value<QQuickItem *>()->setProperty("controller", QVariant::fromValue(&composer));
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    composer.expand();
    QTest::qWait(800); // the chips' pictures decode and the surface settles

    bool frame = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frame] { frame = true; });
    const QString sentence = QStringLiteral("检查 talker 节点的 launch 文件并修复话题名称，然后重新编译工作区。");
    std::vector<double> uiThread;
    std::vector<double> wall;
    QString typed;
    for (int key = 0; key < 400; ++key) {
        typed += key % 97 == 96 ? QChar(u'\n') : sentence.at(key % sentence.size());
        frame = false;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        composer.textController()->setText(typed);
        composer.textController()->setSelection(int(typed.size()), int(typed.size()));
        window->update();
        while (!frame)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        uiThread.push_back(threadCpuMs() - cpuStart);
        wall.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("attachments: 4 pictures, %.1f MB in all; %zu keystrokes\n", pictureBytes / 1048576.0, uiThread.size());
    printFrameTimes("keystroke", uiThread, wall, "0.5");
    return 0;
}
