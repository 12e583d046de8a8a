#include "app/orvex_app.h"

#include "app/orvex_root_view.h"
#include "app/qt_chinese_translations.h"
#include "auth/avatar/account_avatar_cache.h"
#include "auth/client/auth_http_client.h"
#include "auth/store/keychain_secure_storage.h"
#include "auth/store/secure_auth_local_store.h"
#include "common/app_paths.h"
#include "embedded/catalog/default_embedded_catalog_source.h"
#include "host_channels/method_channel.h"
#include "host_channels/orvex_window_manager.h"
#include "mobile/native_shell/mobile_native_shell.h"
#include "ui/platform/orvex_platform_settings.h"
#include "ui/strands/orvex_strands.h"
#include "ui/theme/orvex_theme_controller.h"
#include "ui/window/orvex_window_actions.h"
#include "updates/app_installer.h"
#include "updates/app_update_checker.h"
#if defined(Q_OS_LINUX)
#include "ui/platform/linux/orvex_platform_settings_linux.h"
#endif

#include <QCoreApplication>
#include <QDBusConnection>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include "common/signal_await.h"

namespace {

// Lives for the run: the QML engine, the root state and the root item.
struct OrvexApplication {
    OrvexHostContext host;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<OrvexWindowManager> windowManager;
    std::unique_ptr<OrvexDeckAppState> state;
    std::unique_ptr<QQuickItem> root;
    // The root view's files, compiled ahead on the QML loader thread (kept for the run:
    // dropping one mid-load would drop its compiled types before the screen uses them).
    std::vector<std::unique_ptr<QQmlComponent>> compiling;
    // Released once the window has been revealed (or, on phones, has drawn its first
    // frame); work the first frames do not need waits for it.
    std::unique_ptr<QObject> revealGate = std::make_unique<QObject>();
};

OrvexApplication *&application()
{
    static OrvexApplication *app = nullptr;
    return app;
}

// Marks the window as shown to the user (its object name is set); deleting it unset
// means the run ended first.
constexpr auto kRevealedName = "revealed";

// The update check waits until the window has been revealed: loading the TLS backend
// and the system certificates is synchronous work that the first frames do not need.
QCoro::Task<std::optional<AppUpdateInfo>> checkForUpdatesAfterReveal(QPointer<QObject> revealGate, QString version)
{
    if (revealGate && revealGate->objectName().isEmpty())
        co_await nextSignal(revealGate.data(), &QObject::objectNameChanged);
    if (!revealGate || revealGate->objectName().isEmpty())
        co_return std::nullopt;
    // One checker per start-up check, closed as soon as it has answered.
    auto checker = std::make_shared<AppUpdateChecker>();
    QCoro::Task<std::optional<AppUpdateInfo>> checking = checker->check(version);
    std::optional<AppUpdateInfo> found = co_await std::move(checking);
    checker->close();
    co_return found;
}

OrvexRootServices productionServices(QPointer<QObject> revealGate)
{
    OrvexRootServices services;
    services.createAuthClient = []() -> std::unique_ptr<AuthApi> {
        const QUrl base = authServerBaseUri();
        return std::make_unique<AuthHttpClient>(base, orvexApiHttpClient(base), std::chrono::seconds(20));
    };
    services.openExternalUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    services.prefetchAvatar = [](const AuthClientSession &session, AuthApi &client) {
        prefetchAccountAvatar(*AccountAvatarCache::instance(), session, client);
    };
    services.clearActiveAvatar = [] { AccountAvatarCache::instance()->setActiveKey(std::nullopt); };
    services.createEmbeddedCatalogSource = defaultEmbeddedCatalogSource;
    services.checkForUpdates = [revealGate](QString version) {
        return checkForUpdatesAfterReveal(revealGate, std::move(version));
    };
    services.confirmUpdateStartup = [](QString version) { confirmUpdateStartup(version); };
    services.createUpdater = [](const AppUpdateInfo &info) { return std::make_unique<AppUpdater>(info); };
    return services;
}

OrvexWindowOptions mainWindowOptions()
{
    OrvexWindowOptions options;
    options.size = QSize(1440, 900);
    options.minimumSize = QSize(980, 700);
    options.center = true;
    options.background = Qt::transparent;
    options.title = QStringLiteral("OrvexDeck");
    options.hiddenTitleBar = true;
    return options;
}

// The phone layout on a desktop: a phone-sized window with the system's title bar that
// can be widened to tablet sizes, opaque, in the phone pages' own background.
OrvexWindowOptions phoneWindowOptions()
{
    OrvexWindowOptions options;
    options.size = QSize(390, 844);
    options.minimumSize = QSize(320, 568);
    options.center = true;
    options.background = OrvexPlatformSettings::instance()->systemDark() ? Qt::black : Qt::white;
    options.title = QStringLiteral("OrvexDeck");
    options.hiddenTitleBar = false;
    return options;
}

// Start-up timing for the start-up benchmark: when ORVEXDECK_STARTUP_TRACE is set the
// first frame presented with the window visible is reported on standard error.
void traceFirstVisibleFrame()
{
    if (!qEnvironmentVariableIsSet("ORVEXDECK_STARTUP_TRACE"))
        return;
    QTextStream(stderr) << "orvexdeck: first-visible-frame" << Qt::endl;
}

QCoro::Task<> revealWindow(OrvexWindowManager *windowManager)
{
    QPointer<OrvexWindowManager> wm(windowManager);
    wm->applyOptions(mainWindowOptions());
    for (int i = 0; i < 2 && wm; ++i)
        co_await wm->nextFrameEnd();
    if (!wm)
        co_return;
    wm->setOpacity(0);
    wm->show();
    wm->setIgnoreMouseEvents(false);
    wm->focus();
    for (int step = 1; step <= 8 && wm; ++step) {
        wm->setOpacity(step / 8.0);
        co_await wm->nextFrameEnd();
        if (step == 1)
            traceFirstVisibleFrame();
    }
}

// Not awaited by the caller. Connecting to the session bus blocks until the bus answers
// (without a bus, until the autolaunch attempt gives up, which can take a good part of a
// second and may already be under way on Qt's own D-Bus thread): the connection is made
// on a worker, and the settings start listening on the UI thread once it exists.
QCoro::Task<> startPlatformSettings()
{
#if defined(Q_OS_LINUX)
    QFuture<void> connecting = QtConcurrent::run([] { QDBusConnection::sessionBus(); });
    co_await connecting;
    OrvexLinuxPlatformSettings::start();
#endif
    co_return;
}

bool createRootView(OrvexApplication &app, OrvexDeckAppConfig config)
{
    app.state = std::make_unique<OrvexDeckAppState>(std::move(config), productionServices(app.revealGate.get()));
    // The state starts first: a stored login that is read without waiting (none, or a
    // file without keychain items to fetch) has settled before the view is made, which
    // then opens on its page instead of fading to it from the loading view.
    app.state->initialize();
    QString error;
    app.root = createOrvexRootView(*app.engine, app.state.get(), app.host.window->contentItem(), &error);
    if (!app.root) {
        qCritical().noquote() << "OrvexDeck: the root view failed to load:" << error;
        QCoreApplication::exit(1);
        return false;
    }
    return true;
}

} // namespace

