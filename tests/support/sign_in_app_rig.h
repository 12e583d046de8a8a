#pragma once

#include "app/orvex_deck_app_state.h"
#include "app/orvex_root_view.h"
#include "auth/client/auth_http_client.h"
#include "auth/store/auth_local_store.h"
#include "auth/store/in_memory_secure_storage.h"
#include "auth/store/secure_auth_local_store.h"
#include "ui/platform/orvex_platform.h"
#include "support/coro_test_support.h"
#include "support/scoped_environment.h"

#include "fake_account_service.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The application root in a real window with a fresh profile, signing in against a
// loopback account service that knows one user, ada / pa55-word. Shared by the
// end-to-end test and the sign-in benchmark. In phone mode the root shows the phone
// layout in the given look, as ORVEXDECK_PHONE_LAYOUT makes it (the variable is set for
// the rig's life so theme and views agree), in a 390 by 844 window, with the phone's
// store over the given keychain.
namespace sign_in_rig {

// The phone home reads the forum and shows the featured picture as soon as it opens, and
// the resources tab reads the course catalogue: unless a test serves them itself, all
// point at a loopback port nobody listens on, so no test reaches out to the built-in
// addresses.
inline void keepPhoneSitesOnLoopback(ScopedEnvironment &environment)
{
    for (const char *name : {"ORVEXDECK_FORUM_URL", "ORVEXDECK_FEATURED_PICTURE_URL", "ORVEXDECK_COURSE_BASE_URL"}) {
        if (!qEnvironmentVariableIsSet(name))
            environment.set(name, QByteArray("http://127.0.0.1:1/"));
    }
}

struct PhoneMode {
    OrvexTargetPlatform platform = OrvexTargetPlatform::Android;
    std::shared_ptr<SecureKeyValueStorage> keychain = std::make_shared<InMemorySecureStorage>();
    QSize windowSize{390, 844};
};

// An item counts as shown when it and all its ancestors are visible and opaque.
inline QQuickItem *shownItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    if (!item->isVisible() || item->opacity() < 0.99)
        return nullptr;
    if (match(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = shownItem(child, match))
            return found;
    return nullptr;
}

inline QQuickItem *shownNamed(QQuickItem *root, const QString &name)
{
    return shownItem(root, [&](QQuickItem *item) { return item->objectName() == name; });
}

inline QQuickItem *shownTapTarget(QQuickItem *root, const QString &label)
{
    return shownItem(root, [&](QQuickItem *item) { return item->property("semanticLabel").toString() == label; });
}

struct SignInApp {
    std::optional<PhoneMode> phone;
    ScopedEnvironment phoneSites;
    FakeAccountService service;
    QTemporaryDir profile;
    std::shared_ptr<AuthLocalStore> store = phone
        ? std::shared_ptr<AuthLocalStore>(std::make_shared<SecureAuthLocalStore>(phone->keychain))
        : std::make_shared<AuthLocalStore>(profile.filePath(QStringLiteral("auth_prefs.json")),
                                           std::make_shared<InMemorySecureStorage>());
    QQuickWindow window;
    QQmlEngine engine;
    std::unique_ptr<OrvexDeckAppState> state;
    std::unique_ptr<QQuickItem> root;
    // ada's bearer token, for filling her account through the service's own API.
    QString accountToken;
    // Where the application looks for the account service; `prepare` may point it
    // elsewhere (a port nobody listens on).
    QUrl accountBase;

    explicit SignInApp(std::optional<PhoneMode> phoneMode = std::nullopt, std::function<void(SignInApp &)> prepare = {})
        : phone(std::move(phoneMode))
    {
        if (phone) {
            qputenv(kPhoneLayoutVariable, phone->platform == OrvexTargetPlatform::IOS ? "ios" : "android");
            keepPhoneSitesOnLoopback(phoneSites);
        }
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        ada.password = QStringLiteral("pa55-word");
        accountToken = service.addUser(ada);

        accountBase = service.baseUrl();
        if (prepare)
            prepare(*this);
        OrvexDeckAppConfig config;
        config.loginStore = store;
        if (phone)
            config.platform = phone->platform;
        OrvexRootServices services;
        const QUrl base = accountBase;
        services.createAuthClient = [base]() -> std::unique_ptr<AuthApi> {
            return std::make_unique<AuthHttpClient>(base, orvexApiHttpClient(base), std::chrono::seconds(20));
        };
        state = std::make_unique<OrvexDeckAppState>(std::move(config), std::move(services));
        window.resize(phone ? phone->windowSize : QSize(1440, 900));
        QString error;
        root = createOrvexRootView(engine, state.get(), window.contentItem(), &error);
        if (!root)
            qWarning("The root view did not load: %s", qPrintable(error));
        state->initialize();
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }

    ~SignInApp()
    {
        if (phone)
            qunsetenv(kPhoneLayoutVariable);
    }

    QQuickItem *waitFor(const QString &name, int limitMs = 15000)
    {
        QQuickItem *found = nullptr;
        spinUntil([&] { return (found = shownNamed(root.get(), name)) != nullptr; }, limitMs);
        return found;
    }

    // Scrolls the nearest scrolling view holding the item until the item is inside it, as
    // a person would before tapping (a selector wider than the phone, a long list).
    static void revealInScroller(QQuickItem *item)
    {
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (!up->inherits("QQuickFlickable"))
                continue;
            auto *content = up->property("contentItem").value<QQuickItem *>();
            const QRectF place = item->mapRectToItem(content, QRectF(QPointF(0, 0), item->size()));
            const QRectF seen(up->property("contentX").toReal(), up->property("contentY").toReal(), up->width(),
                              up->height());
            const auto into = [](qreal start, qreal size, qreal seenStart, qreal seenSize, qreal total) {
                if (start >= seenStart && start + size <= seenStart + seenSize)
                    return seenStart;
                return std::clamp<qreal>(start - (seenSize - size) / 2, 0, std::max<qreal>(0, total - seenSize));
            };
            up->setProperty("contentX", into(place.x(), place.width(), seen.x(), seen.width(),
                                             up->property("contentWidth").toReal()));
            up->setProperty("contentY", into(place.y(), place.height(), seen.y(), seen.height(),
                                             up->property("contentHeight").toReal()));
            return;
        }
    }

    // Clicks the item's centre once it stays put and takes input: a page still sliding in
    // on a busy machine would not take the click where it was aimed. Nothing to click is
    // a failure.
    void click(QQuickItem *item)
    {
        if (!item) {
            ADD_FAILURE() << "nothing shown to click";
            return;
        }
        revealInScroller(item);
        const QPointer<QQuickItem> target(item);
        const auto centre = [&] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        for (int check = 0; check < 40 && target; ++check) {
            const QPointF before = centre();
            QTest::qWait(40);
            if (target && centre() == before && item->isEnabled())
                break;
        }
        if (target)
            QTest::mouseClick(&window, Qt::LeftButton, {}, centre().toPoint());
    }

    void type(const QString &inputName, const QString &text)
    {
        QQuickItem *input = waitFor(inputName);
        if (!input)
            return;
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
    }

};

} // namespace sign_in_rig
