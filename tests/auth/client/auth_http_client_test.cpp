/*
 * Exercises AuthHttpClient against a fake account service on loopback, together with the date
 * parser, the record JSON and the exception text that belong to it. The network tests add a user
 * to obtain a token, run the client's coroutines to their end with awaitTask, then look at the
 * decoded result or at the requests the fake recorded. A parameterised fixture runs the same
 * expectations once per path family, the one the client chooses by probing /api/health before its
 * first account operation. The failure tests use scripted answers and misbehaving peers to pin
 * which exception, code and message reach the caller.
 */
#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "auth/client/iso_date_time.h"
#include "network/orvex_proxy.h"

#include "fake_account_service.h"
#include "network/web_address.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using Health = FakeAccountService::Health;

namespace {

// Json is an ordered_json, so the keys come back in the order they had in the body. Comparing the
// result with a vector therefore checks key order as well as names: an extra, missing or moved key
// fails.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// The base address goes to both layers, since the underlying HTTP client decides from the host
// whether a proxy applies. The 20 s default is meant not to expire; tests that wait for an expiry
// pass a shorter limit.
std::unique_ptr<AuthHttpClient> clientFor(const QUrl &base, std::chrono::milliseconds timeout = 20s)
{
    return std::make_unique<AuthHttpClient>(base, orvexApiHttpClient(base), timeout);
}

// The standard account of these tests. No avatar is set, which is why the first getAvatar on it
// finds nothing, and the Chinese bio shows that text outside ASCII survives the trip.
FakeAccountService::User ada()
{
    FakeAccountService::User user;
    user.email = QStringLiteral("ada@orvexdeck.example");
    user.username = QStringLiteral("ada");
    user.password = QStringLiteral("pa55-word");
    user.bio = QStringLiteral("你好");
    return user;
}

// Runs body and returns a copy of the AuthClientException it raised, so the caller can compare
// code and message. Any other exception type passes through uncaught. If nothing is thrown, the
// failure is recorded and an empty exception is returned, so the caller's own comparisons still
// run.
template<typename Body>
AuthClientException clientFailure(Body body)
{
    try {
        body();
    } catch (const AuthClientException &error) {
        return error;
    }
    ADD_FAILURE() << "no AuthClientException";
    return AuthClientException(QString());
}

// One parameter row: the points in which the two path families differ as far as these tests can
// see.
struct Family {
    const char *name;
    // The health answer to give so that the client settles on this family.
    Health health;
    const char *prefix; // path family of the five account operations
    // JSON key that carries the e-mail in code requests and password resets. Login does not use
    // it: both families send "account" there.
    const char *accountKey;
    // Value of "purpose" in a reset code request, and also what lastCode needs to find that code
    // in the fake.
    const char *resetPurpose;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Family. Without it, failures would print the parameter as raw bytes.
void PrintTo(const Family &family, std::ostream *out) { *out << family.name; }

// Every test gets a fresh service and client, so request and probe counts start from zero.
class AuthClientFamilies : public ::testing::TestWithParam<Family> {
protected:
    // The health answer is set before the client can send anything, because the client keeps the
    // first answer it gets for the rest of its life.
    void SetUp() override
    {
        service.setHealth(GetParam().health);
        token = service.addUser(ada());
        client = clientFor(service.baseUrl());
    }
    // The prefix already ends in a slash: path("login") is /api/sso/login for the unified row and
    // /api/auth/login for the legacy one.
    QString path(const char *operation) const { return QString::fromLatin1(GetParam().prefix) + QLatin1String(operation); }

