#include "network/orvex_http_client.h"

#include "network/orvex_proxy_factory.h"

std::unique_ptr<QNetworkAccessManager> createOrvexHttpClient()
{
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setProxyFactory(new OrvexProxyFactory); // the client takes ownership
    return client;
}
