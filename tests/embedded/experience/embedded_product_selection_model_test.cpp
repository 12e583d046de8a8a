// The picker's catalog load: the format error's own text, any other failure with the
// load prefix, retry, an empty catalog, and the groups following the search and the
// hub's series; a search keeping each group's card rows.
#include "embedded/catalog/embedded_catalog_format_exception.h"
#include "embedded/experience/picker/embedded_product_selection_model.h"
#include "embedded/experience/picker/embedded_product_tile_list.h"

#include "embedded/experience/embedded_boards_test_catalog.h"
#include "support/coro_test_support.h"

#include <QQueue>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers each load with the next scripted outcome.
class ScriptedCatalogSource : public EmbeddedCatalogSource {
public:
    // Each call takes one outcome off the front of the queue, so a test must enqueue as many
    // outcomes as it causes loads; QQueue has nothing valid to hand back once it is empty.
    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override
    {
        ++loads;
        const std::function<EmbeddedCatalogPtr()> outcome = outcomes.dequeue();
        // The outcome runs inside the coroutine body, so an exception it throws is stored in the
        // task and rethrown to whoever awaits it, as a failing real load would do.
        co_return outcome();
    }
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment) override { co_return QByteArray(); }

    QQueue<std::function<EmbeddedCatalogPtr()>> outcomes;
    int loads = 0;
};

// The products "dev" and "blue" share a category title but sit in different series, so one group
// spans both. That lets the tests tell a series filter, which drops "dev", from grouping by title.
EmbeddedCatalogPtr twoSeries()
{
    return EmbeddedCatalog::parse("{\"series\": [{\"id\": \"esp32\", \"title\": \"ESP32\", \"products\": ["
                                  + boardsProductJson("cam", "视觉与 AI 模块") + "," + boardsProductJson("dev", "开发板与扩展板")
                                  + "]}, {\"id\": \"stm32\", \"title\": \"STM32\", \"products\": ["
                                  + boardsProductJson("blue", "开发板与扩展板", "stm32") + "]}]}");
}

// Skips groups without items, because a search leaves a group it misses in the list. Compare with
// groups()->count(), which still counts those.
QStringList groupTitles(const EmbeddedProductSelectionModel &model)
{
    QStringList titles;
    for (const EmbeddedProductGroupList::Group &group : model.groups()->groups()) {
        if (!group.items.isEmpty())
            titles << group.title;
    }
    return titles;
}

struct Picker {
    // Members are initialised in the order they are declared, so source has to stay above handle:
    // the handle is built from a source that must already exist. The model comes last and is
    // therefore destroyed first, before the handle it was given.
    Picker() : handle(source) {}
    std::shared_ptr<ScriptedCatalogSource> source = std::make_shared<ScriptedCatalogSource>();
    EmbeddedCatalogSourceHandle handle;
    EmbeddedProductSelectionModel model;

    // Starts one load and spins the event loop until the model has settled, whether it succeeded
    // or failed. The ASSERT leaves only this helper on a timeout, not the calling test, and it
    // needs the void return type.
    void load()
    {
        model.setCatalogSource(&handle);
        model.load();
        ASSERT_TRUE(spinUntil([&] { return !model.loading(); }));
    }
};

} // namespace

