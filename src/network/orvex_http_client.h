#pragma once

#include <QNetworkAccessManager>

#include <memory>

// A new HTTP client whose proxy follows the standard proxy variables, decided
// afresh for every request (see orvexProxyForUri). The caller owns it.
//
// Qt's QNetworkAccessManager is both the request-level client (requests, streamed
// replies through readyRead) and the socket-level one (connections, proxies, TLS),
// so one object plays both roles; its proxy factory is the per-request resolver.
std::unique_ptr<QNetworkAccessManager> createOrvexHttpClient();
