#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

// The maker's web presence the portals show. Each site has a built-in address that an
// environment variable replaces (see the README): ORVEXDECK_COURSE_BASE_URL (through
// resourceCourseHome), ORVEXDECK_MAKER_SITE_URL, ORVEXDECK_COURSE_DOCS_URL,
// ORVEXDECK_LOGIN_SITE_URL, ORVEXDECK_FORUM_URL, ORVEXDECK_FEATURED_PRODUCT_URL and
// ORVEXDECK_FEATURED_PICTURE_URL. Read afresh on every call.
struct PortalSites {
    // The course catalogue page; its host is the course site.
    QUrl courseHome;
    // The maker's web site (named in the catalogue loader's user agent).
    QUrl makerSite;
    // The course documents site.
    QUrl documentsSite;
    // The account sign-in site.
    QUrl loginSite;
    // The forum's home page, path "/".
    QUrl forumHome;
    // The featured product of the phone's explore tab: its page on the maker's site and
    // its picture in the maker's store.
    QUrl featuredProductPage;
    QUrl featuredPicture;

    static PortalSites current();
};

// The hosts the course page may show: course site, maker's web site, documents site
// and login site. A new set on every call.
QSet<QString> resourcePortalAllowedHosts();

// The hosts the community page may show: the forum and the login site.
QSet<QString> communityPortalAllowedHosts();
