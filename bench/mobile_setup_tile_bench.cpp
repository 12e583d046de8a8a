// The phone onboarding's devices step at 390 x 844 (Android look): from a device's first
// discovery reply to the first presented frame that shows its tile, median over 50
// replies (each the first reply of a fresh run), against one 16.7 ms frame of a 60 Hz
// screen (bar <= 3).
#include "bench_median.h"
#include "hand_fed_discovery.h"
#include "mobile/setup/mobile_device_setup_controller.h"
#include "support/scripted_mobile_network_peer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

namespace {

// An item counts as shown when it and its ancestors are visible and opaque.
bool shown(QQuickItem *item, const QString &name)
{
    // The test runs at each level on the way down, so a hidden or faded ancestor rules out its
    // whole subtree even when the named item itself is opaque. An item halfway through a fade, at
    // opacity 0.5, does not count yet; the 0.99 limit accepts one that is opaque but for rounding.
    if (!item->isVisible() || item->opacity() < 0.99)
        return false;
    if (item->objectName() == name)
        return true;
    for (QQuickItem *child : item->childItems()) {
        if (shown(child, name))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QGuiApplication is constructed, so this has to come
    // first. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVEXDECK_TEST_RUNNER", "true");
    QGuiApplication app(argc, argv);

    ScriptedMobileNetwork phone(OrvexTargetPlatform::Android);
    phone.peer.answerValue(ScriptedMobileNetworkPeer::kScan,
                           QVariantList{ScriptedMobileNetworkPeer::record(QStringLiteral("ZQ-robot"), 80, true, true)});
    // Shared with the services below, so that main can feed replies into the streams kept here.
    auto discoverer = std::make_shared<HandFedDiscoverer>();
    std::shared_ptr<MobileNetworkAccess> access = phone.access;
    MobileDeviceSetupController::setServicesMaker([access, discoverer] {
        MobileDeviceSetupServices services;
        services.networkAccess = access;
        services.discoverer = discoverer;
        services.clock = HubClock::system();
        return services;
    });

    QQuickWindow window;
    window.resize(390, 844);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nMobileDeviceSetupScreen { isIOS: false }",
                      QUrl(QStringLiteral("qrc:/mobile_setup_tile_bench.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto *page = qobject_cast<QQuickItem *>(made.get());
    if (!page) {
        std::fprintf(stderr, "the screen did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    // This sets only the visual parent; the unique_ptr still owns the page and, declared last,
    // deletes it before the engine and the window go.
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(390, 844));
    window.show();
    auto *setup = page->property("setup").value<MobileDeviceSetupController *>();
    setup->nextStep();
    setup->scanWifi();
    spinFramesFor(window, 400);
    if (!setup->networkReady()) {
        std::fprintf(stderr, "the scripted hotspot was not joined\n");
        return 1;
    }

    std::vector<double> latencies;
    // 51 passes leave 50 samples, since pass 0 is not recorded. On entry the setup may stand
    // before step 2, so going back is conditional.
    for (int reply = 0; reply < 51; ++reply) {
        // A fresh run: back to the network step, then forward again, and the fade settles.
        if (setup->step() == 2)
            setup->goBack();
        spinFramesFor(window, 300);
        setup->nextStep();
        spinFramesFor(window, 400);
        if (setup->step() != 2 || !setup->discovering()) {
            std::fprintf(stderr, "no fresh discovery run (step %d)\n", setup->step());
            return 1;
        }
        // A new serial in each pass gives the tile a new object name, so a tile left from an
        // earlier pass cannot end the measurement: pass 7 looks only for mobile-device-S7.
        const QString serial = QStringLiteral("S") + QString::number(reply);
        const QString key = QStringLiteral("mobile-device-") + serial;
        QElapsedTimer clock;
        qint64 drawnAt = -1;
        // With the window as context, the slot runs on the window's thread, where the item tree
        // may be read. Only the first matching frame sets drawnAt.
        auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            if (drawnAt < 0 && shown(page, key))
                drawnAt = clock.nsecsElapsed();
        });
        // Started before the reply is added, so the handling of the reply counts as latency too.
        clock.start();
        discoverer->streams.back()->add({DiscoveredDevice{QStringLiteral("JETSON_NANO"), serial,
                                                          QHostAddress(QStringLiteral("10.0.0.5")), 9027,
                                                          QDateTime::currentDateTimeUtc(), false}});
        // Asking for an update in each turn keeps frames coming even when nothing in the scene
        // changes. After 10 s without the tile the loop gives up and drawnAt stays -1.
        while (drawnAt < 0 && clock.elapsed() < 10000) {
            window.requestUpdate();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        // The slot refers to this pass's local variables, so it must be gone before they are, and
        // before more frames are spun.
        QObject::disconnect(connection);
        discoverer->streams.back()->close();
        spinFramesFor(window, 50);
        if (drawnAt < 0) {
            std::fprintf(stderr, "the tile of reply %d was never drawn\n", reply);
            return 1;
        }
        if (reply > 0) // the first one also compiles the tile's views
            latencies.push_back(double(drawnAt) / 1e6);
    }
    MobileDeviceSetupController::setServicesMaker({});
    const double medianMs = median(latencies);
    std::printf("%zu replies: median %.1f ms from the first reply to the tile drawn\n", latencies.size(), medianMs);
    // A median of 33.4 ms prints 2.00; the bar of 3 lies at 50.1 ms.
    std::printf("ratio %.2f (median latency / 16.7 ms frame)\n", medianMs / 16.7);
    return 0;
}