TEST(EmbeddedProductSelectionModel, FailuresShowTheirTextAndRetryLoadsAgain)
{
    Picker picker;
    // The return type must be spelled out: a lambda that only throws would deduce void and could
    // not be stored as a function returning EmbeddedCatalogPtr.
    picker.source->outcomes.enqueue([]() -> EmbeddedCatalogPtr { throw EmbeddedCatalogFormatException(QStringLiteral("产品目录格式无效。")); });
    picker.source->outcomes.enqueue([]() -> EmbeddedCatalogPtr { throw OrvexException(QStringLiteral("连接被拒绝。")); });
    picker.source->outcomes.enqueue([] { return twoSeries(); });
    EXPECT_TRUE(picker.model.loading()) << "loading from the start";

    picker.load();
    EXPECT_EQ(picker.model.error(), QStringLiteral("产品目录格式无效。"));
    picker.load();
    // Any other exception is shown with its type name and message behind the load prefix, while
    // the format error above appears as its bare message.
    EXPECT_EQ(picker.model.error(), QStringLiteral("加载产品目录失败：OrvexException(连接被拒绝。)"));
    picker.load();
    // A successful retry must also clear the error left by the failed load before it.
    EXPECT_EQ(picker.model.error(), QString());
    EXPECT_FALSE(picker.model.catalogEmpty());
    // Group order does not follow the catalog: "cam" is listed first, yet its group comes second.
    EXPECT_EQ(groupTitles(picker.model), QStringList({QStringLiteral("开发板与扩展板"), QStringLiteral("视觉与 AI 模块")}));
    EXPECT_EQ(picker.source->loads, 3);
}

TEST(EmbeddedProductSelectionModel, EmptyCatalogAndFilteredGroups)
{
    Picker empty;
    // An empty series list is valid input: it parses and loads normally, and only catalogEmpty()
    // tells it apart from a filter that matches nothing.
    empty.source->outcomes.enqueue([] { return EmbeddedCatalog::parse(R"({"series": []})"); });
    empty.load();
    EXPECT_TRUE(empty.model.catalogEmpty());

    Picker picker;
    picker.source->outcomes.enqueue([] { return twoSeries(); });
    // Chosen before there is a catalog, so the filter has to be applied when the load arrives. Of
    // the three products only "blue" is left, giving one group with one item.
    picker.model.setSeriesId(QStringLiteral("stm32"));
    picker.load();
    ASSERT_EQ(picker.model.groups()->count(), 1);
    EXPECT_EQ(picker.model.groups()->groups()[0].items.size(), 1);

    picker.model.setSeriesId(QStringLiteral("arduino")); // in the table, absent here
    // A series filter removes groups altogether, unlike a search, which keeps them empty.
    EXPECT_EQ(picker.model.groups()->count(), 0);
    picker.model.setSeriesId(QString());
    // The query is trimmed and lowercased before matching, so "  CAM " becomes "cam" and still
    // finds the product.
    picker.model.setSearchText(QStringLiteral("  CAM "));
    EXPECT_EQ(picker.model.query(), QStringLiteral("cam"));
    ASSERT_EQ(groupTitles(picker.model), QStringList({QStringLiteral("视觉与 AI 模块")}));
    EXPECT_EQ(picker.model.groups()->count(), 2) << "the group the search misses stays, empty";
    EXPECT_EQ(picker.model.groups()->shownCount(), 1);
    // Index 1, because the missed boards group keeps its place at index 0 with no items.
    const QVariantMap item = picker.model.groups()->groups()[1].items[0].toMap();
    EXPECT_EQ(item.value("id").toString(), QStringLiteral("cam"));
    EXPECT_TRUE(item.value("enabled").toBool());
}

namespace {

// Fetches the tile list through the model role, as a view would. The result is a pointer, so tests
// can also check that the same list object survives a filter change.
EmbeddedProductTileList *tilesOf(const EmbeddedProductSelectionModel &model, int group)
{
    EmbeddedProductGroupList *groups = model.groups();
    return groups->data(groups->index(group), EmbeddedProductGroupList::TilesRole).value<EmbeddedProductTileList *>();
}

// Lists the tiles in row order with the slot each card takes on screen; a slot of -1 marks a card
// that is not shown.
QList<std::pair<QString, int>> slotsOf(const EmbeddedProductTileList &tiles)
{
    QList<std::pair<QString, int>> placed;
    for (int row = 0; row < tiles.rowCount(); ++row) {
        const QModelIndex at = tiles.index(row);
        placed.append({at.data(EmbeddedProductTileList::TileIdRole).toString(), at.data(EmbeddedProductTileList::SlotRole).toInt()});
    }
    return placed;
}

} // namespace

