/*
 * Holds the account, login and update state behind the root view and turns it into the page to
 * show. The constructor creates the account client and the product loader; initialize() then
 * starts the stored-login check and the update check, two coroutines that run on without being
 * awaited. Changes to session_, showLogin_, localPrefs_ or updateInfo_ end in applyChange(), which
 * publishes the gateway credentials and then emits changed(). A coroutine or callback may outlive
 * the object, so each holds a QPointer to it or its own copy of what it needs.
 */
#include "app/orvex_deck_app_state.h"

#include "agent/agent_gateway_credentials.h"
#include "common/environment.h"
#include "embedded/catalog/default_embedded_catalog_source.h"
#include "network/orvex_app_version.h"
#include "network/web_address.h"

// config_ is declared before targetPlatform_, so it is already filled when its platform is read
// here; reordering the members would break that.
OrvexDeckAppState::OrvexDeckAppState(OrvexDeckAppConfig config, OrvexRootServices services, QObject *parent)
    : AccountSession(parent)
    , config_(std::move(config))
    , services_(std::move(services))
    , targetPlatform_(config_.platform.value_or(runningTargetPlatform()))
{
    if (services_.createAuthClient)
        authClient_ = services_.createAuthClient();
    localStore_ = config_.loginStore;
    // Set before initialize() runs, so the first page shown is the loading view and not a flash of
    // the sign-in screen.
    bootstrapping_ = localStore_ != nullptr;
    QPointer<OrvexDeckAppState> self(this);
    productsLoader_ = new EmbeddedProductsLoader(
        [self]() -> QCoro::Task<QList<EmbeddedProductPtr>> {
            if (!self)
                co_return QList<EmbeddedProductPtr>{};
            auto loading = self->loadBoardProducts();
            co_return co_await loading;
        },
        this);
}

OrvexDeckAppState::~OrvexDeckAppState()
{
    if (authClient_)
        authClient_->close();
    if (updater_)
        updater_->dispose();
}

void OrvexDeckAppState::initialize()
{
    if (localStore_)
        bootstrap();
    checkForUpdates();
    // While the stored login is still being checked there is no session, so on a desktop layout
    // this publishes the way to the sign-in screen.
    publishGatewayCredentials();
}

bool OrvexDeckAppState::mobileLayout() const { return !isDesktopTargetPlatform(targetPlatform_); }

bool OrvexDeckAppState::showWindowControls() const
{
    // The desktop layout always passes the macOS platform style.
    return isDesktopTargetPlatform(targetPlatform_);
}

// bootstrapping_ is tested first because showLogin_ starts out true. With a login store the key
// goes from bootstrap-loading to orvexdeck-main-screen when the stored token is accepted,
// otherwise to login-screen.
QString OrvexDeckAppState::pageKey() const
{
    if (bootstrapping_)
        return QStringLiteral("bootstrap-loading");
    if (showLogin_)
        return QStringLiteral("login-screen");
    return QStringLiteral("orvexdeck-main-screen");
}

QString OrvexDeckAppState::username() const { return session_ ? session_->user.username : QString(); }

QString OrvexDeckAppState::email() const { return session_ ? session_->user.email : QString(); }

QVariantMap OrvexDeckAppState::loginPrefill() const
{
    return {
        {QStringLiteral("account"), localPrefs_.account},
        {QStringLiteral("password"), localPrefs_.password},
        {QStringLiteral("rememberMe"), localPrefs_.rememberMe},
        {QStringLiteral("keepSignedIn"), localPrefs_.keepSignedIn},
    };
}

QCoro::Task<> OrvexDeckAppState::bootstrap()
{
    // The object may be destroyed during any co_await below. self reveals that, and the local
    // store pointer keeps the login store usable for clearSession() even then.
    QPointer<OrvexDeckAppState> self(this);
    std::shared_ptr<AuthLocalStore> store = localStore_;
    const AuthLocalPrefs prefs = co_await store->load();

    std::optional<AuthClientSession> validated;
    if (self && prefs.keepSignedIn && prefs.token && !prefs.token->isEmpty()) {
        bool valid = false;
        try {
            if (authClient_) {
                const QString token = *prefs.token;
                validated = co_await authClient_->currentUser(token);
                // Reached only if currentUser() did not throw. Without an account client valid
                // stays false as well, and the stored session is cleared.
                valid = true;
            }
        } catch (...) {
            // A rejected token, a network failure or a malformed answer all mean "not valid".
        }
        if (!valid) {
            validated.reset();
            co_await store->clearSession();
        }
    }
    if (!self)
        co_return;

    // The in-memory copy is the one loaded; it is not re-read after clearing.
    localPrefs_ = prefs;
    bootstrapping_ = false;
    const bool signedIn = validated.has_value();
    if (validated) {
        session_ = std::move(validated);
        showLogin_ = false;
    }
    applyChange();
    if (signedIn)
        prefetchAvatar();
}

QCoro::Task<> OrvexDeckAppState::checkForUpdates()
{
    if (OrvexEnvironment::underTestRunner() || !services_.checkForUpdates)
        co_return;
    QPointer<OrvexDeckAppState> self(this);
    // A copy of the callable, because services_ is destroyed with the object while the check may
    // still be running.
    auto check = services_.checkForUpdates;
    std::optional<AppUpdateInfo> found;
    try {
        const QString version = orvexAppVersion();
        if (services_.confirmUpdateStartup)
            services_.confirmUpdateStartup(version); // not awaited
        QCoro::Task<std::optional<AppUpdateInfo>> checking = check(version);
        found = co_await std::move(checking);
    } catch (...) {
        // A failing check is not reported.
    }
    if (!self || !found)
        co_return;
    // Comes before found is moved into updateInfo_, and before applyChange(), so the updater
    // already exists when the update is announced.
    if (services_.createUpdater)
        updater_ = services_.createUpdater(*found);
    updateInfo_ = std::move(found);
    applyChange();
}