    // Members are destroyed in reverse order, so with service declared first the client goes away
    // before the service it talks to.
    FakeAccountService service;
    QString token;
    std::unique_ptr<AuthHttpClient> client;
};

} // namespace

// Runs the five account operations in sequence on one client. The order matters: registration and
// reset each need the code that the step before them made the fake issue.
TEST_P(AuthClientFamilies, AccountOperationsUseTheirFamilysPathsAndBodies)
{
    const Family family = GetParam();
    const AuthClientSession session = awaitTask(client->login(QStringLiteral("ada"), QStringLiteral("pa55-word")));
    EXPECT_EQ(session.user.email, "ada@orvexdeck.example");
    EXPECT_EQ(session.user.bio, "你好");
    // ada() sets no creation date, so this value comes from the fake.
    EXPECT_EQ(session.user.createdAt, QDateTime(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC));
    ASSERT_TRUE(session.webSessionUrl.has_value());
    // ASSERT rather than EXPECT, because front() on the next line must not run on an empty list.
    ASSERT_EQ(service.requestsTo(path("login")).size(), 1);
    const auto login = service.requestsTo(path("login")).front();
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(keysOf(login.json()), (std::vector<std::string>{"account", "password"}));
    EXPECT_EQ(login.headers.value("content-type"), "application/json; charset=utf-8");
    // Login is what yields the token, so there is none to send yet.
    EXPECT_FALSE(login.headers.contains("authorization"));

    awaitTask(client->sendVerificationCode(QStringLiteral("new@orvexdeck.example")));
    // back() picks the latest request on this path. The reset code below goes to the same path, so
    // reading by position from the front would return this one again.
    const auto code = service.requestsTo(path("verification-code")).back().json();
    EXPECT_EQ(keysOf(code), (std::vector<std::string>{family.accountKey, "purpose"}));
    EXPECT_EQ(code["purpose"], "register");

    // Stands in for reading the mail: the fake files codes by address and purpose, and both must
    // match those of the request above.
    const QString sent = service.lastCode(QStringLiteral("new@orvexdeck.example"), QStringLiteral("register"));
    const AuthClientSession registered = awaitTask(client->registerAccount(
        QStringLiteral("new@orvexdeck.example"), QStringLiteral("newbie"), QStringLiteral("pw"), sent));
    EXPECT_EQ(registered.user.username, "newbie");
    const auto registration = service.requestsTo(path("register")).back().json();
    // The families differ in key names and in order: unified puts "name" last, legacy puts
    // "username" second.
    if (family.health == Health::Unified)
        EXPECT_EQ(keysOf(registration), (std::vector<std::string>{"account", "password", "code", "name"}));
    else
        EXPECT_EQ(keysOf(registration), (std::vector<std::string>{"email", "username", "password", "code"}));

    awaitTask(client->sendPasswordResetCode(QStringLiteral("ada@orvexdeck.example")));
    // For the unified row this is "forget", for the legacy row "password_reset"; the registration
    // request above used "register" in both.
    EXPECT_EQ(service.requestsTo(path("verification-code")).back().json()["purpose"], family.resetPurpose);
    const QString resetCode = service.lastCode(QStringLiteral("ada@orvexdeck.example"), QLatin1String(family.resetPurpose));
    awaitTask(client->resetPassword(QStringLiteral("ada@orvexdeck.example"), resetCode, QStringLiteral("new-pw")));
    EXPECT_EQ(keysOf(service.requestsTo(path("password-reset")).back().json()),
              (std::vector<std::string>{family.accountKey, "password", "code"}));
    // Looks at the account itself, so a well-formed request that changed nothing would still fail.
    EXPECT_EQ(service.user(QStringLiteral("ada"))->password, "new-pw");

    // Five account operations have run by now; the answer obtained for the first one served the
    // other four.
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/health")).size(), 1) << "one probe per client";
}

// An e-mail of two spaces counts as absent, so the username takes its place in "account" while
// still filling "name". The test sets no health value and scripts only the unified path, so it
// relies on the fake's default answer leading the client there.
TEST(AuthClientRegistration, UnifiedFormWithABlankEmailSendsTheUsernameAsAccountAndName)
{
    FakeAccountService service;
    auto client = clientFor(service.baseUrl());
    service.script("POST", QStringLiteral("/api/sso/register"), 200,
                   R"({"token":"t","user":{"id":"u9","email":"","username":"solo","createdAt":"2024-01-01"}})");
    awaitTask(client->registerAccount(QStringLiteral("  "), QStringLiteral("solo"), QStringLiteral("pw"), QStringLiteral("1")));
    const Json body = service.requestsTo(QStringLiteral("/api/sso/register")).back().json();
    EXPECT_EQ(body["account"], "solo");
    EXPECT_EQ(body["name"], "solo");
}

// These operations keep the same /api paths whichever family the health answer names, so the test
// body has no branch on the parameter and expects no probe at the end.
TEST_P(AuthClientFamilies, TokenOperationsAreTheSameInBothFamilies)
{
    const AuthClientSession me = awaitTask(client->currentUser(token));
    // currentUser also returns a session: it carries the token passed in but, unlike login, no web
    // session address.
    EXPECT_EQ(me.token, token);
    EXPECT_EQ(me.user.username, "ada");
    EXPECT_FALSE(me.webSessionUrl.has_value());
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/auth/me")).back().headers.value("authorization"),
              "Bearer " + token.toUtf8());

