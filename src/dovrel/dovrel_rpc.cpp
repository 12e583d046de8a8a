/*
 * Sends the robot's JSON-RPC calls as HTTP POSTs and unwraps the replies. The named methods only
 * choose a method name and parameters; call() does the exchange, decodes the text, parses it and
 * separates a value from a refusal. An unreachable robot, a status other than 200, an unreadable
 * reply and a refusal all surface as DovrelRpcException with a line fit for display. The servo
 * readers add a check of their own on the value's shape, which fails with std::invalid_argument
 * instead.
 */
#include "dovrel/dovrel_rpc.h"

#include "dovrel/dovrel_rpc_exception.h"

#include "network/timed_http_request.h"

#include <QStringDecoder>

#include <stdexcept>

using Json = DovrelRpc::Json;

namespace {

const QString kUnreachable = QStringLiteral("无法连接到机器人，请检查网络与机器人服务后重试。");
const QString kServiceError = QStringLiteral("机器人服务出错，请稍后重试。");
const QString kMalformed = QStringLiteral("机器人响应格式异常。");
const QString kCallFailed = QStringLiteral("机器人调用失败。");
const QString kRefused = QStringLiteral("机器人操作失败。");

// The charset parameter of a Content-Type, or none.
std::optional<QByteArray> dovrelCharsetOf(const QByteArray &contentType)
{
    // The first piece is the media type and is skipped: application/json; Charset="UTF-8" gives
    // UTF-8, since the name is compared in lower case and the quotes are removed.
    for (const QByteArray &parameter : contentType.split(';').mid(1)) {
        const QByteArray trimmed = parameter.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// The body as text: by its declared charset, ISO-8859-1 when it declares none. None when
// the charset is unknown or the bytes are not of it.
std::optional<QString> dovrelBodyText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray charset = dovrelCharsetOf(contentType).value_or(QByteArray("ISO-8859-1"));
    // Stateless makes a multi-byte character cut off at the end of the body an error, instead of
    // being held back for a next piece that never comes.
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The reason the robot gave: a text as it is, a number in decimal, others as JSON.
QString dovrelReasonText(const Json &reason)
{
    // dump() would put quotes around a text, so texts are taken out directly.
    if (reason.is_string())
        return QString::fromStdString(reason.get<std::string>());
    return QString::fromStdString(reason.dump());
}

// A missing value, a value that is not a list, or one element that is not an integer fails the
// whole read: [500, 12.5] throws and no partial list is returned.
QList<int> dovrelIntegers(const std::optional<Json> &value)
{
    if (!value || !value->is_array())
        throw std::invalid_argument("the robot's servo values are not a list");
    QList<int> numbers;
    for (const Json &element : *value) {
        if (!element.is_number_integer())
            throw std::invalid_argument("the robot's servo values are not whole numbers");
        numbers << element.get<int>();
    }
    return numbers;
}

} // namespace

DovrelRpc::DovrelRpc(QString host, int port, std::chrono::milliseconds timeout)
    : host_(std::move(host)), port_(port), timeout_(timeout), http_(std::make_unique<QNetworkAccessManager>())
{
}

DovrelRpc::~DovrelRpc() = default;

QUrl DovrelRpc::uri() const
{
    return QUrl(QStringLiteral("http://%1:%2/").arg(host_).arg(port_));
}

QString DovrelRpc::mjpgUrl() const
{
    return QStringLiteral("http://%1:%2/?action=stream").arg(host_).arg(kCameraPort);
}

QByteArray DovrelRpc::requestBody(const QString &method, const Json &params, qint64 id)
{
    Json request = Json::object();
    request["jsonrpc"] = "2.0";
    request["method"] = method.toStdString();
    request["params"] = params;
    request["id"] = id;
    return QByteArray::fromStdString(request.dump());
}

QCoro::Task<std::optional<Json>> DovrelRpc::call(QString method, Json params)
{
    // The id is taken before the first wait, so calls that overlap carry different ids.
    const qint64 id = ++nextId_;
    TimedHttpRequest request;
    request.url = uri();
    request.method = "POST";
    request.limit = timeout_;
    // The limit covers the exchange from start to end, not just the connecting.
    request.limitKind = TimedHttpRequest::Limit::WholeExchange;
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")});
    request.body = requestBody(method, params, id);
    // Nothing of this object is touched once the exchange has started: it may be gone.
    auto sending = sendTimedHttpRequest(http_.get(), std::move(request));
    const TimedHttpOutcome outcome = co_await sending;
    if (!outcome.answered())
        throw DovrelRpcException(kUnreachable);
    if (outcome.status != 200)
        throw DovrelRpcException(kServiceError);
    const std::optional<QString> text = dovrelBodyText(outcome.body, outcome.contentType);
    if (!text)
        throw DovrelRpcException(kMalformed);
    // The parser expects UTF-8, whatever charset the body arrived in.
    const QByteArray utf8 = text->toUtf8();
    // The last argument turns parse exceptions off; bad JSON comes back as a discarded value,
    // tested next.
    const Json document = Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (document.is_discarded())
        throw DovrelRpcException(kMalformed);
    if (!document.is_object())
        throw DovrelRpcException(kCallFailed);
    const auto error = document.find("error");
    // A reply may carry "error": null next to its result; only an error that is not null fails the
    // call.
    if (error != document.end() && !error->is_null())
        throw DovrelRpcException(kCallFailed);
    const auto result = document.find("result");
    if (result == document.end() || result->is_null())
        co_return std::nullopt;
    // A filled list is an envelope of success flag and value: [true, [3]] gives [3], [true] gives
    // no value, and [false, "busy"] throws with "busy" after the refusal text. A bare list such as
    // [500, 501] counts as a refusal too, as its head is not true.
    if (result->is_array() && !result->empty()) {
        const Json &head = result->at(0);
        // The type is tested first because get<bool>() throws on anything but a boolean.
        if (head.is_boolean() && head.get<bool>()) {
            if (result->size() >= 2)
                co_return result->at(1);
            co_return std::nullopt;
        }
        const QString reason = result->size() >= 2 ? dovrelReasonText(result->at(1)) : QString();
        throw DovrelRpcException((kRefused + reason).trimmed());
    }
    // An empty list, or a result that is not a list, has no flag and is handed on unchanged.
    co_return *result;
}

// The value is dropped, but awaiting the call still passes its failure on to the caller; the other
// methods without a result work the same way.
QCoro::Task<> DovrelRpc::heartbeat()
{
    auto calling = call(QStringLiteral("Heartbeat"));
    co_await calling;
}

QCoro::Task<int> DovrelRpc::loadFunc(DovrelFunction function)
{
    const int id = dovrelFunctionId(function);
    auto calling = call(QStringLiteral("LoadFunc"), Json::array({id}));
    const std::optional<Json> value = co_await calling;
    // With the envelope already removed, a value of [3] gives 3. Any other shape, or no value,
    // falls back to the id that was asked for.
    if (value && value->is_array() && !value->empty() && value->at(0).is_number_integer())
        co_return value->at(0).get<int>();
    co_return id;
}

QCoro::Task<> DovrelRpc::startFunc()
{
    auto calling = call(QStringLiteral("StartFunc"));
    co_await calling;
}

QCoro::Task<> DovrelRpc::stopFunc()
{
    auto calling = call(QStringLiteral("StopFunc"));
    co_await calling;
}

QCoro::Task<> DovrelRpc::unloadFunc()
{
    auto calling = call(QStringLiteral("UnloadFunc"));
    co_await calling;
}

QCoro::Task<> DovrelRpc::runAction(QString name, int times)
{
    // The parameters are positional, name first: runAction("wave", 1) sends ["wave", 1].
    auto calling = call(QStringLiteral("RunAction"), Json::array({name.toStdString(), times}));
    co_await calling;
}

QCoro::Task<> DovrelRpc::stopActionGroup()
{
    auto calling = call(QStringLiteral("StopActionGroup"), Json::array({"stopActionGroup"}));
    co_await calling;
}

QCoro::Task<> DovrelRpc::standUp()
{
    auto calling = call(QStringLiteral("StandUp"));
    co_await calling;
}

QCoro::Task<> DovrelRpc::saveServoDeviations()
{
    auto calling = call(QStringLiteral("SaveBusServosDeviation"), Json::array({"downloadDeviation"}));
    co_await calling;
}

QCoro::Task<QList<int>> DovrelRpc::getServoDeviations()
{
    auto calling = call(QStringLiteral("GetBusServosDeviation"), Json::array({"readDeviation"}));
    const std::optional<Json> value = co_await calling;
    // No value at all is an error here, unlike in loadFunc(), because there is nothing to fall
    // back on.
    co_return dovrelIntegers(value);
}

QCoro::Task<QList<int>> DovrelRpc::getServoPulses()
{
    auto calling = call(QStringLiteral("GetBusServosPulse"), Json::array({"angularReadback"}));
    const std::optional<Json> value = co_await calling;
    co_return dovrelIntegers(value);
}

QCoro::Task<> DovrelRpc::unloadServos()
{
    auto calling = call(QStringLiteral("UnloadBusServo"), Json::array({"servoPowerDown"}));
    co_await calling;
}

void DovrelRpc::dispose()
{
    // Destroys the network manager that call() hands to each exchange, so no call may be started
    // after this.
    http_.reset();
}