QCoro::Task<> runOrvexApp(OrvexHostContext host, OrvexDesktopFactory desktop, OrvexMobileFactory mobile)
{
    auto *app = new OrvexApplication{host, std::make_unique<QQmlEngine>(), nullptr, nullptr, nullptr};
    application() = app;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [app] {
        app->root.reset();
        app->state.reset();
        delete app;
        application() = nullptr;
    });
    app->compiling = startCompilingOrvexRootView(*app->engine);
    app->windowManager = std::make_unique<OrvexWindowManager>(host.window);
    OrvexWindowActions::setTargets(host.channels, app->windowManager.get());
    // The phone layout's native shell bridge calls the host on the same channels.
    MobileNativeShell::setChannels(host.channels);

    co_await OrvexThemeController::instance()->load();

    // Both layouts speak Chinese, and so do Qt's own dialogs (the desktop keeps the
    // host's English locale for numbers and dates all the same).
    installQtChineseTranslations();

    const OrvexTargetPlatform platform = runningTargetPlatform();
    if (!isDesktopTargetPlatform(platform)) {
        QPointer<OrvexWindowManager> wm = app->windowManager.get();
        // The phone layout runs in Chinese (the desktop keeps the host's English locale).
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        if (!createRootView(*app, mobile(platform)))
            co_return;
        startPlatformSettings();
        QPointer<QObject> gate = app->revealGate.get();
        co_await nextSignal(host.window, &QQuickWindow::frameSwapped);
        // A phone shows its window itself; on a desktop the host's window is revealed
        // and takes input once its first frame is drawn.
        if (wm) {
            wm->applyOptions(phoneWindowOptions());
            wm->setOpacity(1);
            wm->show();
            wm->setIgnoreMouseEvents(false);
            wm->focus();
        }
        if (gate)
            gate->setObjectName(QString::fromLatin1(kRevealedName));
        co_return;
    }

    // Loading the strands shader starts now; views and the warm-up pick it up later.
    OrvexStrandsEngine::instance()->precache();
    if (!createRootView(*app, desktop()))
        co_return;
    QPointer<QQuickWindow> window = host.window;
    QPointer<OrvexWindowManager> wm = app->windowManager.get();
    QPointer<QObject> gate = app->revealGate.get();
    // The window is revealed only after the first frame of the root view.
    co_await nextSignal(window.data(), &QQuickWindow::frameSwapped);
    // The platform settings arrive asynchronously anyway; they start once the first
    // frame is drawn.
    startPlatformSettings();
    if (wm)
        co_await revealWindow(wm.data());
    if (!gate)
        co_return; // the run has ended
    app->compiling.push_back(startCompilingOrvexHub(*app->engine));
    gate->setObjectName(QString::fromLatin1(kRevealedName));
}

void orvexAppMain(OrvexHostContext host)
{
    OrvexDesktopFactory desktop = [] {
        auto store = std::make_shared<AuthLocalStore>(OrvexPaths::applicationSupportFile(QStringLiteral("auth_prefs.json")),
                                                      std::make_shared<KeychainSecureStorage>());
        return OrvexDeckAppConfig{std::nullopt, std::move(store)};
    };
    OrvexMobileFactory mobile = [](OrvexTargetPlatform platform) {
        auto store = std::make_shared<SecureAuthLocalStore>(std::make_shared<KeychainSecureStorage>());
        auto devices = std::make_shared<SavedDeviceLocalStore>(
            OrvexPaths::applicationSupportFile(QStringLiteral("saved_devices.json")));
        return OrvexDeckAppConfig{platform, std::move(store), std::move(devices)};
    };
    runOrvexApp(host, std::move(desktop), std::move(mobile));
}