    EXPECT_EQ(awaitTask(client->updateUsername(token, QStringLiteral("ada2"))).username, "ada2");
    // The leading and trailing space must come back, so neither side may trim a bio.
    EXPECT_EQ(awaitTask(client->updateBio(token, QStringLiteral(" 有空格 "))).bio, " 有空格 ");

    // Query values are encoded: reserved characters reach the service intact.
    const QString oddName = QStringLiteral("a+b &c=中");
    // The odd name needs an account of its own, so the lambda takes ada() and replaces name and
    // e-mail. Left unencoded, the & would end the value after "a+b " and make "c=中" a separate
    // parameter, and the + could be read as a space.
    service.addUser([&] {
        auto user = ada();
        user.username = oddName;
        user.email = QStringLiteral("odd@orvexdeck.example");
        // The length is given explicitly: one byte 0x89 plus the nine of "PNG-bytes" make 10. 0x89
        // alone is not valid UTF-8, so the avatar has to travel as bytes, not as text.
        user.avatar = QByteArray("\x89PNG-bytes", 10);
        return user;
    }());
    const auto profile = awaitTask(client->publicProfile(token, oddName));
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->username, oddName);
    EXPECT_EQ(profile->avatar, QByteArray("\x89PNG-bytes", 10));
    // An unknown name is a normal result here, an empty optional, and not an exception.
    EXPECT_FALSE(awaitTask(client->publicProfile(token, QStringLiteral("nobody"))).has_value());

    EXPECT_FALSE(awaitTask(client->getAvatar(token)).has_value());
    // The 8 keeps the embedded zero byte; without a length the array would stop after "png".
    awaitTask(client->setAvatar(token, QByteArray("png\0data", 8)));
    EXPECT_EQ(awaitTask(client->getAvatar(token)), QByteArray("png\0data", 8));
    // Three avatar requests have been made: read, write, read. Index 1 is the write, so another
    // avatar call above this line would shift it.
    EXPECT_EQ(keysOf(service.requestsTo(QStringLiteral("/api/auth/avatar")).at(1).json()),
              (std::vector<std::string>{"image"}));

    const QString series = QStringLiteral("jetson-raspberry-pi");
    // The serial holds a space and a slash on purpose: it is sent in a JSON body here and in a
    // query when the device is deleted, and must come out as "SN 1/2" both times.
    awaitTask(client->saveDevice(token, series, QStringLiteral("dovrel"), QStringLiteral("SN 1/2"),
                                 QStringLiteral("192.168.1.20"), 22, QStringLiteral("pi")));
    const Json saved = service.requestsTo(QStringLiteral("/api/devices")).back().json();
    EXPECT_EQ(keysOf(saved), (std::vector<std::string>{"series", "productType", "serial", "host", "port", "username"}));
    // The port has to be a JSON number; the string "22" would fail here.
    EXPECT_TRUE(saved["port"].is_number_integer());
    const auto devices = awaitTask(client->listDevices(token, series));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.front().serial, "SN 1/2");
    EXPECT_EQ(devices.front().port, 22);
    awaitTask(client->deleteDevice(token, series, QStringLiteral("SN 1/2")));
    // Read before the next listDevices, which goes to the same path and would become the last
    // request.
    const auto deletion = service.requestsTo(QStringLiteral("/api/devices")).back();
    EXPECT_EQ(deletion.method, "DELETE");
    // The serial is expected as the second query item. QList::value gives an empty pair when the
    // index is out of range, so a missing item fails the comparison instead of crashing.
    EXPECT_EQ(deletion.query.queryItems(QUrl::FullyDecoded).value(1).second, "SN 1/2");
    EXPECT_TRUE(awaitTask(client->listDevices(token, series)).empty());

    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/health")).isEmpty()) << "token operations never probe";
}

