#pragma once

#include "auth/store/auth_local_prefs.h"
#include "auth/store/secure_key_value_storage.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

// Where the login preferences live across starts: on the desktop a small file
// ("auth_prefs.json": rememberMe, account, keepSignedIn) with the remembered password
// and the session token as two keychain items. No operation reports a failure: an
// unreadable store loads as the default value, a failed write is lost silently.
class AuthLocalStore {
public:
    AuthLocalStore(QString filePath, std::shared_ptr<SecureKeyValueStorage> keychain);
    virtual ~AuthLocalStore();

    virtual QCoro::Task<AuthLocalPrefs> load();
    virtual QCoro::Task<> save(AuthLocalPrefs prefs);

    // Keeps rememberMe, account and password; drops keepSignedIn and the token.
    virtual QCoro::Task<> clearSession();

    static constexpr const char *kPasswordItem = "orvexdeck.auth.password";
    static constexpr const char *kTokenItem = "orvexdeck.auth.token";

protected:
    // For stores that keep the preferences elsewhere and override every operation.
    AuthLocalStore();

private:
    QString filePath_;
    std::shared_ptr<SecureKeyValueStorage> keychain_;
};
