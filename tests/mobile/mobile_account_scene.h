#pragma once

#include "auth/account_session.h"
#include "auth/client/auth_http_client.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/modal/orvex_modal_host.h"

#include "fake_account_service.h"
#include "common/signal_await.h"
#include "support/coro_test_support.h"
#include "support/stub_auth_api.h"
#include "support/test_account_session.h"
#include "support/test_pictures.h"
#include "support/quick_scene_driver.h"

#include <QTimer>

#include <chrono>
#include <memory>

// The phone's account page on a navigator of its own in a real window, over the loopback
// account service, which knows ada (ada@orvexdeck.example / pa55-word, an avatar). The
// scene stands in for the home: it pushes the page with the rig's callbacks and records
// what they receive; avatar choices come from `avatarFile` (empty: the choice is
// cancelled).
namespace mobile_account_scene {

inline const char *const kScene = R"(
import QtQuick
import OrvexDeck
Item {
    id: root
    property bool isIOS: false
    property AccountSession appState: null
    property Item overlay: layer
    property alias navigator: nav
    property var userUpdates: []
    property var passwords: []
    property int signOuts: 0
    property string avatarFile
    // The system's own file chooser instead of `avatarFile`.
    property bool systemPicker: false
    property var account: null

    function openAccount(token, user) {
        nav.pushPage(accountPage, {
            isIOS: root.isIOS, appState: root.appState, token: token, user: user,
            onSignOut: () => root.signOuts += 1,
            onUserUpdated: user => root.userUpdates = root.userUpdates.concat([user.username]),
            updateRememberedPassword: password => root.passwords = root.passwords.concat([password]),
            pickAvatar: root.systemPicker ? null : done => done(root.avatarFile.length > 0 ? root.avatarFile : null)
        })
        root.account = nav.currentItem
    }
    function back() { nav.popPage() }

    Component { id: accountPage; MobileAccountScreen {} }
    MobileNavigator {
        id: nav
        anchors.fill: parent
        isIOS: root.isIOS
        initialItem: Rectangle { objectName: "stand-in-home"; color: "#eef0f4" }
    }
    Item { id: layer; anchors.fill: parent; z: 10 }
    Item { id: toasts; anchors.fill: parent; z: 11 }
    Component.onCompleted: {
        OrvexModalHost.overlay = layer
        OrvexModalHost.backdrop = nav
        OrvexToasts.overlay = toasts
    }
}
)";



// The account client as the page uses it: the real one, whose answers it can hold back
// until `release` (a result that arrives after the page went).
class HeldAccountClient : public StubAuthApi {
public:
    explicit HeldAccountClient(AuthApi *client) : client_(client) { gate_.setSingleShot(true); }
    bool holding = false;
    // Each answer waits this long as well (a service farther away than loopback).
    std::chrono::milliseconds delay{0};
    void release() { gate_.start(0); }

    QUrl baseUri() const override { return client_->baseUri(); }
    QCoro::Task<AuthClientSession> currentUser(QString token) override
    {
        auto call = client_->currentUser(token);
        AuthClientSession session = co_await std::move(call);
        co_await hold();
        co_return session;
    }
    QCoro::Task<std::optional<QByteArray>> getAvatar(QString token) override
    {
        auto call = client_->getAvatar(token);
        std::optional<QByteArray> png = co_await std::move(call);
        co_await hold();
        co_return png;
    }
    QCoro::Task<AppUser> updateUsername(QString token, QString username) override
    {
        auto call = client_->updateUsername(token, username);
        AppUser user = co_await std::move(call);
        co_await hold();
        co_return user;
    }
    QCoro::Task<> setAvatar(QString token, QByteArray png) override
    {
        auto call = client_->setAvatar(token, png);
        co_await std::move(call);
        co_await hold();
    }
    QCoro::Task<> sendPasswordResetCode(QString email) override
    {
        auto call = client_->sendPasswordResetCode(email);
        co_await std::move(call);
        co_await hold();
    }
    QCoro::Task<> resetPassword(QString email, QString code, QString password) override
    {
        auto call = client_->resetPassword(email, code, password);
        co_await std::move(call);
        co_await hold();
    }

private:
    QCoro::Task<> hold()
    {
        if (delay.count() > 0) {
            // Precise: a coarse timer may end up to 5 % early or late, more than the
            // differences a measurement over this delay looks for.
            QTimer wait;
            wait.setTimerType(Qt::PreciseTimer);
            wait.setSingleShot(true);
            wait.start(delay);
            co_await nextSignal(&wait, &QTimer::timeout);
        }
        if (holding)
            co_await nextSignal(&gate_, &QTimer::timeout);
    }

