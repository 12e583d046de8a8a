#pragma once

#include "auth/client/auth_http_client.h"
#include "auth/login/orvex_login_controller.h"
#include "auth/store/auth_local_store.h"
#include "auth/store/in_memory_secure_storage.h"
#include "auth/store/secure_auth_local_store.h"

#include "fake_account_service.h"
#include "support/await_task.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A sign-in controller wired to the loopback account service, which knows one user, ada
// (ada@orvexdeck.example / pa55-word). The desktop's store keeps a file beside an
// in-memory keychain; the phone's keeps the whole record in the in-memory keychain, and
// the controller follows the phone's rules.
struct LoginControllerRig {
    enum class Kind { Desktop, Phone };

    FakeAccountService service;
    AuthHttpClient client{service.baseUrl(), orvexApiHttpClient(service.baseUrl()), std::chrono::seconds(20)};
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStorage> keychain = std::make_shared<InMemorySecureStorage>();
    std::shared_ptr<AuthLocalStore> store;
    OrvexLoginController controller;
    std::vector<AuthClientSession> sessions;
    std::vector<std::optional<QString>> primed;
    QString adaToken;

    explicit LoginControllerRig(Kind kind = Kind::Desktop)
    {
        if (kind == Kind::Phone)
            store = std::make_shared<SecureAuthLocalStore>(keychain);
        else
            store = std::make_shared<AuthLocalStore>(dir.filePath(QStringLiteral("auth_prefs.json")), keychain);
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        ada.password = QStringLiteral("pa55-word");
        adaToken = service.addUser(ada);
        controller.setBackend(&client, store, [this](AuthClientSession session) { sessions.push_back(session); });
        controller.setPrimeWebSession([this](std::optional<QString> url) { primed.push_back(url); });
        controller.setPhoneRules(kind == Kind::Phone);
    }

    void typeLogin(const QString &account, const QString &password)
    {
        controller.setProperty("account", account);
        controller.setProperty("password", password);
    }
    void choose(bool rememberMe, bool keepSignedIn)
    {
        controller.setProperty("rememberMe", rememberMe);
        controller.setProperty("keepSignedIn", keepSignedIn);
    }
    AuthLocalPrefs stored() { return awaitTask(store->load()); }
};
