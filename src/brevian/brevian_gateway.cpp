/*
 * Talks to the arm's HTTP gateway and turns its JSON answers into plain structs. Each request goes
 * through brevianExchange, which hands back a JSON object only after the transport, the status,
 * the syntax and the answer's ok member have passed; otherwise it throws a sentence for the user.
 * The public calls then pick out members: absent optional ones give defaults, while some of a
 * wrong type raise the JSON library's own error.
 */
#include "brevian/brevian_gateway.h"

#include "brevian/brevian_gateway_exception.h"

#include "common/environment.h"
#include "network/timed_http_request.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

const QString kUnreachable = QStringLiteral("无法连接到机械臂，请检查网络与设备服务后重试。");
const QString kServiceError = QStringLiteral("机械臂服务出错，请稍后重试。");
const QString kMalformed = QStringLiteral("机械臂响应格式异常。");
const QString kStateMalformed = QStringLiteral("机械臂状态格式异常。");
const QString kRefused = QStringLiteral("机械臂操作失败。");

// A member's text: a string as it is, anything else in its JSON form.
QString brevianJsonText(const Json &value)
{
    // Strings are handled apart because dump would put quotes around them; the number 12 simply
    // gives the text 12.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

std::optional<QString> brevianOptionalText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return brevianJsonText(*found);
}

// A list member: absent or null gives an empty list; anything but a list is a type error.
const Json &brevianListMember(const Json &object, const char *key)
{
    // Static because a reference is returned; in the other case it points into object, which must
    // outlive its use.
    static const Json empty = Json::array();
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return empty;
    (void)found->get_ref<const Json::array_t &>(); // throws for anything but a list
    return *found;
}

QList<double> brevianNumbers(const Json &list)
{
    QList<double> numbers;
    for (const Json &element : list)
        numbers << element.get<double>(); // throws for anything but a number
    return numbers;
}

// Lenient where the list reader is strict: absent, null, 1 or the text "true" all give false
// instead of an error.
bool brevianIsTrue(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

QCoro::Task<Json> brevianExchange(QPointer<QNetworkAccessManager> http, QUrl url, QByteArray method,
                                  std::optional<QByteArray> body, std::chrono::milliseconds timeout)
{
    TimedHttpRequest request;
    request.url = std::move(url);
    request.method = std::move(method);
    request.limit = timeout;
    request.limitKind = TimedHttpRequest::Limit::WholeExchange;
    if (body) {
        request.body = std::move(body);
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    }
    auto sending = sendTimedHttpRequest(http, std::move(request));
    const TimedHttpOutcome outcome = co_await sending;
    if (!outcome.answered())
        throw BrevianGatewayException(kUnreachable);
    // Only 200 is accepted, so other success codes such as 204 fail too.
    if (outcome.status != 200)
        throw BrevianGatewayException(kServiceError);
    // With exceptions off, bad syntax yields a discarded value, which is not an object, so the
    // check below catches it along with arrays and bare values.
    const Json document = Json::parse(outcome.body.constData(), outcome.body.constData() + outcome.body.size(),
                                      nullptr, false);
    if (!document.is_object())
        throw BrevianGatewayException(kMalformed);
    const auto ok = document.find("ok");
    // Only an explicit false is a refusal; an answer with no ok, or with one that is not a
    // boolean, passes.
    if (ok != document.end() && ok->is_boolean() && !ok->get<bool>()) {
        const auto error = document.find("error");
        // The arm's own error text is appended to the fixed sentence; absent or null adds nothing,
        // and an object is shown as JSON.
        const QString detail = error == document.end() || error->is_null() ? QString() : brevianJsonText(*error);
        throw BrevianGatewayException((kRefused + detail).trimmed());
    }
    co_return document;
}

} // namespace

std::optional<BrevianObject> BrevianObject::fromJson(const Json &object)
{
    const auto pose = object.find("pose");
    if (pose == object.end() || !pose->is_object())
        return std::nullopt;
    const auto position = pose->find("position");
    if (position == pose->end() || !position->is_object())
        return std::nullopt;
    BrevianObject result;
    result.name = brevianOptionalText(object, "name").value_or(QString());
    result.kind = brevianOptionalText(object, "kind").value_or(QString());
    // An absent coordinate counts as 0, but a present one that is not a number throws, null
    // included.
    const auto coordinate = [&](const char *key) {
        const auto found = position->find(key);
        return found == position->end() ? 0.0 : found->get<double>();
    };
    result.x = coordinate("x");
    result.y = coordinate("y");
    result.z = coordinate("z");
    result.isStatic = brevianIsTrue(object, "static");
    result.attached = brevianIsTrue(object, "attached");
    result.color = brevianOptionalText(object, "color");
    return result;
}

std::optional<double> BrevianState::positionFor(const QString &name) const
{
    // The lists may differ in length: with five names and three positions, the fourth name has
    // index 3, and 3 >= 3 gives none.
    const qsizetype index = names.indexOf(name);
    if (index < 0 || index >= positions.size())
        return std::nullopt;
    return positions.at(index);
}

QUrl brevianGatewayBaseUri(const QString &host)
{
    // A configured address replaces the device address entirely; host and the default port are
    // then not used.
    if (const std::optional<QString> configured = OrvexEnvironment::nonBlank("ORVEXDECK_BREVIAN_BASE_URL"))
        return QUrl(*configured);
    return QUrl(QStringLiteral("http://") + host + u':' + QString::number(BrevianGateway::kDefaultPort));
}

