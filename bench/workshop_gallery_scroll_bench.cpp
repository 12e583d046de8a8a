// The workshop gallery of a board workbench listing 300 community firmware with covers,
// served by the loopback account service, in a fixed 1280 x 820 window: it is scrolled
// from the top to the end and back at 2,000 px/s, one step a frame, while the covers
// arrive. For each frame, the UI thread's own time (its CPU time) from the step to the
// end of the frame, which holds everything the application does for it (delegates,
// arriving covers, animations, sync and render: on the offscreen platform Qt Quick draws
// with its software renderer on this thread, and on a display the basic render loop keeps
// them here too) and leaves out the waits for the display. The longest of those frames
// against a 16.7 ms frame (bar: 1.0). The service runs on a thread of its own so its
// work is not counted; afterwards every cover must have been requested exactly once
// (scrolling back shows them from the picture cache), else the run fails.
#include "bench_ui_frame_times.h"

#include "auth/client/auth_http_client.h"
#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/workshop/workshop_http_client.h"
#include "embedded/workshop/workshop_media_cache.h"

#include "embedded/experience/embedded_boards_test_catalog.h"
#include "fake_account_service.h"
#include "support/quick_item_search.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace bench_ui_frame_times;
using Json = nlohmann::ordered_json;

constexpr int kFirmwares = 300;
constexpr double kStepPx = 2000.0 / 60.0;
const QString kListPath = QStringLiteral("/api/workshop/firmwares");

QString firmwareId(int index) { return QStringLiteral("fw-%1").arg(index, 3, 10, QLatin1Char('0')); }

QString coverPath(int index) { return kListPath + u'/' + firmwareId(index) + QStringLiteral("/media/cover"); }

