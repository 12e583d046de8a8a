#include "auth/client/auth_records.h"

#include "auth/client/iso_date_time.h"

#include <cmath>

QString AuthRecordTypeError::className() const { return QStringLiteral("AuthRecordTypeError"); }

namespace AuthRecords {

QString jsonText(const Json &value)
{
    const auto &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

Json toJson(const QString &text) { return text.toStdString(); }

namespace {

const Json &member(const Json &object, const char *key)
{
    static const Json absent;
    if (!object.is_object())
        throw AuthRecordTypeError(QStringLiteral("账号服务返回的记录不是 JSON 对象。"));
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

QString requiredText(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_string())
        throw AuthRecordTypeError(QStringLiteral("账号服务返回的记录中 %1 不是文本。").arg(QLatin1String(key)));
    return jsonText(value);
}

QString optionalText(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    return value.is_string() ? jsonText(value) : QString();
}

} // namespace

AppUser appUserFromJson(const Json &value)
{
    AppUser user;
    user.id = requiredText(value, "id");
    user.email = requiredText(value, "email");
    user.username = requiredText(value, "username");
    user.createdAt = parseIsoDateTime(requiredText(value, "createdAt"));
    user.bio = optionalText(value, "bio");
    return user;
}

std::optional<PublicProfile> publicProfileFromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json &username = member(value, "username");
    const Json &createdAt = member(value, "createdAt");
    if (!username.is_string() || !createdAt.is_string())
        return std::nullopt;
    PublicProfile profile;
    profile.username = jsonText(username);
    profile.createdAt = parseIsoDateTime(jsonText(createdAt));
    profile.bio = optionalText(value, "bio");
    const Json &avatar = member(value, "avatar");
    if (avatar.is_string() && !avatar.get_ref<const std::string &>().empty()) {
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(avatar.get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw AuthRecordTypeError(QStringLiteral("账号服务返回的头像不是有效的 Base64。"));
        profile.avatar = *decoded;
    }
    return profile;
}

SavedDevice savedDeviceFromJson(const Json &value)
{
    SavedDevice device;
    device.id = requiredText(value, "id");
    device.seriesId = requiredText(value, "seriesId");
    device.productType = requiredText(value, "productType");
    device.serial = requiredText(value, "serial");
    device.host = requiredText(value, "host");
    const Json &port = member(value, "port");
    if (!port.is_number())
        throw AuthRecordTypeError(QStringLiteral("账号服务返回的设备端口不是数字。"));
    const double portNumber = std::trunc(port.get<double>());
    if (!std::isfinite(portNumber) || std::abs(portNumber) > 2147483647.0)
        throw AuthRecordTypeError(QStringLiteral("账号服务返回的设备端口超出范围。"));
    device.port = int(portNumber);
    device.username = requiredText(value, "username");
    device.lastConnectedAt = parseIsoDateTime(requiredText(value, "lastConnectedAt"));
    return device;
}

Json savedDeviceToJson(const SavedDevice &device)
{
    return Json{{"id", toJson(device.id)},
                {"seriesId", toJson(device.seriesId)},
                {"productType", toJson(device.productType)},
                {"serial", toJson(device.serial)},
                {"host", toJson(device.host)},
                {"port", device.port},
                {"username", toJson(device.username)},
                {"lastConnectedAt", toJson(formatIsoDateTime(device.lastConnectedAt))}};
}

} // namespace AuthRecords
