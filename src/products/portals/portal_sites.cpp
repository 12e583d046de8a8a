/*
 * Builds the set of portal addresses from environment overrides and built-in defaults, and derives
 * from it the host sets that limit each portal page. Nothing is cached, so two calls can differ if
 * the environment changes in between.
 */
#include "products/portals/portal_sites.h"

#include "common/environment.h"
#include "network/resource_course_home.h"

namespace {

// The configured site when the variable holds an address with a host, else the built-in one.
QUrl siteAddress(const char *variable, const char *builtIn)
{
    if (const auto configured = OrvexEnvironment::nonBlank(variable)) {
        const QUrl url(*configured);
        // A value without a scheme, such as "localhost", parses as a relative path with no host
        // and therefore falls back to the built-in address.
        if (url.isValid() && !url.host().isEmpty())
            return url;
    }
    return QUrl(QString::fromLatin1(builtIn));
}

} // namespace

PortalSites PortalSites::current()
{
    PortalSites sites;
    sites.courseHome = resourceCourseHome();
    sites.makerSite = siteAddress("ORVEXDECK_MAKER_SITE_URL", "https://www.orvexdeck.example");
    sites.documentsSite = siteAddress("ORVEXDECK_COURSE_DOCS_URL", "https://docs.orvexdeck.example");
    sites.loginSite = siteAddress("ORVEXDECK_LOGIN_SITE_URL", "https://login.orvexdeck.example");
    QUrl forum = siteAddress("ORVEXDECK_FORUM_URL", "https://forum.orvexdeck.example");
    // Reduces an override to the site's root, so "/board?id=2#top" after the host becomes "/".
    forum.setPath(QStringLiteral("/"));
    forum.setQuery(QString());
    forum.setFragment(QString());
    sites.forumHome = forum;
    sites.featuredProductPage = siteAddress("ORVEXDECK_FEATURED_PRODUCT_URL",
                                            "https://www.orvexdeck.example/products/tiramel-ros-arm");
    sites.featuredPicture = siteAddress("ORVEXDECK_FEATURED_PICTURE_URL",
                                        "https://store.orvexdeck.example/images/tiramel-ros-arm.jpg");
    return sites;
}

QSet<QString> resourcePortalAllowedHosts()
{
    const PortalSites sites = PortalSites::current();
    // Sites that share a host collapse into one entry, so the set can hold fewer than four.
    return {sites.courseHome.host(), sites.makerSite.host(), sites.documentsSite.host(), sites.loginSite.host()};
}

QSet<QString> communityPortalAllowedHosts()
{
    const PortalSites sites = PortalSites::current();
    return {sites.forumHome.host(), sites.loginSite.host()};
}
