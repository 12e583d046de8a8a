/*
 * Works out the host list for an article link from the link and the current sign-in site, and
 * offers it to QML through one shared object.
 */
#include "mobile/explore/explore_article_hosts.h"

#include "common/qml_singleton.h"
#include "products/portals/portal_sites.h"

QStringList exploreArticleAllowedHosts(const QUrl &link)
{
    QStringList hosts;
    if (!link.host().isEmpty())
        hosts.append(link.host());
    // A link on the sign-in host gives one entry, not two.
    const QString login = PortalSites::current().loginSite.host();
    if (!hosts.contains(login))
        hosts.append(login);
    return hosts;
}

ExploreArticleHosts::ExploreArticleHosts(QObject *parent)
    : QObject(parent)
{
}

ExploreArticleHosts *ExploreArticleHosts::instance()
{
    static ExploreArticleHosts *hosts = new ExploreArticleHosts;
    return hosts;
}

ExploreArticleHosts *ExploreArticleHosts::create(QQmlEngine *, QJSEngine *) { return shareSingletonWithQml(instance()); }
