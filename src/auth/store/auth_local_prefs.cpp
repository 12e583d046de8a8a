#include "auth/store/auth_local_prefs.h"

using Json = nlohmann::ordered_json;

namespace {

template<typename Accept>
const Json *typed(const Json &object, const char *key, Accept accept)
{
    const auto found = object.find(key);
    if (found == object.end() || !accept(*found))
        return nullptr;
    return &*found;
}

QString text(const Json &value)
{
    const auto &utf8 = value.get_ref<const std::string &>();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

AuthLocalPrefs AuthLocalPrefs::fromJson(const Json &value)
{
    AuthLocalPrefs prefs;
    if (!value.is_object())
        return prefs;
    auto isBool = [](const Json &v) { return v.is_boolean(); };
    auto isText = [](const Json &v) { return v.is_string(); };
    if (const Json *v = typed(value, "rememberMe", isBool))
        prefs.rememberMe = v->get<bool>();
    if (const Json *v = typed(value, "account", isText))
        prefs.account = text(*v);
    if (const Json *v = typed(value, "password", isText))
        prefs.password = text(*v);
    if (const Json *v = typed(value, "keepSignedIn", isBool))
        prefs.keepSignedIn = v->get<bool>();
    if (const Json *v = typed(value, "token", isText))
        prefs.token = text(*v);
    return prefs;
}

Json AuthLocalPrefs::toJson() const
{
    Json ordered{{"rememberMe", rememberMe},
                 {"account", account.toStdString()},
                 {"password", password.toStdString()},
                 {"keepSignedIn", keepSignedIn}};
    ordered["token"] = token ? Json(token->toStdString()) : Json(nullptr);
    return ordered;
}

Json AuthLocalPrefs::toFileJson() const
{
    return Json{{"rememberMe", rememberMe}, {"account", account.toStdString()}, {"keepSignedIn", keepSignedIn}};
}
