#pragma once

#include "auth/auth_local_prefs.h"

#include <qcoro/qcorotask.h>

// Where the login preferences live across starts. No operation reports a failure:
// an unreadable store loads as the default value, a failed write is lost silently.
class AuthLocalStore {
public:
    virtual ~AuthLocalStore() = default;

    virtual QCoro::Task<AuthLocalPrefs> load() = 0;
    virtual QCoro::Task<> save(AuthLocalPrefs prefs) = 0;

    // Keeps rememberMe, account and password; drops keepSignedIn and the token.
    virtual QCoro::Task<> clearSession();
};