// The suite prefix is left empty and the generator returns the family name, so tests end in
// /unified or /legacy. GoogleTest requires these names to be unique and to hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, AuthClientFamilies,
                         ::testing::Values(Family{"unified", Health::Unified, "/api/sso/", "account", "forget"},
                                           Family{"legacy", Health::Legacy, "/api/auth/", "email", "password_reset"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Two things at once: calls that overlap share one probe, and a health answer that is not the
// boolean true leads to the legacy paths.
TEST(AuthClientProbe, ConcurrentFirstCallsShareOneProbeAndOnlyTheBooleanTrueMeansUnified)
{
    FakeAccountService service;
    service.addUser(ada());
    service.setHealth(Health::UnifiedAsText);
    auto client = clientFor(service.baseUrl());
    // A QCoro task starts running when it is called, so both operations are under way before the
    // first awaitTask. Awaiting login before making the second call would no longer test sharing.
    auto first = client->login(QStringLiteral("ada"), QStringLiteral("pa55-word"));
    auto second = client->sendVerificationCode(QStringLiteral("ada@orvexdeck.example"));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/health")).size(), 1);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/auth/login")).size(), 1);
    // The probe is a plain GET without a body, so it must not announce a content type.
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/health")).front().headers.value("content-type").isEmpty());
}

// Falling back to legacy after an unanswered probe is valid for that call only and is not
// remembered as the client's family.
TEST(AuthClientProbe, AProbeWithoutAnAnswerFallsBackToLegacyAndIsAskedAgain)
{
    FakeAccountService service;
    service.addUser(ada());
    service.setHealth(Health::NoAnswer);
    // The 1 s limit keeps an unanswered probe from holding up the test for the default 20 s.
    auto client = clientFor(service.baseUrl(), 1s);
    awaitTask(client->login(QStringLiteral("ada"), QStringLiteral("pa55-word")));
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/auth/login")).size(), 1);

    // The same client now gets a real answer: the second login probes again, which makes two
    // health requests, and moves to the unified path.
    service.setHealth(Health::Unified);
    awaitTask(client->login(QStringLiteral("ada"), QStringLiteral("pa55-word")));
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/health")).size(), 2);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/sso/login")).size(), 1);

    // Once answered, the answer holds for the client's life.
    awaitTask(client->login(QStringLiteral("ada"), QStringLiteral("pa55-word")));
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/health")).size(), 2);
}

// Operation paths replace the base path, so /ignored/prefix vanishes. The base query survives only
// where the operation has no query of its own: tenant=t1 is sent with currentUser, but not with
// listDevices, which sends its own.
TEST(AuthClientAddress, BaseAddressKeepsSchemeHostPortAndQueryButNotItsPath)
{
    FakeAccountService service;
    const QString token = service.addUser(ada());
    QUrl base = service.baseUrl();
    base.setPath(QStringLiteral("/ignored/prefix"));
    base.setQuery(QStringLiteral("tenant=t1"));
    auto client = clientFor(base);
    awaitTask(client->currentUser(token));
    // Token operations do not probe, so the last recorded request is the operation itself.
    const auto me = service.requests().back();
    EXPECT_EQ(me.path, "/api/auth/me");
    EXPECT_EQ(me.query.queryItemValue(QStringLiteral("tenant")), "t1");
    awaitTask(client->listDevices(token, QStringLiteral("jetson-raspberry-pi")));
    EXPECT_FALSE(service.requests().back().query.hasQueryItem(QStringLiteral("tenant")))
        << "an operation's own query replaces the base address's";
}

TEST(AuthClientAddress, EnvironmentOverrideIsTrimmedAndBlankMeansBuiltIn)
{
    const QByteArray saved = qgetenv("ORVEXDECK_AUTH_BASE_URL");
    // Spaces rather than an empty value, so that the override has to be trimmed before it is found
    // to be blank.
    qputenv("ORVEXDECK_AUTH_BASE_URL", "   ");
    const QUrl builtIn = authServerBaseUri();
    EXPECT_EQ(builtIn.scheme(), "https");
    EXPECT_EQ(builtIn.port(), 8443);
    EXPECT_TRUE(builtIn.host().endsWith(QLatin1String(".example")));
    qputenv("ORVEXDECK_AUTH_BASE_URL", "  http://127.0.0.1:9911  ");
    EXPECT_EQ(authServerBaseUri(), QUrl(QStringLiteral("http://127.0.0.1:9911")));
    // The checks above are EXPECT, which do not leave the test, so a failed one still reaches this
    // line and later tests do not inherit the override.
    qputenv("ORVEXDECK_AUTH_BASE_URL", saved);
}

