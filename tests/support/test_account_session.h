#pragma once

#include "auth/account_session.h"

#include <memory>

// The root's account session as the account screens read it: a test's account client,
// no stored login, and sign-in, offline and browser requests that do nothing.
class TestAccountSession : public AccountSession {
public:
    explicit TestAccountSession(AuthApi *client) : client_(client) {}
    AuthApi *authClient() const override { return client_; }
    const std::shared_ptr<AuthLocalStore> &loginStore() const override { return store_; }
    const AuthLocalPrefs &localPrefs() const override { return prefs_; }
    void signInCompleted(AuthClientSession) override {}
    void continueOffline() override {}
    bool openWebAddress(const QUrl &) const override { return false; }

private:
    AuthApi *client_;
    std::shared_ptr<AuthLocalStore> store_;
    AuthLocalPrefs prefs_;
};
