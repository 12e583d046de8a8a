#include "auth/auth_local_store.h"

QCoro::Task<> AuthLocalStore::clearSession()
{
    AuthLocalPrefs prefs = co_await load();
    prefs.keepSignedIn = false;
    prefs.token.reset();
    co_await save(std::move(prefs));
}