// The proxy variables point at a closed port, so a request sent through the proxy could not
// succeed. A working currentUser is therefore the proof of a direct connection.
TEST(AuthClientAddress, LoopbackHostsConnectDirectlyEvenWithProxyVariables)
{
    FakeAccountService service;
    const QString token = service.addUser(ada());
    OrvexProxyEnvironment proxied;
    const QString deadProxy = QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
    proxied.variables.insert(QStringLiteral("http_proxy"), deadProxy);
    proxied.variables.insert(QStringLiteral("HTTP_PROXY"), deadProxy);
    // The replacement environment is shared by the whole process. It must be in place before
    // clientFor runs, and it is taken out again after the loop so that later tests see the real
    // one.
    setOrvexProxyEnvironmentForTesting(proxied);
    for (const QString host : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
        SCOPED_TRACE(host.toStdString());
        QUrl base = service.baseUrl();
        // Only the host changes; the port remains that of the running fake.
        base.setHost(host);
        auto client = clientFor(base);
        EXPECT_EQ(awaitTask(client->currentUser(token)).user.username, "ada");
    }
    setOrvexProxyEnvironmentForTesting(std::nullopt);
    EXPECT_TRUE(isLoopbackHost(QStringLiteral("::1")));
    EXPECT_FALSE(isLoopbackHost(QStringLiteral("account.orvexdeck.example")));
}

