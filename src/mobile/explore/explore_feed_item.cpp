/*
 * Turns the forum's JSON into feed items and supplies the fixed items shown without it. The table
 * made by exploreCategoriesFrom goes into exploreItemsFromTopics, which looks up each topic's
 * category by its id. Values are tested for presence and type before they are read, so a body of
 * another shape gives fewer items or none instead of an exception.
 */
#include "mobile/explore/explore_feed_item.h"

#include "products/portals/portal_sites.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// get() throws when the value is no string, so callers test is_string() first.
QString jsonText(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Refuses addresses such as "data:" or "file:" ones, and an http address without a host.
bool isWebPicture(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

QVariantMap ExploreFeedItem::toVariant() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("link"), link},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("image"), image ? image->toString() : QString()},
            {QStringLiteral("category"), category},
            {QStringLiteral("replyCount"), replyCount}};
}

ExploreFeedItem exploreFeaturedItem()
{
    const PortalSites sites = PortalSites::current();
    return {QStringLiteral("Tiramel ROS 智能机械臂"), sites.featuredProductPage,
            QStringLiteral("融合 AI 大模型、3D 深度视觉、逆运动学与 ROS2 全栈开发的智能机械臂。"), sites.featuredPicture,
            QStringLiteral("新品推荐"), 0};
}

QList<ExploreFeedItem> exploreFallbackItems()
{
    const PortalSites sites = PortalSites::current();
    return {
        exploreFeaturedItem(),
        {QStringLiteral("欢迎来到 Kelvador 社区"), sites.forumHome,
         QStringLiteral("官方教程、常见问题与技术讨论都在这里，覆盖产品学习、项目开发与问题排查。"), std::nullopt,
         QStringLiteral("社区"), 0},
        {QStringLiteral("产品资料与课程中心"), sites.documentsSite, QStringLiteral("产品手册、使用教程、资料下载与上手指南。"),
         std::nullopt, QStringLiteral("资料"), 0},
    };
}

QString stripExploreExcerpt(const QString &text)
{
    // Static, so the pattern is compiled once. It needs at least one character between the
    // brackets: a bare "<>" stays in the text.
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString plain = text;
    // For example "<b>A</b> &amp; B&hellip; " becomes "A & B…".
    plain.remove(tag);
    plain.replace(QStringLiteral("&hellip;"), QStringLiteral("…"));
    plain.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    plain.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return plain.trimmed();
}

QHash<qint64, QString> exploreCategoriesFrom(const nlohmann::ordered_json &body)
{
    QHash<qint64, QString> names;
    // On a const JSON value operator[] must not be given a missing key, so contains() comes first
    // in each test.
    if (!body.is_object() || !body.contains("category_list") || !body["category_list"].is_object())
        return names;
    const auto &list = body["category_list"];
    if (!list.contains("categories") || !list["categories"].is_array())
        return names;
    for (const auto &entry : list["categories"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry.contains("name"))
            continue;
        if (!entry["id"].is_number_integer() || !entry["name"].is_string())
            continue;
        // When an id appears twice, the later name replaces the earlier one.
        names.insert(entry["id"].get<qint64>(), jsonText(entry["name"]));
    }
    return names;
}

QList<ExploreFeedItem> exploreItemsFromTopics(const nlohmann::ordered_json &latest,
                                              const QHash<qint64, QString> &categories, const QUrl &forumBase)
{
    QList<ExploreFeedItem> items;
    if (!latest.is_object() || !latest.contains("topic_list") || !latest["topic_list"].is_object())
        return items;
    const auto &list = latest["topic_list"];
    if (!list.contains("topics") || !list["topics"].is_array())
        return items;
    for (const auto &topic : list["topics"]) {
        if (!topic.is_object())
            continue;
        const auto title = topic.find("title");
        const auto id = topic.find("id");
        const auto slug = topic.find("slug");
        // find() gives end() for a missing key, so each iterator is compared with it before it is
        // dereferenced.
        if (title == topic.end() || !title->is_string() || id == topic.end() || !id->is_number_integer()
            || slug == topic.end() || !slug->is_string())
            continue;
        ExploreFeedItem item;
        item.title = jsonText(*title);
        // Slug "arm-setup" and id 42 give the relative path "t/arm-setup/42". Resolving drops
        // whatever follows the last slash of the base path, so a forum in a subfolder needs a base
        // that ends in a slash.
        item.link = forumBase.resolved(
            QUrl(QStringLiteral("t/") + jsonText(*slug) + QLatin1Char('/') + QString::number(id->get<qint64>())));
        if (const auto excerpt = topic.find("excerpt"); excerpt != topic.end() && excerpt->is_string())
            item.summary = stripExploreExcerpt(jsonText(*excerpt));
        if (const auto picture = topic.find("image_url"); picture != topic.end() && picture->is_string()) {
            // A picture given as a path takes its scheme and host from the forum; a full address
            // stays as it is.
            const QUrl resolved = forumBase.resolved(QUrl(jsonText(*picture)));
            if (isWebPicture(resolved))
                item.image = resolved;
        }
        // An id that is not in the table gives an empty name.
        if (const auto category = topic.find("category_id"); category != topic.end() && category->is_number_integer())
            item.category = categories.value(category->get<qint64>());
        // The opening post is no reply, so one is taken off: 5 posts give 4 replies, 0 posts give
        // 0, and 20000 stop at 9999. The clamp works on 64 bits before the cast, so a large count
        // cannot wrap in the int.
        if (const auto posts = topic.find("posts_count"); posts != topic.end() && posts->is_number_integer())
            item.replyCount = static_cast<int>(std::clamp<qint64>(posts->get<qint64>() - 1, 0, 9999));
        items.append(std::move(item));
    }
    return items;
}
