/*
 * Turns the configured text into a URL or nothing: the environment lookup hands over to the text
 * check, which holds the whole rule.
 */
#include "embedded/experience/agent/embedded_build_server_address.h"

#include "common/environment.h"
#include "network/web_address.h"

std::optional<QUrl> embeddedBuildServerAddress()
{
    const std::optional<QString> configured = OrvexEnvironment::nonBlank("ORVEXDECK_BUILD_SERVER_URL");
    return configured ? embeddedBuildServerAddressFrom(*configured) : std::nullopt;
}

std::optional<QUrl> embeddedBuildServerAddressFrom(const QString &text)
{
    const QUrl url(text.trimmed());
    // "localhost:8080" parses as scheme "localhost" with path "8080", so its host is empty and it
    // ends here.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return url;
    return std::nullopt;
}