// Table of failures that must arrive as AuthClientException. Some come from the connection itself,
// using peers set up below, others from a scripted status and body.
TEST(AuthClientFailures, EachFailureHasItsCodeAndMessage)
{
    FakeAccountService service;
    const QString token = service.addUser(ada());
    SilentTcpPeer silent;
    SilentTcpPeer hangingUp(/*closeOnRequest=*/true);
    UntrustedTlsPeer tls;
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));

    // One failure: how to provoke it and what the exception must then say.
    struct Case {
        const char *name;
        // A function and not a task, because a task would start while the table is being built.
        // Called inside the loop, each case installs its scripts just before its own request.
        std::function<QCoro::Task<>(void)> call;
        // Empty means the exception must carry no code at all, which differs from an empty string.
        std::optional<QString> code;
        QString message; // exact, or the prefix when endsWith is set
        QString endsWith;
    };
    auto meAt = [&](QUrl base, std::chrono::milliseconds timeout = 20s) {
        // A coroutine lambda reads its captures from the lambda object, not from the coroutine
        // frame. They are copied because the parameters of meAt end when it returns, and the
        // lambda itself stays in the cases table, which outlives the awaited task. The client is a
        // local of the coroutine, so it lives until the call ends.
        return [base, timeout, token]() -> QCoro::Task<> {
            auto client = clientFor(base, timeout);
            co_await client->currentUser(token);
        };
    };
    // Builds a call that meets a fixed answer. The same status and body are set on four endpoints,
    // so the operation passed in decides which one is hit. The service is captured by reference,
    // as it outlives the table.
    auto scripted = [&](int status, QByteArray body, std::function<QCoro::Task<>(AuthHttpClient &)> operation) {
        return [&service, status, body, operation]() -> QCoro::Task<> {
            // Drops the answers of the case before, which sit on the same endpoints.
            service.clearScripts();
            service.script("GET", QStringLiteral("/api/auth/me"), status, body);
            service.script("POST", QStringLiteral("/api/devices"), status, body);
            service.script("POST", QStringLiteral("/api/auth/profile"), status, body);
            service.script("POST", QStringLiteral("/api/auth/username"), status, body);
            auto client = clientFor(service.baseUrl());
            co_await operation(*client);
        };
    };
    auto me = [token](AuthHttpClient &client) -> QCoro::Task<> { co_await client.currentUser(token); };
    auto rename = [token](AuthHttpClient &client) -> QCoro::Task<> {
        co_await client.updateUsername(token, QStringLiteral("x"));
    };
    // Expected, without a code, for answers that are valid JSON of the wrong shape: a list, a bare
    // string, or a session lacking its user.
    const QString unavailable = QStringLiteral("账号服务暂时不可用，请稍后重试。");

    // The rules behind the rows: the limit appears in the text, so 1s gives （1 秒）; a message from
    // the service wins over the generic 请求失败。; a null message or code counts as missing. A 404
    // keeps the service's message for a rename, but for a bio it becomes profiles_unsupported.
    const Case cases[] = {
        {"time-out", meAt(silent.baseUrl(), 1s), QStringLiteral("network_timeout"),
         QStringLiteral("连接账号服务超时（1 秒）。请检查网络，或改用「在离线状态下使用」。"), {}},
        {"connection refused", meAt(refused), QStringLiteral("network_unreachable"),
         QStringLiteral("无法连接账号服务：服务器 127.0.0.1 拒绝了连接。请检查网络后重试。"), {}},
        {"untrusted certificate", meAt(tls.baseUrl()), QStringLiteral("network_tls"),
         QStringLiteral("与账号服务建立安全连接失败。若使用了代理或网络限制了访问，请调整后重试。"), {}},
        {"peer hangs up mid-exchange", meAt(hangingUp.baseUrl()), QStringLiteral("network_error"),
         QStringLiteral("账号服务连接中断：服务器 127.0.0.1 关闭了连接。"), {}},
        {"closed client",
         [&]() -> QCoro::Task<> {
             auto client = clientFor(service.baseUrl());
             // Closing before the call makes the operation itself report the closed client, with
             // the same code as a broken connection.
             client->close();
             co_await client->currentUser(token);
         },
         QStringLiteral("network_error"), QStringLiteral("账号服务连接中断：客户端已关闭。"), {}},
        {"plain http to a remote host", meAt(QUrl(QStringLiteral("http://account.orvexdeck.example"))),
         QStringLiteral("network_insecure"), QStringLiteral("账号服务地址必须使用 HTTPS："), {}},
        {"service error with message", scripted(401, R"({"error":"unauthorized","message":"登录已过期。"})", me),
         QStringLiteral("unauthorized"), QStringLiteral("登录已过期。"), {}},
        {"error code without message", scripted(400, R"({"error":"bad"})", me), QStringLiteral("bad"),
         QStringLiteral("请求失败。"), {}},
        {"null message and code", scripted(500, R"({"message":null,"error":null})", me), std::nullopt,
         QStringLiteral("请求失败。"), {}},
        {"username answered 404", scripted(404, R"({"message":"没有这个接口"})", rename), std::nullopt,
         QStringLiteral("没有这个接口"), {}},
        {"error answer that is a list", scripted(500, "[1,2]", me), std::nullopt, unavailable, {}},
        {"success that is not an object", scripted(200, "\"ok\"", me), std::nullopt, unavailable, {}},
        {"session without user", scripted(200, R"({"webSessionUrl":"x"})", me), std::nullopt, unavailable, {}},
        {"bio on an older service", scripted(404, "not even json",
                                              [token](AuthHttpClient &client) -> QCoro::Task<> {
                                                  // The body of this 404 is not JSON, yet the result
                                                  // is a coded exception, so the status must be judged
                                                  // before the body is decoded.
                                                  co_await client.updateBio(token, QStringLiteral("b"));
                                              }),
         QStringLiteral("profiles_unsupported"), QStringLiteral("当前服务端还不支持个人简介，待服务更新后即可填写。"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AuthClientException error = clientFailure([&] { awaitTask(c.call()); });
        EXPECT_EQ(error.code(), c.code);
        // A message ending in a full-width colon, as in the plain http row, is only a prefix; the
        // rest of the text is left unchecked. Rows with neither this ending nor a suffix must
        // match exactly.
        if (c.endsWith.isEmpty() && (c.message.endsWith(u'：')))
            EXPECT_TRUE(error.message().startsWith(c.message)) << error.message().toStdString();
        else if (!c.endsWith.isEmpty())
            EXPECT_TRUE(error.message().startsWith(c.message) && error.message().endsWith(c.endsWith)
                        && error.message().size() > c.message.size() + c.endsWith.size())
                << error.message().toStdString();
        else
            EXPECT_EQ(error.message(), c.message);
    }
}

// Answers that cannot be decoded raise something other than AuthClientException, so a caller that
// handles only that type would miss them. Contrast the rows above, where well-formed JSON of the
// wrong shape does give an AuthClientException.
TEST(AuthClientFailures, MalformedAnswersRaiseTheDecodersOwnErrors)
{
    FakeAccountService service;
    const QString token = service.addUser(ada());
    auto client = clientFor(service.baseUrl());
    struct Case {
        const char *name;
        QByteArray body;
        QByteArray contentType;
    };
    // The faults sit at different depths: no JSON at all, a field of the wrong type such as a
    // numeric message or id, a date that is no ISO date, and bytes that are not UTF-8.
    const Case cases[] = {
        {"empty body", "", "application/json"},
        {"not JSON", "<html>", "text/html"},
        {"mistyped message", R"({"message":5})", "application/json"},
        {"mistyped user id", R"({"user":{"id":1,"email":"e","username":"u","createdAt":"2024-01-01"}})", "application/json"},
        {"unparseable date", R"({"user":{"id":"1","email":"e","username":"u","createdAt":"yesterday"}})", "application/json"},
        {"malformed UTF-8", "{\"user\":\"\xff\xfe\"}", "application/json"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The mistyped message goes out with 400, since "message" belongs to an error answer. The
        // name is wrapped in a string_view because == on two char pointers would compare
        // addresses.
        service.script("GET", QStringLiteral("/api/auth/me"), std::string_view(c.name) == "mistyped message" ? 400 : 200,
                       c.body, c.contentType);
        // Set only by the general handler. The AuthClientException handler stands before it, so
        // that type is reported as a failure and can't count as the expected one.
        bool raisedOther = false;
        try {
            awaitTask(client->currentUser(token));
        } catch (const AuthClientException &error) {
            ADD_FAILURE() << error.toString().toStdString();
        } catch (const std::exception &) {
            raisedOther = true;
        }
        EXPECT_TRUE(raisedOther);
    }
}

TEST(AuthClientAnswers, OptionalValuesAndCharacterSets)
{
    FakeAccountService service;
    const QString token = service.addUser(ada());
    auto client = clientFor(service.baseUrl());

    // An empty string, null and an absent key all mean that there is no avatar.
    for (const char *body : {R"({"avatar":""})", R"({"avatar":null})", "{}"}) {
        service.script("GET", QStringLiteral("/api/auth/avatar"), 200, body);
        EXPECT_FALSE(awaitTask(client->getAvatar(token)).has_value()) << body;
    }

    // A missing "devices" list reads as no devices and not as an error.
    service.script("GET", QStringLiteral("/api/devices"), 200, "{}");
    EXPECT_TRUE(awaitTask(client->listDevices(token, QStringLiteral("s"))).empty());
    // The bare 7 is no object and is skipped, leaving one device. Its port 22.9 becomes 22, so the
    // fraction is cut; rounding would give 23.
    service.script("GET", QStringLiteral("/api/devices"), 200,
                   R"({"devices":[7,{"id":"d","seriesId":"s","productType":"p","serial":"n","host":"h","port":22.9,)"
                   R"("username":"pi","lastConnectedAt":"2024-05-01T10:00:00Z"}]})");
    const auto devices = awaitTask(client->listDevices(token, QStringLiteral("s")));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices.front().port, 22);

    // Without a charset, a body that is not application/json is read as ISO-8859-1.
    service.script("GET", QStringLiteral("/api/auth/me"), 400, "{\"message\":\"caf\xe9\"}", "text/plain");
    EXPECT_EQ(clientFailure([&] { awaitTask(client->currentUser(token)); }).message(), QStringLiteral("café"));
    // The bytes c3 a9 are é in UTF-8. As application/json they must be read that way; ISO-8859-1
    // would turn them into two characters.
    service.script("GET", QStringLiteral("/api/auth/me"), 400, "{\"message\":\"caf\xc3\xa9\"}", "application/json");
    EXPECT_EQ(clientFailure([&] { awaitTask(client->currentUser(token)); }).message(), QStringLiteral("café"));
    // The charset value is quoted, so the quotes have to be removed before the name is looked up.
    service.script("GET", QStringLiteral("/api/auth/me"), 400, "{\"message\":\"caf\xe9\"}",
                   "text/plain; charset=\"iso-8859-1\"");
    EXPECT_EQ(clientFailure([&] { awaitTask(client->currentUser(token)); }).message(), QStringLiteral("café"));
}

// An exception without a code prints the word null in its place, so the text always has two parts.
TEST(AuthClientException, TextFormPutsTheCodeFirst)
{
    EXPECT_EQ(AuthClientException(QStringLiteral("请求失败。"), QStringLiteral("bad")).toString(),
              "AuthClientException(bad, 请求失败。)");
    EXPECT_EQ(AuthClientException(QStringLiteral("请求失败。")).toString(), "AuthClientException(null, 请求失败。)");
}

// Parses each text and writes it back, which shows both what is accepted and how it is normalised.
TEST(AuthRecordsDates, AcceptedShapesAndTheirWrittenForm)
{
    struct Case {
        const char *text;
        const char *written; // nullptr: a format error
    };
    // An offset is converted to UTC: 10:11:12.5+02:00 becomes 08:11:12.500Z, and -0130 adds an
    // hour and a half to give 11:41:12. Without an offset the time stays as written and gets no Z.
    // Missing minutes or seconds become zero, and six fraction digits come out as three. Month 13,
    // a T with nothing after it and an empty text are refused.
    const Case cases[] = {
        {"2024-05-01", "2024-05-01T00:00:00.000"},
        {"20240501T101112Z", "2024-05-01T10:11:12.000Z"},
        {"2024-05-01 10:11:12.5+02:00", "2024-05-01T08:11:12.500Z"},
        {"2024-05-01T10:11:12,123456-0130", "2024-05-01T11:41:12.123Z"},
        {"2024-05-01T10:11", "2024-05-01T10:11:00.000"},
        {"2024-05-01T10", "2024-05-01T10:00:00.000"},
        {"2024-13-01", nullptr},
        {"May 1, 2024", nullptr},
        {"2024-05-01T", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Handled apart, because a null written form must not reach the string comparison below.
        if (!c.written) {
            EXPECT_THROW(parseIsoDateTime(QString::fromLatin1(c.text)), IsoDateFormatError);
            continue;
        }
        EXPECT_EQ(formatIsoDateTime(parseIsoDateTime(QString::fromLatin1(c.text))), c.written);
    }
}

// The fields are set by position, so reordering SavedDevice would break this initialiser or mix up
// its strings.
TEST(AuthRecordsJson, SavedDeviceRoundTripAndCopyWith)
{
    SavedDevice device{QStringLiteral("d1"), QStringLiteral("jetson-raspberry-pi"), QStringLiteral("dovrel"),
                       QStringLiteral("SN1"), QStringLiteral("10.0.0.2"), 22, QStringLiteral("pi"),
                       QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)};
    const Json json = AuthRecords::savedDeviceToJson(device);
    // Compared as text, so key order counts too, as does the date with three fraction digits and
    // Z.
    EXPECT_EQ(json.dump(), R"({"id":"d1","seriesId":"jetson-raspberry-pi","productType":"dovrel","serial":"SN1",)"
                           R"("host":"10.0.0.2","port":22,"username":"pi","lastConnectedAt":"2024-05-01T10:00:00.000Z"})");
    EXPECT_EQ(AuthRecords::savedDeviceFromJson(json), device);
    // Only host and port are given; date and serial, checked below, must carry over from the
    // original.
    const SavedDevice moved = device.copyWith(QStringLiteral("10.0.0.3"), 2222);
    EXPECT_EQ(moved.host, "10.0.0.3");
    EXPECT_EQ(moved.port, 2222);
    EXPECT_EQ(moved.lastConnectedAt, device.lastConnectedAt);
    EXPECT_EQ(moved.serial, device.serial);

    // A username of the wrong type yields an empty optional here, while a mistyped user id in a
    // session answer raises an error.
    EXPECT_FALSE(AuthRecords::publicProfileFromJson(Json{{"username", 3}, {"createdAt", "2024-01-01"}}).has_value());
}
