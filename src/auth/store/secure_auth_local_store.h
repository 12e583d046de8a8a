#pragma once

#include "auth/store/auth_local_store.h"

// The login preferences on phones and tablets: the whole JSON form, password
// included, as one item of the platform's secure storage.
class SecureAuthLocalStore : public AuthLocalStore {
public:
    explicit SecureAuthLocalStore(std::shared_ptr<SecureKeyValueStorage> storage);

    QCoro::Task<AuthLocalPrefs> load() override;
    QCoro::Task<> save(AuthLocalPrefs prefs) override;

    static constexpr const char *kItem = "orvexdeck.auth.preferences";

private:
    std::shared_ptr<SecureKeyValueStorage> storage_;
};
