/*
 * Checks the application's root state without any views: which page it shows, when it publishes
 * credentials for the agent, and what it writes to the login store. RootFixture builds the state
 * with an in-memory store and a fake account client, and records what its callbacks are asked to
 * do. A test fills the store first, calls start(), usually waits with settle(), then acts on the
 * state and reads the recorded effects. The agent credentials are shared by the whole process, so
 * they carry over from one test to the next.
 */
#include "agent/agent_gateway_credentials.h"
#include "app/orvex_deck_app_state.h"
#include "support/coro_test_support.h"
#include "support/stub_auth_api.h"

#include <gtest/gtest.h>

namespace {

// The user is the same for any token, so tests tell sessions apart by token alone. The web session
// address is always filled in, which lets a test notice when it is dropped.
AuthClientSession sessionFor(const QString &token)
{
    AppUser user;
    user.id = QStringLiteral("u1");
    user.email = QStringLiteral("ada@orvexdeck.example");
    user.username = QStringLiteral("ada");
    return AuthClientSession{token, user, QStringLiteral("https://web.orvexdeck.example/s")};
}

// Keeps the preferences in memory, where a test can set them before start() and inspect them
// afterwards.
class FakeLoginStore : public AuthLocalStore {
public:
    AuthLocalPrefs stored;
    int saves = 0;
    // Borrowed, and null by default, in which case load() finishes without waiting. With a gate,
    // load() stays suspended until the gate opens, which holds the root in its bootstrap phase.
    TestGate *loadGate = nullptr;

    QCoro::Task<AuthLocalPrefs> load() override
    {
        if (loadGate)
            co_await loadGate->wait();
        co_return AuthLocalPrefs(stored); // copy: co_return of a member would move it

    }
    QCoro::Task<> save(AuthLocalPrefs prefs) override
    {
        // Counted on every call, so a test can tell "nothing was written" from "the same values
        // were written again".
        ++saves;
        stored = std::move(prefs);
        co_return;
    }
};

// Accepts one token and rejects the rest, counting the lookups.
class FakeAuthApi : public StubAuthApi {
public:
    QString acceptedToken;
    int currentUserCalls = 0;
    // Points to a flag in the test, because the client is destroyed along with the root and could
    // not be asked afterwards.
    bool *closed = nullptr;

    QCoro::Task<AuthClientSession> currentUser(QString token) override
    {
        // Counted before the token is looked at, so rejected lookups count as well.
        ++currentUserCalls;
        // Thrown inside a coroutine, the exception is kept in the task and reaches the caller
        // where it awaits the result.
        if (token != acceptedToken)
            throw std::runtime_error("rejected");
        co_return sessionFor(token);
    }
    void close() override
    {
        if (closed)
            *closed = true;
    }
};

// The callbacks capture this fixture, and state is declared last so that it is destroyed first,
// while the members those callbacks write to still exist.
struct RootFixture {
    std::shared_ptr<FakeLoginStore> store = std::make_shared<FakeLoginStore>();
    // Owned by the root state; set when the state asks for its client and no longer valid once the
    // state is reset.
    FakeAuthApi *api = nullptr;
    std::vector<QUrl> opened;
    std::vector<QString> prefetchedTokens;
    int avatarClears = 0;
    std::unique_ptr<OrvexDeckAppState> state;

    // Creates and initializes the state in one go, so the stored preferences and the load gate
    // have to be set before this call.
    void start(bool withStore = true, std::optional<OrvexTargetPlatform> platform = std::nullopt,
               std::function<QCoro::Task<std::optional<AppUpdateInfo>>(QString)> updates = {})
    {
        OrvexRootServices services;
        services.createAuthClient = [this] {
            // The raw pointer is taken before ownership passes to the state, so tests can still
            // reach the fake.
            auto client = std::make_unique<FakeAuthApi>();
            client->acceptedToken = QStringLiteral("good-token");
            api = client.get();
            return client;
        };
        services.checkForUpdates = std::move(updates);
        services.openExternalUrl = [this](const QUrl &url) { opened.push_back(url); };
        services.prefetchAvatar = [this](const AuthClientSession &session, AuthApi &client) {
            // The avatar has to be fetched through the root's own account client, not a second
            // one.
            EXPECT_EQ(&client, static_cast<AuthApi *>(api));
            prefetchedTokens.push_back(session.token);
        };
        services.clearActiveAvatar = [this] { ++avatarClears; };
        OrvexDeckAppConfig config{platform, withStore ? store : nullptr};
        state = std::make_unique<OrvexDeckAppState>(config, services);
        state->initialize();
    }