// A photo-like 600 x 450 JPEG (the width the gallery asks for): a gradient with shapes
// and grain, different for each firmware.
QByteArray cover(int index)
{
    QImage image(600, 450, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 600, 450);
    gradient.setColorAt(0, QColor::fromHsv((index * 37) % 360, 160, 220));
    gradient.setColorAt(1, QColor::fromHsv((index * 37 + 120) % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    for (int shape = 0; shape < 12; ++shape) {
        painter.setBrush(QColor::fromHsv((index * 53 + shape * 29) % 360, 180, 200, 150));
        painter.drawEllipse(QPointF((index * 71 + shape * 97) % 600, (index * 43 + shape * 61) % 450), 20 + shape * 6,
                            14 + shape * 4);
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int((x * 7919u + y * 104729u + index * 31u) % 23u) - 11;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + grain, 255), qBound(0, qGreen(p) + grain, 255),
                           qBound(0, qBlue(p) + grain, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The account service on its own thread; calls run there and wait for it.
class ServiceThread {
public:
    ServiceThread()
    {
        anchor_.moveToThread(&thread_);
        thread_.start();
        run([this] { service_ = std::make_unique<FakeAccountService>(); });
    }
    ~ServiceThread()
    {
        run([this] { service_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&anchor_, work, Qt::BlockingQueuedConnection);
    }
    FakeAccountService &service() { return *service_; }

private:
    QThread thread_;
    QObject anchor_;
    std::unique_ptr<FakeAccountService> service_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);

    QTemporaryDir pictures;
    WorkshopMediaCache::diskDirectoryResolver = [path = pictures.path()] { return path; };

    ServiceThread server;
    QString token;
    QUrl base;
    server.run([&] {
        FakeAccountService &service = server.service();
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        token = service.addUser(ada);
        const qint64 newest = QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
        for (int i = 0; i < kFirmwares; ++i) {
            const Json record{{"id", firmwareId(i).toStdString()},
                              {"username", "ada"},
                              {"name", QStringLiteral("社区固件 %1").arg(i).toStdString()},
                              {"description", QStringLiteral("第 %1 个示例：灯光、舵机与传感器的组合").arg(i).toStdString()},
                              {"chip", "esp32"},
                              {"productIds", Json::array({"devkit"})},
                              {"size", 65536 + i},
                              {"downloads", i % 17},
                              {"createdAt", newest - qint64(i) * 3'600'000},
                              {"status", "approved"},
                              {"cover", Json{{"id", "cover"}}}};
            service.addWorkshopFirmware(record, QByteArray(64, 'x'), QStringLiteral("ada"));
            service.setWorkshopMedia(firmwareId(i), QStringLiteral("cover"), cover(i));
        }
        base = service.baseUrl();
    });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow { width: 1280; height: 820; visible: true\n"
                      "  property alias panel: panel\n"
                      "  color: OrvexTheme.palette.canvas\n"
                      "  EmbeddedWorkshopPanel { id: panel; anchors.fill: parent; anchors.margins: 24 } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *panel = window->property("panel").value<QQuickItem *>();
    auto *controller = panel->property("controller").value<EmbeddedWorkshopPanelController *>();
    const EmbeddedProductPtr product = boardsProduct(boardsProductJson(QStringLiteral("devkit")));
    controller->setApi(std::make_shared<WorkshopHttpClient>(base, orvexApiHttpClient(base)));
    controller->setProduct(product);
    controller->setProducts({product});
    controller->setUsername(QStringLiteral("ada"));
    controller->setToken(token);

    // Each frame is waited for in a running event loop, as the application's frames run:
    // the delegates the view lets go of are deleted there. Events processed from main()
    // outside any loop never run those deletions, and the scrolled-out delegates would
    // pile up for the script engine to mark at every collection.
    const auto nextFrame = [&] {
        QEventLoop loop;
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
    };
    const auto waitUntil = [&](const std::function<bool()> &done, int limitMs) {
        QElapsedTimer limit;
        limit.start();
        while (!done() && limit.elapsed() < limitMs)
            nextFrame();
        return done();
    };

    QQuickItem *gallery = nullptr;
    if (!waitUntil([&] {
            gallery = findItem(window->contentItem(), QStringLiteral("workshop-firmware-gallery"));
            return controller->loaded() && gallery && gallery->isVisible() && gallery->property("count").toInt() == kFirmwares;
        }, 20000)) {
        std::fprintf(stderr, "the gallery never listed %d firmware (loaded %d, error \"%s\")\n", kFirmwares,
                     int(controller->loaded()), qPrintable(controller->errorText()));
        return 1;
    }
    // The first screen's covers have arrived (and the card views are compiled).
    const auto requestsTo = [&](const QString &path) {
        qsizetype count = 0;
        server.run([&] { count = server.service().requestsTo(path).size(); });
        return count;
    };
    if (!waitUntil([&] { return requestsTo(coverPath(0)) == 1; }, 20000)) {
        std::fprintf(stderr, "the first cover was never requested\n");
        return 1;
    }
    for (int i = 0; i < 30; ++i)
        nextFrame();

    std::vector<double> uiThread;
    std::vector<double> wall;
    const auto scrollTo = [&](double target) {
        double y = gallery->property("contentY").toDouble();
        const double direction = target > y ? 1 : -1;
        while ((target - y) * direction > 0) {
            y = direction > 0 ? std::min(target, y + kStepPx) : std::max(target, y - kStepPx);
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            gallery->setProperty("contentY", y);
            nextFrame();
            uiThread.push_back(threadCpuMs() - cpuStart);
            wall.push_back(clock.nsecsElapsed() / 1e6);
        }
    };
    const double top = gallery->property("contentY").toDouble();
    const double end = gallery->property("originY").toDouble() + gallery->property("contentHeight").toDouble()
        - gallery->height();
    scrollTo(end);
    scrollTo(top);
    // Covers still on their way when the scroll ended come in; none is asked for again.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        nextFrame();

    int once = 0;
    int requests = 0;
    QStringList wrong;
    for (int i = 0; i < kFirmwares; ++i) {
        const qsizetype count = requestsTo(coverPath(i));
        requests += int(count);
        once += count == 1 ? 1 : 0;
        if (count != 1 && wrong.size() < 10)
            wrong.append(QStringLiteral("%1: %2").arg(firmwareId(i)).arg(count));
    }
    WorkshopMediaCache::instance().waitForDiskWrites();

    const bool software = window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    std::printf("%d firmware, %.0f px of gallery scrolled down and back in %zu frames of %.1f px (%s)\n", kFirmwares,
                end - top, uiThread.size(), kStepPx, software ? "software renderer" : "basic render loop");
    std::printf("cover requests: %d for %d covers, %d requested exactly once%s%s\n", requests, kFirmwares, once,
                wrong.isEmpty() ? "" : "; not once: ", qPrintable(wrong.join(QStringLiteral(", "))));
    const double longest = percentile(uiThread, 100);
    const auto over = std::count_if(uiThread.begin(), uiThread.end(), [](double ms) { return ms > kFrameMs; });
    std::printf("UI thread per frame: p50 %.2f ms, p99 %.2f ms, longest %.2f ms; %lld of %zu frames over 16.7 ms\n",
                percentile(uiThread, 50), percentile(uiThread, 99), longest, qlonglong(over), uiThread.size());
    std::printf("wall time per frame: p50 %.2f ms, p99 %.2f ms\n", percentile(wall, 50), percentile(wall, 99));
    std::printf("ratio (longest frame's UI thread time / 16.7 ms frame, bar <= 1.0): %.3f\n", longest / kFrameMs);
    return once == kFirmwares && requests == kFirmwares ? 0 : 1;
}
