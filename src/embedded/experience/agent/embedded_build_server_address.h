#pragma once

#include <QUrl>

#include <optional>

// The board code agent's cloud build service: ORVEXDECK_BUILD_SERVER_URL, none when it
// is unset or blank. The account's bearer token goes with every request to it, so an
// address that is not https (plain http is kept only for a loopback host) or has no
// host counts as none.
std::optional<QUrl> embeddedBuildServerAddress();

// The same rule for a given text.
std::optional<QUrl> embeddedBuildServerAddressFrom(const QString &text);
