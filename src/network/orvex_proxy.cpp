#include "network/orvex_proxy.h"

#include <QStringList>

#include <cstdlib>

namespace {

const char *const kProxyVariables[] = {
    "no_proxy", "NO_PROXY", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
};

OrvexProxyEnvironment captureProcessEnvironment()
{
    OrvexProxyEnvironment environment;
    for (const char *name : kProxyVariables) {
        if (const char *value = std::getenv(name))
            environment.variables.insert(QString::fromLatin1(name), QString::fromLocal8Bit(value));
    }
    return environment;
}

// Taken while the library is being loaded, before application code can change the
// environment, so every client follows the variables the process was started with.
const OrvexProxyEnvironment gProcessSnapshot = captureProcessEnvironment();

std::optional<OrvexProxyEnvironment> &testOverride()
{
    static std::optional<OrvexProxyEnvironment> environment;
    return environment;
}

// The first of the two names that is set at all (an empty value still counts as set).
std::optional<QString> firstSet(const OrvexProxyEnvironment &environment, const char *lower, const char *upper)
{
    if (auto value = environment.value(QString::fromLatin1(lower)))
        return value;
    return environment.value(QString::fromLatin1(upper));
}

bool bypassesProxy(const QString &host, const OrvexProxyEnvironment &environment)
{
    const auto noProxy = firstSet(environment, "no_proxy", "NO_PROXY");
    if (!noProxy)
        return false;
    const QStringList entries = noProxy->split(u',');
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        if (entry.startsWith(u'[') && entry.endsWith(u']')) {
            if (entry == u'[' + host + u']')
                return true;
        } else if (!entry.isEmpty() && host.endsWith(entry)) {
            return true;
        }
    }
    return false;
}

QString proxyAddress(const QString &setting)
{
    QString address = setting.trimmed();
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0)
        address = address.mid(schemeEnd + 3);
    const qsizetype slash = address.indexOf(u'/');
    if (slash >= 0)
        address.truncate(slash);

    bool hasPort;
    const qsizetype closing = address.indexOf(u']');
    if (address.startsWith(u'[') && closing >= 0)
        hasPort = address.indexOf(u':', closing) >= 0;
    else
        hasPort = address.contains(u':');
    if (!hasPort)
        address += QStringLiteral(":1080");
    return address;
}

} // namespace

std::optional<QString> OrvexProxyEnvironment::value(const QString &name) const
{
    const auto found = variables.constFind(name);
    if (found == variables.constEnd())
        return std::nullopt;
    return *found;
}

const OrvexProxyEnvironment &OrvexProxyEnvironment::processSnapshot() { return gProcessSnapshot; }

QString orvexProxyForUri(const QUrl &url, const OrvexProxyEnvironment &environment)
{
    const QString direct = QStringLiteral("DIRECT");
    // QUrl gives IPv6 hosts without their brackets, which is the form the
    // bracketed no-proxy entries are compared against.
    if (bypassesProxy(url.host(), environment))
        return direct;

    std::optional<QString> setting;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http")
        setting = firstSet(environment, "http_proxy", "HTTP_PROXY");
    else if (scheme == u"https")
        setting = firstSet(environment, "https_proxy", "HTTPS_PROXY");

    if (!setting || setting->trimmed().isEmpty())
        return direct;
    return QStringLiteral("PROXY ") + proxyAddress(*setting);
}

const OrvexProxyEnvironment &orvexActiveProxyEnvironment()
{
    const auto &override = testOverride();
    return override ? *override : OrvexProxyEnvironment::processSnapshot();
}

QString orvexProxyForUri(const QUrl &url) { return orvexProxyForUri(url, orvexActiveProxyEnvironment()); }

void setOrvexProxyEnvironmentForTesting(std::optional<OrvexProxyEnvironment> environment)
{
    testOverride() = std::move(environment);
}
