#include "products/portals/community_portal_controller.h"

#include "products/portals/portal_sites.h"

#include <QMetaObject>

QUrl CommunityPortalDestination::uri() const
{
    return PortalSites::current().forumHome.resolved(QUrl(path));
}

const QList<CommunityPortalDestination> &communityPortalDestinations()
{
    static const QList<CommunityPortalDestination> destinations{
        {QStringLiteral("话题"), QStringLiteral("/latest"), 0xE529},
        {QStringLiteral("资源汇总"), QStringLiteral("/c/resource-center/resource-summary/75"), 0xE0D7},
        {QStringLiteral("公告"), QStringLiteral("/c/announcements/12"), 0xE235},
        {QStringLiteral("官方活动"), QStringLiteral("/c/official-events/76"), 0xE063},
        {QStringLiteral("开发讨论"), QStringLiteral("/c/development/7"), 0xE093},
        {QStringLiteral("技术支持"), QStringLiteral("/c/technical-support/5"), 0xE5BD},
        {QStringLiteral("赛事讨论"), QStringLiteral("/c/competition/73"), 0xE373},
        {QStringLiteral("产品反馈&愿望清单"), QStringLiteral("/c/products-wishlist/8"), 0xE1C2},
        {QStringLiteral("所有类别"), QStringLiteral("/categories"), 0xE106},
    };
    return destinations;
}

CommunityPortalController::CommunityPortalController(QObject *parent)
    : QObject(parent)
    , currentUri_(PortalSites::current().forumHome)
{
}

void CommunityPortalController::open(const QUrl &address)
{
    const QString scheme = address.scheme();
    if ((scheme != u"http" && scheme != u"https") || address.host() != PortalSites::current().forumHome.host())
        return;
    currentUri_ = address;
    if (!disposed_)
        Q_EMIT changed();
    if (contentController_)
        QMetaObject::invokeMethod(contentController_, "load", Q_ARG(QVariant, QVariant(address)));
}

void CommunityPortalController::syncContentUri(const QString &text)
{
    const QUrl address(text, QUrl::TolerantMode);
    if (text.trimmed().isEmpty() || !address.isValid() || address.host() != PortalSites::current().forumHome.host())
        return;
    if (address == currentUri_)
        return;
    currentUri_ = address;
    if (!disposed_)
        Q_EMIT changed();
}

int CommunityPortalController::selectedIndex() const
{
    const QList<CommunityPortalDestination> &destinations = communityPortalDestinations();
    for (int i = 0; i < destinations.size(); ++i)
        if (destinations[i].path == currentUri_.path())
            return i;
    return -1;
}

void CommunityPortalController::attachContent(QObject *browserController) { contentController_ = browserController; }

void CommunityPortalController::dispose()
{
    disposed_ = true;
    contentController_.clear();
}

QVariantList CommunityPortalController::destinationsValue() const
{
    QVariantList list;
    for (const CommunityPortalDestination &destination : communityPortalDestinations())
        list.append(QVariantMap{{QStringLiteral("label"), destination.label},
                                {QStringLiteral("path"), destination.path},
                                {QStringLiteral("icon"), destination.icon},
                                {QStringLiteral("uri"), destination.uri()}});
    return list;
}

QStringList CommunityPortalController::allowedHosts() const
{
    const QSet<QString> hosts = communityPortalAllowedHosts();
    return QStringList(hosts.cbegin(), hosts.cend());
}