    AuthApi *client_;
    QTimer gate_;
};

struct Toast {
    QString message;
    int tone = 0;
};

struct AccountRig {
    FakeAccountService service;
    AuthHttpClient client{service.baseUrl(), orvexApiHttpClient(service.baseUrl()), std::chrono::seconds(20)};
    HeldAccountClient held{&client};
    TestAccountSession session{&held};
    QuickSceneDriver scene{[](const std::function<bool()> &met) { return spinUntil(met, 10000); }};
    QString adaToken;
    QList<Toast> toasts;
    QMetaObject::Connection toastWatch;

    explicit AccountRig(bool isIOS, QSize size = QSize(390, 844))
    {
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        ada.password = QStringLiteral("pa55-word");
        ada.avatar = pngPicture(64, 64, Qt::darkCyan);
        adaToken = service.addUser(ada);
        EXPECT_TRUE(scene.loadScene(kScene, QStringLiteral("AccountScene.qml"),
                                    {{QStringLiteral("isIOS"), isIOS},
                                     {QStringLiteral("appState"), QVariant::fromValue<QObject *>(&session)}},
                                    size));
        toastWatch = QObject::connect(OrvexToasts::instance(), &OrvexToasts::currentChanged, [this] {
            if (QQuickItem *toast = OrvexToasts::instance()->current())
                toasts.append({toast->property("message").toString(), toast->property("tone").toInt()});
        });
    }
    ~AccountRig()
    {
        QObject::disconnect(toastWatch);
        // Each route plays its exit before the next one is on top.
        spinUntil([] {
            if (OrvexModalRoute *route = OrvexModalHost::instance()->topRoute())
                route->close();
            return OrvexModalHost::instance()->count() == 0;
        });
        OrvexModalHost::instance()->setOverlay(nullptr);
        OrvexModalHost::instance()->setBackdrop(nullptr);
        OrvexToasts::instance()->setOverlay(nullptr);
        scene.unload();
    }

    QQuickItem *root() const { return scene.root(); }

    // Pushes the page signed in as ada (or with the given token and user) and waits for it.
    bool open(const QString &token, const QVariantMap &user)
    {
        QMetaObject::invokeMethod(root(), "openAccount", Q_ARG(QVariant, token), Q_ARG(QVariant, user));
        const bool shown = scene.waitShown(QStringLiteral("mobile-account-content"));
        waitSettled();
        return shown;
    }
    // Taps land once a page's entrance or exit has ended.
    void waitSettled()
    {
        QObject *navigator = root()->property("navigator").value<QObject *>();
        spinUntil([&] { return !navigator->property("busy").toBool(); });
        scene.settle(300);
    }
    QObject *account() const
    {
        auto *page = root()->property("account").value<QObject *>();
        return page ? page->property("account").value<QObject *>() : nullptr;
    }
    QStringList userUpdates() const { return root()->property("userUpdates").toStringList(); }
    QStringList passwords() const { return root()->property("passwords").toStringList(); }
    int signOuts() const { return root()->property("signOuts").toInt(); }
    int requestsTo(const QString &path) const { return int(service.requestsTo(path).size()); }
    bool sawToast(const QString &message) const
    {
        for (const Toast &toast : toasts)
            if (toast.message == message)
                return true;
        return false;
    }
    // The shown texts of the page.
    QStringList texts() const { return scene.texts(QStringLiteral("mobile-account-screen")); }
};

inline QVariantMap adaRecord()
{
    return {{QStringLiteral("id"), QStringLiteral("1")},
            {QStringLiteral("email"), QStringLiteral("ada@orvexdeck.example")},
            {QStringLiteral("username"), QStringLiteral("ada")},
            {QStringLiteral("createdAt"), QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC)},
            {QStringLiteral("bio"), QString()}};
}

} // namespace mobile_account_scene
