/*
 * Checks the shipped boards catalog against the hub's product series in both directions. The
 * catalog is read from the embedded assets and indexed, and the hub's embedded series are looked
 * up in that index. Their boards are compared with a fixed table and collected, and the collection
 * must equal the set of boards in the catalog.
 */
#include "embedded/catalog/embedded_assets.h"
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/experience/picker/embedded_product_index.h"
#include "hub/product_series_catalog.h"

#include <QSet>
#include <gtest/gtest.h>

// The boards catalog the application ships against the series the hub offers: every
// board series of the hub lists boards, and every board is listed under one of them.
namespace {

// Flattens the groups into one list and keeps duplicates, so a board listed twice within a series
// fails the comparison.
QStringList productIdsOf(const QList<EmbeddedSeriesGroup> &groups)
{
    QStringList ids;
    for (const EmbeddedSeriesGroup &group : groups) {
        for (const EmbeddedProductPtr &product : group.products)
            ids << product->id;
    }
    return ids;
}

TEST(ShippedBoardSeries, EveryBoardSeriesOfTheHubListsTheBoardsItNamesAndNoBoardIsLeftOut)
{
    const std::optional<QByteArray> text = EmbeddedAssets::read(QString::fromLatin1(EmbeddedAssets::kCatalogKey));
    ASSERT_TRUE(text.has_value());
    const EmbeddedProductIndex index(EmbeddedCatalog::parse(*text));

    // A new embedded series needs a row here: a missing one gives an empty list, which cannot
    // match a series that has boards.
    const QHash<QString, QStringList> expected = {
        {QStringLiteral("esp32"),
         {QStringLiteral("orvex-esp32-devkit"), QStringLiteral("orvex-esp32s3-cam"), QStringLiteral("orvex-esp32c3-mini")}},
        {QStringLiteral("arduino"), {QStringLiteral("orvex-uno")}},
        {QStringLiteral("stm32"), {QStringLiteral("orvex-stm32-f103")}},
        {QStringLiteral("k12"), {QStringLiteral("orvex-microbit")}},
        {QStringLiteral("vision-modules"), {QStringLiteral("orvex-k210-vision")}},
    };
    QSet<QString> listed;
    for (const ProductSeries &series : productSeriesCatalog()) {
        // Series that the hub sends to another phase are not looked up in this catalog.
        if (hubPhaseForSeries(series.id) != QLatin1String("embedded"))
            continue;
        SCOPED_TRACE(series.id.toStdString());
        QStringList ids = productIdsOf(index.groups(series.id, QString()));
        EXPECT_FALSE(ids.isEmpty()) << "the series page would say there is no matching product";
        // Both sides are sorted, so the order of boards in the catalog does not matter.
        ids.sort();
        QStringList wanted = expected.value(series.id);
        wanted.sort();
        EXPECT_EQ(ids, wanted);
        for (const QString &id : ids)
            listed.insert(id);
    }
    // Collected straight from the catalog, without the index, so a board that no hub series
    // reaches still counts.
    QSet<QString> all;
    for (const EmbeddedSeriesGroupPtr &series : index.catalog()->series) {
        for (const EmbeddedProductPtr &product : series->products)
            all.insert(product->id);
    }
    EXPECT_EQ(listed, all) << "a board of the catalog is under no series the hub offers";
}

} // namespace