// The view keeps one card per tile row: a search must keep the rows and their items and
// report only the slots that change; a group it misses keeps its slots as they were.
TEST(EmbeddedProductSelectionModel, ASearchOnlyMovesTheCardsOfEachGroup)
{
    using Slots = QList<std::pair<QString, int>>;
    Picker picker;
    picker.source->outcomes.enqueue([] { return twoSeries(); });
    picker.load();
    EmbeddedProductGroupList *groups = picker.model.groups();
    EmbeddedProductTileList *boards = tilesOf(picker.model, 0);
    EmbeddedProductTileList *vision = tilesOf(picker.model, 1);
    ASSERT_TRUE(boards && vision);
    EXPECT_EQ(slotsOf(*boards), (Slots{{"dev", 0}, {"blue", 1}}));
    // Kept from before the searches, to be compared at the end with what the same row then
    // returns.
    const QVariant blueItem = boards->index(1).data(EmbeddedProductTileList::ItemDataRole);
    // The spies are attached after the load, so they count only what the searches and the series
    // change cause.
    QSignalSpy resets(boards, &QAbstractItemModel::modelReset);
    QSignalSpy changes(boards, &QAbstractItemModel::dataChanged);
    QSignalSpy visionChanges(vision, &QAbstractItemModel::dataChanged);
    QSignalSpy groupChanges(groups, &QAbstractItemModel::dataChanged);
    const auto shown = [&](int row) { return groups->index(row).data(EmbeddedProductGroupList::ShownRole).toBool(); };
    EXPECT_TRUE(shown(0) && shown(1));

    picker.model.setSearchText(QStringLiteral("blue"));
    // "dev" goes from 0 to -1 and "blue" moves up from 1 to 0. Both rows change, which is why a
    // single dataChanged covering rows 0 to 1 is expected below.
    EXPECT_EQ(slotsOf(*boards), (Slots{{"dev", -1}, {"blue", 0}}));
    EXPECT_EQ(boards->shownCount(), 1);
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(slotsOf(*vision), (Slots{{"cam", 0}})) << "the missed group is hidden as it was";
    EXPECT_EQ(visionChanges.size(), 0);
    // The boards group was shown and still is, so only the vision group at row 1 may report its
    // ShownRole.
    ASSERT_EQ(groupChanges.size(), 1);
    EXPECT_EQ(groupChanges[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(groupChanges[0][2].value<QList<int>>(), QList<int>{EmbeddedProductGroupList::ShownRole});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 1);
    EXPECT_EQ(changes[0][2].value<QList<int>>(), QList<int>{EmbeddedProductTileList::SlotRole});

    picker.model.setSearchText(QStringLiteral("blue board")); // the same cards
    // The longer text gives the same slots as "blue" did, so no second dataChanged may follow.
    EXPECT_EQ(changes.size(), 1);
    // Hides "blue", then clearing the text brings both cards back to their first slots, without a
    // model reset on the way.
    picker.model.setSearchText(QStringLiteral("dev"));
    picker.model.setSearchText(QString());
    EXPECT_EQ(slotsOf(*boards), (Slots{{"dev", 0}, {"blue", 1}}));
    EXPECT_TRUE(shown(1));
    EXPECT_EQ(visionChanges.size(), 0) << "it shows again with nothing to move";
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(tilesOf(picker.model, 0), boards);
    EXPECT_EQ(boards->index(1).data(EmbeddedProductTileList::ItemDataRole), blueItem);

    // Another series lists other products: the group's rows start again.
    picker.model.setSeriesId(QStringLiteral("stm32"));
    // The list object is kept and its rows are replaced by exactly one reset, so a pointer held by
    // a view stays usable.
    EXPECT_EQ(tilesOf(picker.model, 0), boards);
    EXPECT_EQ(slotsOf(*boards), (Slots{{"blue", 0}}));
    EXPECT_EQ(resets.size(), 1);
}
