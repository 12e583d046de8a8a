#include "runtime/runtime_manifest.h"

#include "runtime/runtime_manifest_exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {

[[noreturn]] void unreadable()
{
    throw RuntimeManifestException(QStringLiteral("运行环境信息格式异常。"));
}

// A missing or null value takes the default; any other type than the expected one
// makes the whole manifest unreadable.
QString text(const QJsonObject &object, const char *key, const QString &fallback = {})
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        unreadable();
    return value.toString();
}

qint64 integer(const QJsonObject &object, const char *key, qint64 fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        unreadable();
    return qint64(value.toDouble());
}

QJsonObject objectOrEmpty(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isObject())
        unreadable();
    return value.toObject();
}

RuntimePackage parsePackage(const QJsonObject &object)
{
    RuntimePackage package;
    package.url = text(object, "url");
    package.size = integer(object, "size", 0);
    package.installedSize = integer(object, "installedSize", 0);
    package.sha256 = text(object, "sha256").toLower();
    package.format = text(object, "format", QStringLiteral("zip"));
    package.nativeVerified = object.value(QLatin1String("nativeVerified")) == QJsonValue(true);
    return package;
}

} // namespace

bool RuntimePackage::isBundled() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("file");
}

const RuntimePackage *RuntimeComponent::package(const QString &platformId) const
{
    const auto found = platforms.find(platformId);
    return found == platforms.end() ? nullptr : &found->second;
}

RuntimeManifest RuntimeManifest::parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        unreadable();
    const QJsonObject root = document.object();
    RuntimeManifest manifest;
    manifest.schemaVersion = int(integer(root, "schemaVersion", 1));
    const QJsonObject components = objectOrEmpty(root, "components");
    for (auto entry = components.begin(); entry != components.end(); ++entry) {
        if (!entry.value().isObject())
            continue;
        const QJsonObject object = entry.value().toObject();
        RuntimeComponent component;
        component.name = entry.key();
        component.version = ::text(object, "version");
        component.series = ::text(object, "series");
        const QJsonObject platforms = objectOrEmpty(object, "platforms");
        for (auto platform = platforms.begin(); platform != platforms.end(); ++platform) {
            if (platform.value().isObject())
                component.platforms.emplace(platform.key(), parsePackage(platform.value().toObject()));
        }
        manifest.components.emplace(component.name, std::move(component));
    }
    return manifest;
}

const RuntimeComponent *RuntimeManifest::component(const QString &name) const
{
    const auto found = components.find(name);
    return found == components.end() ? nullptr : &found->second;
}
