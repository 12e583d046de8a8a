// The picker's catalog load: the format error's own text, any other failure with the
// load prefix, retry, an empty catalog, and the groups following the search and the
// hub's series.
#include "embedded/catalog/embedded_catalog_format_exception.h"
#include "embedded/experience/picker/embedded_product_selection_model.h"

#include "embedded/experience/embedded_boards_test_catalog.h"
#include "support/coro_test_support.h"

#include <QQueue>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers each load with the next scripted outcome.
class ScriptedCatalogSource : public EmbeddedCatalogSource {
public:
    QCoro::Task<EmbeddedCatalogPtr> loadCatalog() override
    {
        ++loads;
        const std::function<EmbeddedCatalogPtr()> outcome = outcomes.dequeue();
        co_return outcome();
    }
    QCoro::Task<QByteArray> loadFirmwareSegment(EmbeddedFirmwareSegment) override { co_return QByteArray(); }

    QQueue<std::function<EmbeddedCatalogPtr()>> outcomes;
    int loads = 0;
};

EmbeddedCatalogPtr twoSeries()
{
    return EmbeddedCatalog::parse("{\"series\": [{\"id\": \"esp32\", \"title\": \"ESP32\", \"products\": ["
                                  + boardsProductJson("cam", "视觉与 AI 模块") + "," + boardsProductJson("dev", "开发板与扩展板")
                                  + "]}, {\"id\": \"stm32\", \"title\": \"STM32\", \"products\": ["
                                  + boardsProductJson("blue", "开发板与扩展板", "stm32") + "]}]}");
}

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
    Picker() : handle(source) {}
    std::shared_ptr<ScriptedCatalogSource> source = std::make_shared<ScriptedCatalogSource>();
    EmbeddedCatalogSourceHandle handle;
    EmbeddedProductSelectionModel model;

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
    picker.source->outcomes.enqueue([]() -> EmbeddedCatalogPtr { throw EmbeddedCatalogFormatException(QStringLiteral("产品目录格式无效。")); });
    picker.source->outcomes.enqueue([]() -> EmbeddedCatalogPtr { throw OrvexException(QStringLiteral("连接被拒绝。")); });
    picker.source->outcomes.enqueue([] { return twoSeries(); });
    EXPECT_TRUE(picker.model.loading()) << "loading from the start";

    picker.load();
    EXPECT_EQ(picker.model.error(), QStringLiteral("产品目录格式无效。"));
    picker.load();
    EXPECT_EQ(picker.model.error(), QStringLiteral("加载产品目录失败：OrvexException(连接被拒绝。)"));
    picker.load();
    EXPECT_EQ(picker.model.error(), QString());
    EXPECT_FALSE(picker.model.catalogEmpty());
    EXPECT_EQ(groupTitles(picker.model), QStringList({QStringLiteral("开发板与扩展板"), QStringLiteral("视觉与 AI 模块")}));
    EXPECT_EQ(picker.source->loads, 3);
}

TEST(EmbeddedProductSelectionModel, EmptyCatalogAndFilteredGroups)
{
    Picker empty;
    empty.source->outcomes.enqueue([] { return EmbeddedCatalog::parse(R"({"series": []})"); });
    empty.load();
    EXPECT_TRUE(empty.model.catalogEmpty());

    Picker picker;
    picker.source->outcomes.enqueue([] { return twoSeries(); });
    picker.model.setSeriesId(QStringLiteral("stm32"));
    picker.load();
    ASSERT_EQ(picker.model.groups()->count(), 1);
    EXPECT_EQ(picker.model.groups()->groups()[0].items.size(), 1);

    picker.model.setSeriesId(QStringLiteral("arduino")); // in the table, absent here
    EXPECT_EQ(picker.model.groups()->count(), 0);
    picker.model.setSeriesId(QString());
    picker.model.setSearchText(QStringLiteral("  CAM "));
    EXPECT_EQ(picker.model.query(), QStringLiteral("cam"));
    ASSERT_EQ(groupTitles(picker.model), QStringList({QStringLiteral("视觉与 AI 模块")}));
    EXPECT_EQ(picker.model.groups()->count(), 2) << "the group the search misses stays, empty";
    EXPECT_EQ(picker.model.groups()->shownCount(), 1);
    const QVariantMap item = picker.model.groups()->groups()[1].items[0].toMap();
    EXPECT_EQ(item.value("id").toString(), QStringLiteral("cam"));
    EXPECT_TRUE(item.value("enabled").toBool());
}
