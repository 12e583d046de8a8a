#include "products/overview/product_overview_login.h"

void ProductOverviewLogin::setHost(const QString &host)
{
    login_.host = host;
    Q_EMIT loginChanged();
}

void ProductOverviewLogin::setUsername(const QString &username)
{
    login_.username = username;
    Q_EMIT loginChanged();
}

void ProductOverviewLogin::setPassword(const QString &password)
{
    login_.password = password;
    Q_EMIT loginChanged();
}

void ProductOverviewLogin::setPortAndConnector(int port, std::shared_ptr<SshConnector> connector)
{
    login_.port = port;
    login_.connector = std::move(connector);
}
