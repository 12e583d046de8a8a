#pragma once

#include "auth/account_session.h"
#include "auth/client/auth_api.h"
#include "auth/store/auth_local_store.h"
#include "auth/store/saved_device_local_store.h"
#include "common/save_chain.h"
#include "embedded/catalog/embedded_catalog_source.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "hub/embedded_products_loader.h"
#include "ui/platform/orvex_platform.h"
#include "updates/app_update_info.h"
#include "updates/app_updater.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the platform factory hands the root.
struct OrvexDeckAppConfig {
    // The platform whose layout is shown; none means the running platform.
    std::optional<OrvexTargetPlatform> platform;
    // Where the login preferences live; none shows the sign-in screen at once.
    std::shared_ptr<AuthLocalStore> loginStore;
    // Phones and tablets only: the devices kept on the device, for the phone layout.
    std::shared_ptr<SavedDeviceLocalStore> savedDeviceStore;
};

// The services the root creates and drives. Each is replaceable so the routing can
// be exercised without the network.
struct OrvexRootServices {
    // The run's one account client (account base address, 20 second time-out).
    std::function<std::unique_ptr<AuthApi>()> createAuthClient;
    // The start-up update check with the running version; empty skips it.
    std::function<QCoro::Task<std::optional<AppUpdateInfo>>(QString version)> checkForUpdates;
    // Opens an address in the system browser.
    std::function<void(const QUrl &)> openExternalUrl;
    // After every sign-in (and a validated stored login): the avatar cache makes the
    // session's account the active one and prefetches its avatar.
    std::function<void(const AuthClientSession &session, AuthApi &client)> prefetchAvatar;
    // On sign-out: the avatar cache has no active account any more.
    std::function<void()> clearActiveAvatar;
    // The boards catalog source, made at its first use; empty takes the application's
    // own choice (defaultEmbeddedCatalogSource).
    std::function<std::shared_ptr<EmbeddedCatalogSource>()> createEmbeddedCatalogSource;
    // At start-up with the running version, not awaited: confirms a just-installed update.
    std::function<void(QString version)> confirmUpdateStartup;
    // The in-place updater of an offered update.
    std::function<std::unique_ptr<AppUpdater>(const AppUpdateInfo &info)> createUpdater;
};

// The root state: decides what fills the window (loading view, sign-in, device hub,
// or the phone layout) and owns the account client and the login store for the run.
class OrvexDeckAppState : public AccountSession {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application entry point")

    Q_PROPERTY(bool showLogin READ showLogin NOTIFY changed)
    Q_PROPERTY(bool bootstrapping READ bootstrapping NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool mobileLayout READ mobileLayout CONSTANT)
    // The phone layout's look: iOS (true) or Android.
    Q_PROPERTY(bool isIOS READ isIOS CONSTANT)
    Q_PROPERTY(bool showWindowControls READ showWindowControls CONSTANT)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString token READ token NOTIFY changed)
    // The signed-in user as appUserVariant's map; empty offline.
    Q_PROPERTY(QVariantMap user READ user NOTIFY changed)
    Q_PROPERTY(QVariantMap loginPrefill READ loginPrefill NOTIFY changed)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
    Q_PROPERTY(QString updateVersion READ updateVersion NOTIFY changed)
    Q_PROPERTY(QString updateNotes READ updateNotes NOTIFY changed)
    Q_PROPERTY(AppUpdater *updater READ updater NOTIFY changed)
    // The hub's way to the boards catalog's products, and the catalog source the board
    // screens share (made at the first read).
    Q_PROPERTY(EmbeddedProductsLoader *embeddedProductsLoader READ embeddedProductsLoader CONSTANT)
    Q_PROPERTY(EmbeddedCatalogSourceHandle *embeddedCatalogSourceHandle READ embeddedCatalogSourceHandle CONSTANT)

