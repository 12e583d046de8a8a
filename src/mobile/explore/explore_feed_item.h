#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <nlohmann/json.hpp>

#include <optional>

// One entry of the phone's explore tab: a forum topic, the featured product or one of
// the fixed entries shown while the forum cannot be read.
struct ExploreFeedItem {
    QString title;
    QUrl link;
    QString summary;
    std::optional<QUrl> image;
    QString category;
    int replyCount = 0;

    bool operator==(const ExploreFeedItem &) const = default;

    // {title, link, summary, image ("" when none), category, replyCount} for the views.
    QVariantMap toVariant() const;
};

// The featured product, first in every list.
ExploreFeedItem exploreFeaturedItem();

// The list shown until a load succeeds: the featured product, the forum and the
// course documents.
QList<ExploreFeedItem> exploreFallbackItems();

// Plain text of a topic excerpt: tags removed first, then the entities the forum writes
// into excerpts, then white space trimmed.
QString stripExploreExcerpt(const QString &text);

// The items of a forum "latest.json" body, in the forum's order, with the category
// names of "categories.json" (empty when unknown). Topics without a text title, an
// integer id and a text slug are skipped. Addresses are resolved against `forumBase`;
// a picture is kept only when it resolves to an http or https address.
QList<ExploreFeedItem> exploreItemsFromTopics(const nlohmann::ordered_json &latest,
                                              const QHash<qint64, QString> &categories, const QUrl &forumBase);

// The id → name table of a forum "categories.json" body; entries of another shape are
// skipped, a body of another shape gives none.
QHash<qint64, QString> exploreCategoriesFrom(const nlohmann::ordered_json &body);
