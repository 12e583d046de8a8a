#pragma once

#include "auth/client/auth_api.h"
#include "auth/store/auth_local_prefs.h"
#include "auth/store/auth_local_store.h"
#include "auth/store/saved_device_local_store.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

// What the account screens need of the application's session: the run's account client
// and stored login, the phone's saved-device file, and where a completed sign-in goes. The application's root state
// implements it; the sign-in screen, the account window and the account chip hold it.
class AccountSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Implemented by the application's root state")

public:
    using QObject::QObject;
    ~AccountSession() override;

    virtual AuthApi *authClient() const = 0;
    virtual const std::shared_ptr<AuthLocalStore> &loginStore() const = 0;
    virtual const AuthLocalPrefs &localPrefs() const = 0;
    // The phone's saved-device file; none where the session keeps no such file.
    virtual SavedDeviceLocalStore *savedDeviceStore() const { return nullptr; }

    // A sign-in (or registration) succeeded: the session takes over at once.
    virtual void signInCompleted(AuthClientSession session) = 0;
    Q_INVOKABLE virtual void continueOffline() = 0;
    // Opens an http or https address in the system browser; anything else is refused.
    Q_INVOKABLE virtual bool openWebAddress(const QUrl &url) const = 0;
};