public:
    OrvexDeckAppState(OrvexDeckAppConfig config, OrvexRootServices services, QObject *parent = nullptr);
    ~OrvexDeckAppState() override;

    // Starts the stored-login check and the update check (side by side).
    void initialize();

    bool showLogin() const { return showLogin_; }
    bool bootstrapping() const { return bootstrapping_; }
    bool signedIn() const { return session_.has_value(); }
    const std::optional<AuthClientSession> &session() const { return session_; }
    const AuthLocalPrefs &localPrefs() const override { return localPrefs_; }
    const std::optional<AppUpdateInfo> &updateInfo() const { return updateInfo_; }
    AuthApi *authClient() const override { return authClient_.get(); }
    const std::shared_ptr<AuthLocalStore> &loginStore() const override { return localStore_; }
    SavedDeviceLocalStore *savedDeviceStore() const override { return config_.savedDeviceStore.get(); }

    OrvexTargetPlatform targetPlatform() const { return targetPlatform_; }
    bool mobileLayout() const;
    bool isIOS() const { return targetPlatform_ == OrvexTargetPlatform::IOS; }
    bool showWindowControls() const;
    QString pageKey() const;
    QString username() const;
    QString email() const;
    QString token() const { return session_ ? session_->token : QString(); }
    QVariantMap user() const;
    QVariantMap loginPrefill() const;
    bool updateAvailable() const { return updateInfo_.has_value(); }
    QString updateVersion() const { return updateInfo_ ? updateInfo_->version : QString(); }
    QString updateNotes() const { return updateInfo_ ? updateInfo_->notes : QString(); }
    // Created when an update is found; stays for the run even when the banner goes.
    AppUpdater *updater() const { return updater_.get(); }

    // Callbacks handed to the screens; each takes effect at once.
    void signInCompleted(AuthClientSession session) override;
    Q_INVOKABLE void continueOffline() override;
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void backToLogin();
    void updateAccountUser(AppUser user);
    // The phone's account page hands the user as appUserVariant's map.
    Q_INVOKABLE void updateAccountUser(const QVariantMap &user);
    Q_INVOKABLE void updateRememberedPassword(QString password);
    Q_INVOKABLE void dismissUpdate();
    Q_INVOKABLE void openUpdateDownload();
    // Opens an http or https address in the system browser; anything else is refused.
    Q_INVOKABLE bool openWebAddress(const QUrl &url) const override;

    // The one boards catalog source of the run, shared by the board experiences and
    // the hub's product loader; chosen at the first call.
    std::shared_ptr<EmbeddedCatalogSource> embeddedCatalogSource();
    // The products of every series of that catalog, in catalog order.
    QCoro::Task<QList<EmbeddedProductPtr>> loadBoardProducts();
    EmbeddedProductsLoader *embeddedProductsLoader() const { return productsLoader_; }
    EmbeddedCatalogSourceHandle *embeddedCatalogSourceHandle();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> bootstrap();
    QCoro::Task<> checkForUpdates();
    void applyChange();
    // The gateway record while signed in, else the way to the sign-in screen.
    void publishGatewayCredentials();
    void prefetchAvatar();

    OrvexDeckAppConfig config_;
    OrvexRootServices services_;
    OrvexTargetPlatform targetPlatform_;
    std::unique_ptr<AuthApi> authClient_;
    std::shared_ptr<AuthLocalStore> localStore_;
    bool showLogin_ = true;
    bool bootstrapping_ = false;
    std::optional<AuthClientSession> session_;
    AuthLocalPrefs localPrefs_;
    std::optional<AppUpdateInfo> updateInfo_;
    std::shared_ptr<EmbeddedCatalogSource> embeddedCatalogSource_;
    std::unique_ptr<AppUpdater> updater_;
    EmbeddedProductsLoader *productsLoader_ = nullptr;
    EmbeddedCatalogSourceHandle *catalogHandle_ = nullptr;
    // The login store's writes that nobody awaits, queued so they can be flushed.
    SaveChain storeWrites_;
};