    // Needs an earlier start(). A timeout ends only this function; the calling test records the
    // failure but runs on.
    void settle()
    {
        ASSERT_TRUE(spinUntil([this] { return !state->bootstrapping(); }));
    }
};

// A complete remembered login in which only the token varies: nullopt means that none is stored,
// which is distinct from an empty one.
AuthLocalPrefs keepSignedInWith(std::optional<QString> token)
{
    AuthLocalPrefs prefs;
    prefs.rememberMe = true;
    prefs.account = QStringLiteral("ada");
    prefs.password = QStringLiteral("secret");
    prefs.keepSignedIn = true;
    prefs.token = std::move(token);
    return prefs;
}

} // namespace

TEST(RootState, StoredTokenThatValidatesOpensTheHubSignedIn)
{
    RootFixture root;
    root.store->stored = keepSignedInWith(QStringLiteral("good-token"));
    // Holds the load open so that the loading page can be observed; without the gate the bootstrap
    // might already be over at that check.
    TestGate gate;
    root.store->loadGate = &gate;
    root.start();
    EXPECT_EQ(root.state->pageKey(), "bootstrap-loading");
    gate.open();
    root.settle();

    EXPECT_EQ(root.state->pageKey(), "orvexdeck-main-screen");
    ASSERT_TRUE(root.state->signedIn());
    EXPECT_EQ(root.state->username(), "ada");
    const auto credentials = AgentGateway::credentials();
    ASSERT_TRUE(credentials.has_value());
    // The agent's key is the session token itself.
    EXPECT_EQ(credentials->apiKey, "good-token");
    EXPECT_EQ(credentials->endpoint, "https://account.orvexdeck.example:8443/api/ai/v1");
}

TEST(RootState, RejectedStoredTokenShowsSignInPrefilledAndClearsTheStoredSession)
{
    RootFixture root;
    root.store->stored = keepSignedInWith(QStringLiteral("expired-token"));
    root.start();
    root.settle();

    EXPECT_EQ(root.state->pageKey(), "login-screen");
    EXPECT_FALSE(root.state->signedIn());
    // The sign-in screen gets the preferences as loaded, keepSignedIn included.
    EXPECT_EQ(root.state->localPrefs(), keepSignedInWith(QStringLiteral("expired-token")));
    // The store no longer holds the token; account, password and rememberMe stay.
    EXPECT_FALSE(root.store->stored.keepSignedIn);
    // The token and the keep-signed-in choice are removed together, so the next start does not try
    // the rejected token again.
    EXPECT_FALSE(root.store->stored.token.has_value());
    EXPECT_EQ(root.store->stored.account, "ada");
    EXPECT_EQ(root.store->stored.password, "secret");
    EXPECT_FALSE(AgentGateway::credentials().has_value());
}