void OrvexDeckAppState::signInCompleted(AuthClientSession session)
{
    session_ = std::move(session);
    showLogin_ = false;
    applyChange();
    prefetchAvatar();
}

void OrvexDeckAppState::prefetchAvatar()
{
    if (session_ && authClient_ && services_.prefetchAvatar)
        services_.prefetchAvatar(*session_, *authClient_);
}

// Leaves no session but showLogin_ false, so pageKey() gives the main screen while signedIn() is
// false.
void OrvexDeckAppState::continueOffline()
{
    session_.reset();
    showLogin_ = false;
    applyChange();
}

// Clearing the store goes through the write queue, behind a password save that is still waiting.
// localPrefs_ is not touched, so loginPrefill() keeps offering the same values.
void OrvexDeckAppState::signOut()
{
    if (localStore_) {
        std::shared_ptr<AuthLocalStore> store = localStore_;
        storeWrites_.enqueue([store]() { return store->clearSession(); }); // not awaited
    }
    if (services_.clearActiveAvatar)
        services_.clearActiveAvatar();
    session_.reset();
    showLogin_ = true;
    applyChange();
}

// session_ is kept: only the page changes, unlike signOut().
void OrvexDeckAppState::backToLogin()
{
    showLogin_ = true;
    applyChange();
}

void OrvexDeckAppState::updateAccountUser(AppUser user)
{
    if (!session_)
        return;
    // The web-session address belongs to the sign-in that produced it.
    session_ = AuthClientSession{session_->token, std::move(user), std::nullopt};
    applyChange();
}

void OrvexDeckAppState::updateAccountUser(const QVariantMap &user)
{
    if (std::optional<AppUser> record = appUserFromVariant(user))
        updateAccountUser(std::move(*record));
}

QVariantMap OrvexDeckAppState::user() const { return session_ ? appUserVariant(session_->user) : QVariantMap(); }

void OrvexDeckAppState::updateRememberedPassword(QString password)
{
    if (!localPrefs_.rememberMe || !localStore_)
        return;
    localPrefs_.password = std::move(password);
    std::shared_ptr<AuthLocalStore> store = localStore_;
    // A snapshot by value, so later changes to localPrefs_ do not reach a write still waiting in
    // the queue.
    const AuthLocalPrefs prefs = localPrefs_;
    storeWrites_.enqueue([store, prefs]() { return store->save(prefs); }); // not awaited
    applyChange();
}

void OrvexDeckAppState::dismissUpdate()
{
    if (!updateInfo_)
        return;
    updateInfo_.reset();
    applyChange();
}

void OrvexDeckAppState::openUpdateDownload()
{
    if (!updateInfo_)
        return;
    // Copied first because reset() destroys the string. The offer is withdrawn even if
    // openWebAddress() then refuses the address.
    const QString address = updateInfo_->url;
    updateInfo_.reset();
    applyChange();
    openWebAddress(QUrl(address, QUrl::StrictMode));
}

void OrvexDeckAppState::applyChange()
{
    // Published before the signal, so handlers of changed() find the gateway matching the new
    // session.
    publishGatewayCredentials();
    Q_EMIT changed();
}

void OrvexDeckAppState::publishGatewayCredentials()
{
    // Only the desktop layout publishes the gateway record.
    if (mobileLayout())
        return;
    // A session without an account client counts as signed out here, since the base address comes
    // from the client.
    if (!session_ || !authClient_) {
        AgentGateway::publish(std::nullopt);
        // The callback is handed out of this object and may be called after its destruction, hence
        // the QPointer instead of a plain this.
        AgentGateway::publishSignInRoute([self = QPointer<OrvexDeckAppState>(this)] {
            if (self)
                self->backToLogin();
        });
        return;
    }
    AgentGateway::publishSignInRoute({});
    AgentGateway::publish(AgentGatewayCredentials{
        session_->token,
        authClient_->baseUri().toString() + QStringLiteral("/api/ai/v1"),
    });
}

std::shared_ptr<EmbeddedCatalogSource> OrvexDeckAppState::embeddedCatalogSource()
{
    if (!embeddedCatalogSource_) {
        embeddedCatalogSource_ = services_.createEmbeddedCatalogSource ? services_.createEmbeddedCatalogSource()
                                                                        : defaultEmbeddedCatalogSource();
    }
    return embeddedCatalogSource_;
}

EmbeddedCatalogSourceHandle *OrvexDeckAppState::embeddedCatalogSourceHandle()
{
    // Created once and owned by this object. The QML property is CONSTANT, so every read has to
    // give the same pointer.
    if (!catalogHandle_)
        catalogHandle_ = new EmbeddedCatalogSourceHandle(embeddedCatalogSource(), this);
    return catalogHandle_;
}

QCoro::Task<QList<EmbeddedProductPtr>> OrvexDeckAppState::loadBoardProducts()
{
    // The local shared pointer keeps the source alive across the suspension; nothing after the
    // co_await touches this object.
    const std::shared_ptr<EmbeddedCatalogSource> source = embeddedCatalogSource();
    auto loading = source->loadCatalog();
    const EmbeddedCatalogPtr catalog = co_await std::move(loading);
    co_return catalog->allProducts();
}

// A true result means the address was handed to openExternalUrl, not that a browser opened it.
bool OrvexDeckAppState::openWebAddress(const QUrl &url) const
{
    if (!isBrowsableWebAddress(url) || !services_.openExternalUrl)
        return false;
    services_.openExternalUrl(url);
    return true;
}
