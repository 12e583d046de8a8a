#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// The standard proxy variables (no_proxy, http_proxy, https_proxy and their
// upper-case forms) as one lookup table, so the proxy rule can be applied to an
// environment other than the process's own.
struct OrvexProxyEnvironment {
    // Only the variables that are set; a variable set to "" is present with "".
    QHash<QString, QString> variables;

    std::optional<QString> value(const QString &name) const;

    // The proxy variables as the process saw them when the App library was loaded.
    static const OrvexProxyEnvironment &processSnapshot();
};

// The proxy decision for one request: "DIRECT" or "PROXY host:port".
QString orvexProxyForUri(const QUrl &url, const OrvexProxyEnvironment &environment);

// The same, against the environment the HTTP clients currently use: the process
// snapshot, unless a test has put another in its place.
QString orvexProxyForUri(const QUrl &url);

// The environment orvexProxyForUri(url) and the HTTP clients consult.
const OrvexProxyEnvironment &orvexActiveProxyEnvironment();

// Tests only: replaces the environment the HTTP clients consult (nullopt restores
// the process snapshot). Takes effect for the next request of every client.
void setOrvexProxyEnvironmentForTesting(std::optional<OrvexProxyEnvironment> environment);
