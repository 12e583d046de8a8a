/*
 * Turns account operations into JSON requests and their answers into records. Operations with one
 * fixed path call send directly; login, registration, the two code requests and the password reset
 * go through sendAccountRequest, which waits for the health probe and then lets a builder choose
 * the path and body keys for the API family. send assembles URL, headers and body, while
 * AuthHttpExchange performs the exchange and checks the status. The HTTP client and the probe
 * outcome are shared between calls, so code that needs members after a wait reaches them through a
 * QPointer.
 */
#include "auth/client/auth_http_client.h"

#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_exchange.h"
#include "common/environment.h"
#include "network/orvex_http_client.h"
#include "network/web_address.h"

#include <QNetworkProxy>

using Json = nlohmann::ordered_json;
using AuthRecords::jsonText;
using AuthRecords::toJson;

namespace {

// Reserved for documentation (.example): nothing is reached unless configured.
constexpr auto kBuiltInBaseUri = "https://account.orvexdeck.example:8443";

// Used when an answer is a JSON object but lacks the token or user it must carry; thrown without
// an error code.
const QString kUnavailable = QStringLiteral("账号服务暂时不可用，请稍后重试。");

// dump gives UTF-8, matching the charset that send declares. The bytes are copied, since text ends
// with this function.
QByteArray jsonBytes(const Json &value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Escapes everything but letters, digits and - . _ ~, so a value such as a&b becomes a%26b and
// cannot end its query parameter early.
QByteArray percentEncoded(const QString &text) { return QUrl::toPercentEncoding(text); }

// The reference points into object or to one shared null value, so object must outlive it. On a
// value that is not an object, find gives end and the result is null too, which lets callers cover
// absent and wrongly typed members with a single type test.
const Json &memberOrNull(const Json &object, const char *key)
{
    static const Json absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

// A missing, non-string or empty address counts as no web session instead of failing the whole
// answer.
std::optional<QString> webSessionUrlFrom(const Json &answer)
{
    const Json &value = memberOrNull(answer, "webSessionUrl");
    if (value.is_string() && !value.get_ref<const std::string &>().empty())
        return jsonText(value);
    return std::nullopt;
}

AppUser userFrom(const Json &answer)
{
    const Json &user = memberOrNull(answer, "user");
    if (!user.is_object())
        throw AuthClientException(kUnavailable);
    return AuthRecords::appUserFromJson(user);
}

// Token and user are both checked before anything is converted, so an answer missing either gives
// no session. The web-session address may be absent.
AuthClientSession sessionFrom(const Json &answer)
{
    const Json &token = memberOrNull(answer, "token");
    if (!token.is_string() || !memberOrNull(answer, "user").is_object())
        throw AuthClientException(kUnavailable);
    return AuthClientSession{jsonText(token), userFrom(answer), webSessionUrlFrom(answer)};
}

} // namespace

// What send needs for one call. The path replaces any path in the base address, query pairs are
// held unencoded, a token adds the authorization header, and a body adds the JSON content type.
struct AuthHttpClient::Request {
    QByteArray method;
    QString path;
    QList<std::pair<QString, QString>> query;
    std::optional<QString> token;
    std::optional<Json> body;
};

QUrl authServerBaseUri()
{
    if (const auto configured = OrvexEnvironment::nonBlank("ORVEXDECK_AUTH_BASE_URL"))
        return QUrl(*configured);
    return QUrl(QString::fromLatin1(kBuiltInBaseUri));
}

std::unique_ptr<QNetworkAccessManager> orvexApiHttpClient(const QUrl &baseUri)
{
    if (!isLoopbackHost(baseUri.host()))
        return createOrvexHttpClient();
    auto client = std::make_unique<QNetworkAccessManager>();
    // Set explicitly because a manager without its own proxy falls back to the application-wide
    // one, which could route loopback traffic elsewhere.
    client->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    return client;
}

AuthHttpClient::AuthHttpClient(QUrl baseUri, std::unique_ptr<QNetworkAccessManager> http,
                               std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , baseUri_(std::move(baseUri))
    , http_(std::move(http))
    , timeout_(timeout)
{
}

AuthHttpClient::~AuthHttpClient() = default;

// Destroys the manager at once. Exchanges hold it through a QPointer, which turns null here
// instead of dangling; a second call does nothing.
void AuthHttpClient::close() { http_.reset(); }

// notFound decides what a 404 means: Check leaves it to the ordinary status check,
// ProfilesUnsupported raises its own code, and GivesNone gives an empty result. Only GivesNone can
// give none, so callers using the other modes dereference the result without testing it.
QCoro::Task<std::optional<Json>> AuthHttpClient::send(Request request, NotFound notFound)
{
    QUrl url = baseUri_;
    url.setPath(request.path);
    if (!request.query.isEmpty()) {
        // Pairs are encoded one by one and then joined: series x and serial "1 2" give
        // series=x&serial=1%202.
        QByteArray query;
        for (const auto &[name, value] : request.query) {
            if (!query.isEmpty())
                query += '&';
            query += percentEncoded(name) + '=' + percentEncoded(value);
        }
        url.setQuery(QString::fromLatin1(query));
    }

    AuthHttpExchange::Headers headers;
    std::optional<QByteArray> body;
    if (request.body) {
        headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json; charset=utf-8"));
        body = jsonBytes(*request.body);
    }
    if (request.token)
        headers.append(std::pair<QByteArray, QByteArray>("authorization", "Bearer " + request.token->toUtf8()));

    // Arguments are named locals: GCC 12 mishandles temporaries inside co_await expressions.
    QPointer<QNetworkAccessManager> http(http_.get());
    // The client may be destroyed while this waits, so no member is touched afterwards; answer and
    // notFound live in the coroutine frame.
    const AuthHttpExchange::Answer answer =
        co_await AuthHttpExchange::send(http, request.method, url, headers, body, timeout_);

    // The special 404 cases are settled before checkResponse, so the body of such an answer is not
    // parsed and need not be JSON.
    if (answer.status == 404 && notFound == NotFound::GivesNone)
        co_return std::nullopt;
    if (answer.status == 404 && notFound == NotFound::ProfilesUnsupported) {
        throw AuthClientException(QStringLiteral("当前服务端还不支持个人简介，待服务更新后即可填写。"),
                                  QStringLiteral("profiles_unsupported"));
    }
    co_return AuthHttpExchange::checkResponse(answer);
}

QCoro::Task<bool> AuthHttpClient::usesUnifiedAccount()
{
    if (!probe_) {
        probe_ = std::make_shared<SharedOutcome<bool>>();
        runProbe(probe_); // shared by every caller until it answers
    }
    co_return co_await SharedOutcome<bool>::wait(probe_);
}

// Holds its own share of the outcome, so callers already waiting are answered even if the client
// is destroyed or probe_ is replaced meanwhile. The catch lets failures run on to succeed; without
// it a failed probe would leave those callers waiting.
QCoro::Task<> AuthHttpClient::runProbe(std::shared_ptr<SharedOutcome<bool>> probe)
{
    QPointer<AuthHttpClient> self(this);
    QUrl url = baseUri_;
    url.setPath(QStringLiteral("/api/health"));
    bool unified = false;
    bool answered = false;
    try {
        QPointer<QNetworkAccessManager> http(http_.get());
        const QByteArray method = "GET";
        const AuthHttpExchange::Headers noHeaders;
        const std::optional<QByteArray> noBody;
        const AuthHttpExchange::Answer answer =
            co_await AuthHttpExchange::send(http, method, url, noHeaders, noBody, timeout_);
        // Set before decoding, so a reply that is not JSON still counts as an answer and settles
        // this client on the legacy family.
        answered = true;
        const Json health = AuthHttpExchange::decodeJson(answer);
        // Only the JSON value true selects the unified family; a missing member, the number 1 or
        // the text "true" reads as legacy.
        unified = health.is_object() && memberOrNull(health, "unifiedAccount") == Json(true);
    } catch (...) {
        // Any failure reads as the legacy family for this call.
    }
    // Only an answer the service actually gave is kept; after a time-out or a network
    // failure the next call asks again instead of staying on the legacy paths.
    if (!answered && self && self->probe_ == probe)
        self->probe_.reset();
    probe->succeed(unified);
}

// Learns the API family first and then calls build once, so operations need only describe their
// two request forms. The client can be destroyed during the first wait, hence the check of self
// before sending.
QCoro::Task<Json> AuthHttpClient::sendAccountRequest(std::function<Request(bool unified)> build)
{
    QPointer<AuthHttpClient> self(this);
    const bool unified = co_await usesUnifiedAccount();
    if (!self)
        throw AuthHttpExchange::closedClientFailure();
    Request request = build(unified);
    const std::optional<Json> answer = co_await self->send(std::move(request));
    // send ran in Check mode, which gives a value or throws, so the dereference holds. Parentheses
    // copy the value, where braces could wrap it in a one-element array.
    co_return Json(*answer);
}

QCoro::Task<AuthClientSession> AuthHttpClient::login(QString account, QString password)
{
    // build runs only after the probe has answered. Capturing by reference works because account
    // and password are by-value parameters, kept in this coroutine's frame while it waits. The
    // other builders rely on the same rule.
    std::function<Request(bool)> build = [&](bool unified) {
        return Request{"POST", unified ? QStringLiteral("/api/sso/login") : QStringLiteral("/api/auth/login"), {}, {},
                       Json{{"account", toJson(account)}, {"password", toJson(password)}}};
    };
    const Json answer = co_await sendAccountRequest(std::move(build));
    co_return sessionFrom(answer);
}

QCoro::Task<AuthClientSession> AuthHttpClient::registerAccount(QString email, QString username, QString password,
                                                               QString code)
{
    std::function<Request(bool)> build = [&](bool unified) {
        if (unified) {
            // The unified API takes a single account: an email of two spaces with username ann
            // registers ann, while a non-blank email is sent untrimmed. The username also travels
            // as name in both cases.
            const QString account = email.trimmed().isEmpty() ? username : email;
            return Request{"POST", QStringLiteral("/api/sso/register"), {}, {},
                           Json{{"account", toJson(account)},
                                {"password", toJson(password)},
                                {"code", toJson(code)},
                                {"name", toJson(username)}}};
        }
        return Request{"POST", QStringLiteral("/api/auth/register"), {}, {},
                       Json{{"email", toJson(email)},
                            {"username", toJson(username)},
                            {"password", toJson(password)},
                            {"code", toJson(code)}}};
    };
    const Json answer = co_await sendAccountRequest(std::move(build));
    co_return sessionFrom(answer);
}

QCoro::Task<> AuthHttpClient::sendVerificationCode(QString email)
{
    std::function<Request(bool)> build = [&](bool unified) {
        if (unified)
            return Request{"POST", QStringLiteral("/api/sso/verification-code"), {}, {},
                           Json{{"account", toJson(email)}, {"purpose", "register"}}};
        return Request{"POST", QStringLiteral("/api/auth/verification-code"), {}, {},
                       Json{{"email", toJson(email)}, {"purpose", "register"}}};
    };
    co_await sendAccountRequest(std::move(build));
}

QCoro::Task<> AuthHttpClient::sendPasswordResetCode(QString email)
{
    // The purpose word depends on the family, forget or password_reset, while the paths are those
    // used for registration codes.
    std::function<Request(bool)> build = [&](bool unified) {
        if (unified)
            return Request{"POST", QStringLiteral("/api/sso/verification-code"), {}, {},
                           Json{{"account", toJson(email)}, {"purpose", "forget"}}};
        return Request{"POST", QStringLiteral("/api/auth/verification-code"), {}, {},
                       Json{{"email", toJson(email)}, {"purpose", "password_reset"}}};
    };
    co_await sendAccountRequest(std::move(build));
}

QCoro::Task<> AuthHttpClient::resetPassword(QString email, QString code, QString password)
{
    std::function<Request(bool)> build = [&](bool unified) {
        if (unified)
            return Request{"POST", QStringLiteral("/api/sso/password-reset"), {}, {},
                           Json{{"account", toJson(email)}, {"password", toJson(password)}, {"code", toJson(code)}}};
        return Request{"POST", QStringLiteral("/api/auth/password-reset"), {}, {},
                       Json{{"email", toJson(email)}, {"password", toJson(password)}, {"code", toJson(code)}}};
    };
    co_await sendAccountRequest(std::move(build));
}

QCoro::Task<AuthClientSession> AuthHttpClient::currentUser(QString token)
{
    Request request{"GET", QStringLiteral("/api/auth/me"), {}, token, {}};
    const auto answer = co_await send(std::move(request));
    // The session keeps the token passed in; a token member in the answer is not read.
    co_return AuthClientSession{token, userFrom(*answer), webSessionUrlFrom(*answer)};
}

QCoro::Task<AppUser> AuthHttpClient::updateUsername(QString token, QString username)
{
    Request request{"POST", QStringLiteral("/api/auth/username"), {}, token, Json{{"username", toJson(username)}}};
    const auto answer = co_await send(std::move(request));
    // Gives the record from the answer, not one built from the argument, so callers see the name
    // the service reports.
    co_return userFrom(*answer);
}

QCoro::Task<AppUser> AuthHttpClient::updateBio(QString token, QString bio)
{
    Request request{"POST", QStringLiteral("/api/auth/profile"), {}, token,
                                       Json{{"bio", toJson(bio)}}};
    // This mode gives a 404 its own code, so callers can tell a service without profiles from
    // other failures.
    const auto answer = co_await send(std::move(request), NotFound::ProfilesUnsupported);
    co_return userFrom(*answer);
}

QCoro::Task<std::optional<PublicProfile>> AuthHttpClient::publicProfile(QString token, QString username)
{
    Request request{"GET", QStringLiteral("/api/auth/profile"), {{QStringLiteral("username"), username}}, token, {}};
    const auto answer = co_await send(std::move(request), NotFound::GivesNone);
    // Only a 404 gets here without a value; other error statuses have already thrown.
    if (!answer)
        co_return std::nullopt;
    // An answer without a profile member hands the parser a null value instead of giving none.
    co_return AuthRecords::publicProfileFromJson(memberOrNull(*answer, "profile"));
}

QCoro::Task<std::optional<QByteArray>> AuthHttpClient::getAvatar(QString token)
{
    Request request{"GET", QStringLiteral("/api/auth/avatar"), {}, token, {}};
    const auto answer = co_await send(std::move(request));
    const Json &avatar = memberOrNull(*answer, "avatar");
    // An absent, null or empty avatar means the user has none, which is not an error.
    if (!avatar.is_string() || avatar.get_ref<const std::string &>().empty())
        co_return std::nullopt;
    // Without the abort option, illegal characters would be skipped and damaged picture bytes
    // returned as if they were valid.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(avatar.get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw AuthRecordTypeError(QStringLiteral("账号服务返回的头像不是有效的 Base64。"));
    co_return *decoded;
}

QCoro::Task<> AuthHttpClient::setAvatar(QString token, QByteArray png)
{
    // Base64 keeps the binary picture valid as JSON text, at four characters for every three
    // bytes.
    Request request{"POST", QStringLiteral("/api/auth/avatar"), {}, token,
                   Json{{"image", png.toBase64().toStdString()}}};
    co_await send(std::move(request));
}

QCoro::Task<std::vector<SavedDevice>> AuthHttpClient::listDevices(QString token, QString series)
{
    Request request{"GET", QStringLiteral("/api/devices"), {{QStringLiteral("series"), series}}, token, {}};
    const auto answer = co_await send(std::move(request));
    std::vector<SavedDevice> devices;
    const Json &list = memberOrNull(*answer, "devices");
    // A missing or non-array list reads as no devices.
    if (!list.is_array())
        co_return devices;
    for (const Json &element : list) {
        // Elements that are not objects are skipped, but an exception from the record parser ends
        // the whole call.
        if (element.is_object())
            devices.push_back(AuthRecords::savedDeviceFromJson(element));
    }
    co_return devices;
}

QCoro::Task<> AuthHttpClient::saveDevice(QString token, QString series, QString productType, QString serial,
                                         QString host, int port, QString username)
{
    Request request{"POST", QStringLiteral("/api/devices"), {}, token,
                   Json{{"series", toJson(series)},
                        {"productType", toJson(productType)},
                        {"serial", toJson(serial)},
                        {"host", toJson(host)},
                        {"port", port},
                        {"username", toJson(username)}}};
    // The answer's content is dropped, yet awaiting it still matters: error statuses surface here
    // as exceptions.
    co_await send(std::move(request));
}

QCoro::Task<> AuthHttpClient::deleteDevice(QString token, QString series, QString serial)
{
    // The device is named in the query, and the request carries no body.
    Request request{"DELETE", QStringLiteral("/api/devices"),
                   {{QStringLiteral("series"), series}, {QStringLiteral("serial"), serial}}, token, {}};
    co_await send(std::move(request));
}
