// The hub's first load with saved boards while the boards catalog and the picture warm-up
// never answer: the time from the account's answer to the first frame showing My Devices,
// as a ratio to the 2,000 ms the two waits allow (1200 ms catalog, 800 ms pictures). A
// ratio near 1 means the spinner ends when the caps say; a hub waiting for the stalled
// loads would never show the page.
#include "bench_median.h"
#include "hub/device_hub_state.h"
#include "hub/scripted_account.h"
#include "support/quick_item_search.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Notes when the account has answered the last of its two lists.
class TimedAccount : public ScriptedAccount {
public:
    // Borrowed from the run that owns it. It must be set before the first listDevices call, since
    // the answer reads it unchecked.
    QElapsedTimer *clock = nullptr;
    // Milliseconds on that clock, or -1 while the account has not answered.
    qint64 answeredAt = -1;
    QCoro::Task<std::vector<SavedDevice>> listDevices(QString token, QString series) override
    {
        // The task stays in a named local, so it lives in this coroutine's frame for as long as
        // the co_await is suspended.
        auto listing = ScriptedAccount::listDevices(std::move(token), std::move(series));
        std::vector<SavedDevice> devices = co_await listing;
        // A series listed alone does not count: two calls must be on record. The check on
        // answeredAt keeps the first stamp if the hub lists again later.
        if (listCalls.size() >= 2 && answeredAt < 0)
            answeredAt = clock->elapsed();
        co_return devices;
    }
};

const char *const kScene = R"(
import QtQuick
import OrvexDeck
Item {
    width: 1280; height: 820
    property DeviceHubState hubState: null
    JetsonExperienceScreen {
        anchors.fill: parent
        hubState: parent.hubState
        authToken: "token"
        accountUsername: "ada"
    }
}
)";

// Milliseconds from the account's answer to the first frame with My Devices on screen.
double oneRun(QQmlEngine &engine)
{
    QTemporaryDir dir;
    QElapsedTimer clock;
    clock.start();
    // Declared before the hub, which reaches it through a raw pointer, so it is destroyed after
    // the hub.
    TimedAccount account;
    account.clock = &clock;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    account.lists[QStringLiteral("jetson-raspberry-pi")] = {
        SavedDevice{QStringLiteral("r1"), QStringLiteral("jetson-raspberry-pi"), QStringLiteral("JETSON_NANO"),
                    QStringLiteral("S1"), QStringLiteral("10.255.0.5"), 22, QStringLiteral("jet"), now}};
    // The embedded list needs a board too: the frame check below looks for the embedded page of My
    // Devices.
    account.lists[QStringLiteral("embedded")] = {
        SavedDevice{QStringLiteral("b1"), QStringLiteral("embedded"), QStringLiteral("esp32-s3"),
                    QStringLiteral("esp32-s3"), QStringLiteral("-"), 0, QStringLiteral("-"), now}};

    // Nothing opens this gate, so both loads that wait on it stay suspended for the whole run. The
    // lambdas share its ownership.
    auto never = std::make_shared<TestGate>();
    DeviceHubServices services;
    services.store.authClient = [&account] { return &account; };
    services.store.accessToken = [] { return std::optional<QString>(QStringLiteral("token")); };
    services.store.embeddedProductLoader = [never]() -> QCoro::Task<QList<EmbeddedProductPtr>> {
        co_await never->wait();
        co_return QList<EmbeddedProductPtr>{};
    };
    services.store.pins = std::make_shared<FilePinnedDevicesStore>(dir.filePath(QStringLiteral("pins.json")));
    // The system clock makes the hub's waits pass in real time, which is what the run measures.
    services.store.clock = HubClock::system();
    services.store.ensureOwnAddressesLoaded = []() -> QCoro::Task<> { co_return; };
    services.reachability.clock = HubClock::system();
    // The probes answer at once without using the network, so they add no wait of their own to the
    // measured time.
    services.reachability.savedDeviceProbe = [](SavedDevice) -> QCoro::Task<SavedDeviceProbeAnswer> {
        co_return SavedDeviceProbeAnswer::Unreachable;
    };
    services.reachability.simulatorProbe = [](QString) -> QCoro::Task<bool> { co_return false; };
    services.reachability.resolveCandidates = [](QString host) -> QCoro::Task<QStringList> { co_return QStringList{host}; };
    services.warmPictures = [never](QStringList) -> QCoro::Task<> { co_await never->wait(); };

    DeviceHubState hub(services, DeviceHubLimits{});
    hub.setAuthToken(QStringLiteral("token"));

    QQuickWindow window;
    window.resize(1280, 820);
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/hub_bench_scene.qml")));
    // Passing the hub as an initial property sets it before the component is completed, so the
    // screen does not start on the null default.
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("hubState"), QVariant::fromValue(&hub)}})));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return -1;
    }
    // This sets only the visual parent; root still owns the scene and deletes it.
    root->setParentItem(window.contentItem());
    window.show();

    qint64 shownAt = -1;
    // With the window as context object the lambda runs on the window's own thread, even if a
    // render thread emits the signal, so shownAt needs no lock.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        // The phase alone is not enough, as it can change before the page is visible. Once shownAt
        // is set, later frames leave it alone.
        if (shownAt >= 0 || hub.phase() != QStringLiteral("myDevices"))
            return;
        for (QQuickItem *page : itemsNamed(window.contentItem(), QStringLiteral("my-devices-embedded")))
            if (page->isVisible())
                shownAt = clock.elapsed();
    });
    QElapsedTimer limit;
    limit.start();
    // Ten times the 2,000 ms allowed, so a hub that never leaves the spinner ends as a failed run.
    // Requesting updates keeps frameSwapped firing even when nothing on screen changes.
    while (shownAt < 0 && limit.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window.requestUpdate();
    }
    hub.close();
    // The scene goes while the hub it is bound to still exists; the pass through the event loop
    // then delivers what closing has posted.
    root.reset();
    QCoreApplication::processEvents();
    if (shownAt < 0 || account.answeredAt < 0)
        return -1;
    // An answer at 15 ms and a first frame at 2045 ms give 2030 ms. Building the scene before the
    // answer is not counted.
    return double(shownAt - account.answeredAt);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ORVEXDECK_TEST_RUNNER", "true");
    QGuiApplication app(argc, argv);
    // One engine serves all runs, so views compiled in the first are ready for the others.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));

    std::vector<double> runs;
    // Five runs, of which the last four count.
    for (int round = 0; round < 5; ++round) {
        const double ms = oneRun(engine);
        if (ms < 0) {
            std::fprintf(stderr, "My Devices was never shown\n");
            return 1;
        }
        if (round > 0) // the first run also compiles the views
            runs.push_back(ms);
        std::printf("run %d: %.0f ms from the account's answer to My Devices\n", round, ms);
    }
    const double spinner = median(runs);
    std::printf("median %.0f ms against the 2000 ms the catalog and picture caps allow\n", spinner);
    // The ratio stands alone on the last line: a median of 2050 ms prints 1.025.
    std::printf("%.3f\n", spinner / 2000.0);
    return 0;
}