BrevianGateway::BrevianGateway(QUrl baseUri, QPointer<QNetworkAccessManager> http, std::chrono::milliseconds timeout)
    : baseUri_(std::move(baseUri)), http_(std::move(http)), timeout_(timeout)
{
}

QUrl BrevianGateway::addressOf(const QString &path) const
{
    QUrl url = baseUri_;
    url.setPath(path);
    return url;
}

QCoro::Task<BrevianState> BrevianGateway::getState() const
{
    auto exchanging = brevianExchange(http_, addressOf(QStringLiteral("/state")), "GET", std::nullopt, timeout_);
    const Json answer = co_await exchanging;
    // A reading cannot do without joint_state; objects and simulator may be missing.
    const auto jointState = answer.find("joint_state");
    if (jointState == answer.end() || !jointState->is_object())
        throw BrevianGatewayException(kStateMalformed);
    BrevianState state;
    // Names that are not strings are kept as JSON text rather than skipped, so an index still
    // means the same joint in positions.
    for (const Json &name : brevianListMember(*jointState, "name"))
        state.names << brevianJsonText(name);
    state.positions = brevianNumbers(brevianListMember(*jointState, "position"));
    const auto objects = answer.find("objects");
    if (objects != answer.end() && objects->is_array()) {
        // Elements that are not objects or lack a position are skipped, yet a coordinate of the
        // wrong type fails the whole reading.
        for (const Json &object : *objects) {
            if (!object.is_object())
                continue;
            if (std::optional<BrevianObject> parsed = BrevianObject::fromJson(object))
                state.objects << *parsed;
        }
    }
    const auto simulator = answer.find("simulator");
    if (simulator != answer.end() && simulator->is_object()) {
        // simulatorReady stays empty when ready is absent, which keeps unknown apart from false.
        const auto ready = simulator->find("ready");
        if (ready != simulator->end())
            state.simulatorReady = ready->get<bool>(); // throws for anything but a boolean
    }
    co_return state;
}

QCoro::Task<BrevianGraspState> BrevianGateway::graspState() const
{
    auto exchanging = brevianExchange(http_, addressOf(QStringLiteral("/grasp/state")), "GET", std::nullopt, timeout_);
    const Json answer = co_await exchanging;
    const auto member = answer.find("grasp");
    // A missing or mistyped grasp becomes an empty object, so the reads below yield "unknown",
    // false and none without an error.
    const Json grasp = member != answer.end() && member->is_object() ? *member : Json::object();
    BrevianGraspState state;
    state.status = brevianOptionalText(grasp, "status").value_or(QStringLiteral("unknown"));
    state.attached = brevianIsTrue(grasp, "attached");
    state.object = brevianOptionalText(grasp, "object");
    co_return state;
}

QCoro::Task<BrevianConfig> BrevianGateway::getConfig() const
{
    auto exchanging =
        brevianExchange(http_, addressOf(QStringLiteral("/kinematics/config")), "GET", std::nullopt, timeout_);
    const Json answer = co_await exchanging;
    BrevianConfig config;
    const auto pulseMap = answer.find("pulse_map");
    if (pulseMap != answer.end() && pulseMap->is_object()) {
        // Entries that are not lists are dropped; the rest land in a std::map, so they end up
        // ordered by key and not as sent.
        for (auto entry = pulseMap->begin(); entry != pulseMap->end(); ++entry) {
            if (!entry->is_array())
                continue;
            QVariantList values;
            for (const Json &value : *entry)
                values << (value.is_number() ? QVariant(value.get<double>()) : QVariant(brevianJsonText(value)));
            config.pulseMap[QString::fromStdString(entry.key())] = values;
        }
    }
    config.links = brevianNumbers(brevianListMember(answer, "link"));
    co_return config;
}

QByteArray BrevianGateway::commandBody(std::chrono::microseconds duration, int gripper,
                                       const QList<std::pair<QString, int>> &joints)
{
    // ordered_json writes members in insertion order, so the order of the assignments here is the
    // order in the request.
    Json arm = Json::object();
    for (const auto &[name, pulse] : joints)
        arm[name.toStdString()] = pulse;
    // The duration goes out in seconds: 1500900 microseconds are cut to 1500 ms and sent as 1.5,
    // and the controller's initial 800 ms as 0.8.
    Json body = Json::object();
    body["unit"] = "pulse";
    // Whole milliseconds: what lies below one is dropped.
    body["duration"] = double(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) / 1000.0;
    body["arm"] = std::move(arm);
    body["gripper"] = gripper;
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<> BrevianGateway::command(std::chrono::microseconds duration, int gripper,
                                      QList<std::pair<QString, int>> joints) const
{
    auto exchanging = brevianExchange(http_, addressOf(QStringLiteral("/command")), "POST",
                                      commandBody(duration, gripper, joints), timeout_);
    co_await exchanging;
}

QCoro::Task<> BrevianGateway::resetWorld() const
{
    // Sends an empty JSON object rather than no body, so the request also carries the JSON content
    // type.
    auto exchanging =
        brevianExchange(http_, addressOf(QStringLiteral("/reset_world")), "POST", QByteArray("{}"), timeout_);
    co_await exchanging;
}