// Each case lacks one condition for automatic sign-in, and the result must be the sign-in page
// with no account request and no write to the store.
TEST(RootState, NoRequestIsMadeWithoutAUsableStoredToken)
{
    struct Case {
        const char *name;
        bool keepSignedIn;
        std::optional<QString> token;
    };
    // The last case carries the token that the fake would accept, so only the switched-off choice
    // can be what prevents the request.
    const Case cases[] = {
        {"empty token", true, QString()},
        {"no token", true, std::nullopt},
        {"keep-signed-in off", false, QStringLiteral("good-token")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RootFixture root;
        root.store->stored = keepSignedInWith(c.token);
        // keepSignedInWith() always turns this on, so the case's own value is set afterwards.
        root.store->stored.keepSignedIn = c.keepSignedIn;
        root.start();
        root.settle();
        EXPECT_EQ(root.api->currentUserCalls, 0);
        EXPECT_EQ(root.state->pageKey(), "login-screen");
        EXPECT_EQ(root.store->saves, 0);
    }
}

TEST(RootState, WithoutALoginStoreTheSignInScreenShowsAtOnce)
{
    RootFixture root;
    root.start(/*withStore=*/false);
    // No settle() here: without a store there is nothing to load, so the bootstrap must be over
    // when start() returns.
    EXPECT_FALSE(root.state->bootstrapping());
    EXPECT_EQ(root.state->pageKey(), "login-screen");
    // The remembered-password update has nowhere to write.
    root.state->updateRememberedPassword(QStringLiteral("new"));
    EXPECT_EQ(root.state->localPrefs().password, "");
}

TEST(RootState, OfflineSignInAndSignOutRoutes)
{
    RootFixture root;
    root.start();
    root.settle();
    ASSERT_EQ(root.state->pageKey(), "login-screen");

    root.state->continueOffline();
    EXPECT_EQ(root.state->pageKey(), "orvexdeck-main-screen");
    EXPECT_FALSE(root.state->signedIn());
    EXPECT_FALSE(AgentGateway::credentials().has_value());

    root.state->backToLogin();
    EXPECT_EQ(root.state->pageKey(), "login-screen");

    root.state->signInCompleted(sessionFor(QStringLiteral("fresh")));
    EXPECT_EQ(root.state->pageKey(), "orvexdeck-main-screen");
    ASSERT_TRUE(AgentGateway::credentials().has_value());
    EXPECT_EQ(AgentGateway::credentials()->apiKey, "fresh");

    // Gives sign-out a stored token to remove; the store was empty until now.
    root.store->stored = keepSignedInWith(QStringLiteral("fresh"));
    root.state->signOut();
    EXPECT_EQ(root.state->pageKey(), "login-screen");
    EXPECT_FALSE(AgentGateway::credentials().has_value());
    // The page and the credentials change at once, but the store is cleared by an asynchronous
    // save, hence the wait.
    ASSERT_TRUE(spinUntil([&] { return !root.store->stored.token.has_value(); }));
    EXPECT_FALSE(root.store->stored.keepSignedIn);
}

TEST(RootState, AccountAndPasswordUpdatesOnlyApplyWhereAllowed)
{
    RootFixture root;
    root.start();
    root.settle();
    root.state->continueOffline();

    AppUser renamed;
    renamed.username = QStringLiteral("grace");
    root.state->updateAccountUser(renamed);
    // Updating the user while offline must not create a session.
    EXPECT_FALSE(root.state->signedIn());

    root.state->updateRememberedPassword(QStringLiteral("new-password"));
    EXPECT_EQ(root.store->saves, 0) << "rememberMe is off: nothing is written";

    root.state->signInCompleted(sessionFor(QStringLiteral("t")));
    root.state->updateAccountUser(renamed);
    EXPECT_EQ(root.state->username(), "grace");
    // Only the user is replaced: the token stays, while the web session address that sessionFor()
    // filled in is dropped.
    EXPECT_EQ(root.state->session()->token, "t");
    EXPECT_FALSE(root.state->session()->webSessionUrl.has_value());
}

TEST(RootState, RememberedPasswordUpdateKeepsTheOtherPreferences)
{
    RootFixture root;
    root.store->stored = keepSignedInWith(QStringLiteral("good-token"));
    root.start();
    root.settle();

    root.state->updateRememberedPassword(QStringLiteral("changed"));
    // Validating the stored login writes nothing itself, so the first save counted is the password
    // update.
    ASSERT_TRUE(spinUntil([&] { return root.store->saves == 1; }));
    EXPECT_EQ(root.store->stored.password, "changed");
    EXPECT_EQ(root.store->stored.account, "ada");
    EXPECT_TRUE(root.store->stored.keepSignedIn);
    EXPECT_EQ(root.store->stored.token, QStringLiteral("good-token"));
}

TEST(RootState, UpdateBannerShowsOnceAndStaysDismissed)
{
    // The update check is skipped under the test runner; lift the marker for this case.
    const QByteArray marker = qgetenv("ORVEXDECK_TEST_RUNNER");
    // Lifted only around start(), where the state decides whether to check for updates.
    qunsetenv("ORVEXDECK_TEST_RUNNER");
    RootFixture root;
    QString askedVersion;
    // The body never suspends, so it has run to its end by the time the call returns and its
    // references to locals are not used later.
    root.start(true, std::nullopt, [&](QString version) -> QCoro::Task<std::optional<AppUpdateInfo>> {
        askedVersion = version;
        AppUpdateInfo info;
        info.version = QStringLiteral("1.0.1");
        info.url = QStringLiteral("https://downloads.orvexdeck.example/OrvexDeck-1.0.1.zip");
        co_return info;
    });
    // Put back before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests need the marker.
    qputenv("ORVEXDECK_TEST_RUNNER", marker);
    ASSERT_TRUE(spinUntil([&] { return root.state->updateAvailable(); }));
    EXPECT_EQ(askedVersion, "1.0.0-beta.35");
    EXPECT_EQ(root.state->updateVersion(), "1.0.1");

    root.state->openUpdateDownload();
    // Opening the download also dismisses the banner, so the second call below has nothing left to
    // open.
    EXPECT_FALSE(root.state->updateAvailable());
    ASSERT_EQ(root.opened.size(), 1u);
    EXPECT_EQ(root.opened.front().host(), "downloads.orvexdeck.example");

    root.state->openUpdateDownload();
    EXPECT_EQ(root.opened.size(), 1u) << "nothing brings the banner back";
}

TEST(RootState, UpdateCheckIsSkippedUnderTheTestRunner)
{
    RootFixture root;
    bool asked = false;
    // A working check is supplied, so if it is not asked, that is down to the marker, which has to
    // be set in the environment for this test.
    root.start(true, std::nullopt, [&](QString) -> QCoro::Task<std::optional<AppUpdateInfo>> {
        asked = true;
        co_return std::nullopt;
    });
    root.settle();
    EXPECT_FALSE(asked);
}

TEST(RootState, PhoneTargetUsesTheMobileLayoutAndPublishesNoCredentials)
{
    // Clears whatever an earlier test published; otherwise the last check could fail on
    // credentials that this root never set.
    AgentGateway::publish(std::nullopt);
    RootFixture root;
    root.start(true, OrvexTargetPlatform::IOS);
    root.settle();
    root.state->signInCompleted(sessionFor(QStringLiteral("phone-token")));
    EXPECT_TRUE(root.state->mobileLayout());
    EXPECT_FALSE(root.state->showWindowControls());
    EXPECT_FALSE(AgentGateway::credentials().has_value());
}

TEST(RootState, BootstrapFinishingAfterTheRootIsGoneChangesNothing)
{
    RootFixture root;
    TestGate gate;
    root.store->loadGate = &gate;
    root.store->stored = keepSignedInWith(QStringLiteral("good-token"));
    bool closed = false;
    root.start();
    // Set while the client still exists: api dangles once the state is reset.
    root.api->closed = &closed;
    root.state.reset();
    EXPECT_TRUE(closed) << "the root closes its account client when it goes";
    // Resumes the suspended load after the root has gone. The store lives on in the fixture, so
    // what is tested is that the continuation leaves the destroyed state alone.
    gate.open();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST(RootState, AvatarIsPrefetchedAfterEverySignInAndTheActiveAccountClearedOnSignOut)
{
    RootFixture root;
    root.store->stored = keepSignedInWith(QStringLiteral("good-token"));
    root.start();
    root.settle();
    // Comparing the whole list also proves that there was just one prefetch.
    EXPECT_EQ(root.prefetchedTokens, std::vector<QString>{QStringLiteral("good-token")}) << "validated stored login";

    root.state->signOut();
    EXPECT_EQ(root.avatarClears, 1);
    root.state->continueOffline();
    EXPECT_EQ(root.prefetchedTokens.size(), 1u) << "offline has no account";

    root.state->backToLogin();
    root.state->signInCompleted(sessionFor(QStringLiteral("fresh")));
    EXPECT_EQ(root.prefetchedTokens.back(), "fresh");
    EXPECT_EQ(root.state->pageKey(), "orvexdeck-main-screen");
}

TEST(RootState, RejectedStoredLoginPrefetchesNothing)
{
    RootFixture root;
    root.store->stored = keepSignedInWith(QStringLiteral("expired-token"));
    root.start();
    root.settle();
    EXPECT_TRUE(root.prefetchedTokens.empty());
}

TEST(RootState, BoardProductsComeFromOneCatalogSourceChosenAtFirstUse)
{
    RootFixture root;
    root.start(false);
    // Under the test runner the application's choice is the built-in catalog.
    const std::shared_ptr<EmbeddedCatalogSource> source = root.state->embeddedCatalogSource();
    ASSERT_NE(source, nullptr);
    // Compares the pointers, so a second, equal source would fail.
    EXPECT_EQ(root.state->embeddedCatalogSource(), source) << "one source per run";

    bool loaded = false;
    QList<EmbeddedProductPtr> products;
    // Kept in a named variable because the coroutine reads its captures through the lambda object,
    // which has to exist until the coroutine ends.
    auto load = [&]() -> QCoro::Task<> {
        products = co_await root.state->loadBoardProducts();
        // Set last, so that products is filled by the time the wait below sees it.
        loaded = true;
    };
    load();
    ASSERT_TRUE(spinUntil([&] { return loaded; }));
    ASSERT_FALSE(products.isEmpty());
    EXPECT_EQ(products.first()->id, QStringLiteral("orvex-esp32-devkit"));
}
