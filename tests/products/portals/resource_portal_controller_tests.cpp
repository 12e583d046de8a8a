#include "products/portals/resource_catalog_exception.h"
#include "products/portals/resource_portal_controller.h"

#include "support/coro_test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

ResourceCatalogProduct product(const char *title, const char *detail, const char *productId = "",
                               const char *complete = nullptr)
{
    ResourceCatalogProduct p;
    p.title = QString::fromUtf8(title);
    p.detailUri = QUrl(QString::fromUtf8(detail));
    p.productId = QString::fromUtf8(productId);
    if (complete)
        p.completeUri = QUrl(QString::fromUtf8(complete));
    return p;
}

ResourceCatalogCategory category(const char *id, const char *name, int products = 1)
{
    ResourceCatalogCategory c{QString::fromUtf8(id), QString::fromUtf8(name), {}};
    if (products > 0) {
        ResourceCatalogGroup group{QStringLiteral("组"), {}};
        for (int i = 0; i < products; ++i)
            group.products.append(product("课", qPrintable(QStringLiteral("https://course.test/course-detail/%1.html").arg(i))));
        c.groups.append(group);
    }
    return c;
}

// A loader whose loads finish when the test says so, each with its own answer.
class ScriptedLoader {
public:
    struct Load {
        TestGate gate;
        std::optional<QList<ResourceCatalogCategory>> result;
    };

    ResourceCatalogLoader loader()
    {
        return [this]() -> QCoro::Task<QList<ResourceCatalogCategory>> {
            auto load = std::make_shared<Load>();
            loads_.append(load);
            auto wait = load->gate.wait();
            co_await std::move(wait);
            if (!load->result)
                throw ResourceCatalogException(ResourceCatalogException::Kind::Network, QStringLiteral("无法连接课程网站。"));
            co_return QList<ResourceCatalogCategory>(*load->result);
        };
    }

    void finish(int index, std::optional<QList<ResourceCatalogCategory>> result)
    {
        loads_[index]->result = std::move(result);
        loads_[index]->gate.open();
        QCoreApplication::processEvents();
    }
    int started() const { return int(loads_.size()); }

private:
    QList<std::shared_ptr<Load>> loads_;
};

QStringList ids(const QList<ResourceCategory> &categories)
{
    QStringList list;
    for (const ResourceCategory &c : categories)
        list.append(c.id);
    return list;
}

} // namespace

TEST(ResourcePortalControllerTest, StartsOnTheBuiltInCategoriesAndFollowsTheLoadedOnes)
{
    ResourcePortalController controller;
    ScriptedLoader loads;
    controller.setLoader(loads.loader());
    EXPECT_EQ(controller.categories(), builtInResourceCategories());
    EXPECT_EQ(controller.categories().size(), 9);
    EXPECT_EQ(controller.selectedCategory().label, QStringLiteral("全栈ROS专区"));
    EXPECT_FALSE(controller.selectedCatalog().has_value());

    controller.refresh();
    loads.finish(0, QList{category("121", "舵机"), category("900", "甲"), category("901", "乙"), category("902", "丙"),
                          category("903", "丁"), category("904", "戊")});
    EXPECT_EQ(ids(controller.categories()), (QStringList{"121", "900", "901", "902", "903", "904"}));
    QList<int> icons;
    for (const ResourceCategory &c : controller.categories())
        icons.append(c.icon);
    EXPECT_EQ(icons, (QList<int>{0xE37F, 0xE0A9, 0xE0A9, 0xE45C, 0xE37F, 0xE4B3})) << "built-in icon by id, else by position";
    // "116" is not in the loaded catalogue: the first loaded category takes its place.
    EXPECT_EQ(controller.selectedCategory(), (ResourceCategory{"121", "舵机", 0xE37F}));
    ASSERT_TRUE(controller.selectedCatalog().has_value());
    EXPECT_EQ(controller.selectedCatalog()->name, QStringLiteral("舵机"));

    // A selection the next catalogue still has is kept.
    controller.select(controller.categories()[2]);
    controller.refresh();
    loads.finish(1, QList{category("900", "甲"), category("901", "乙")});
    EXPECT_EQ(controller.selectedCategory().id, QStringLiteral("901"));
}

TEST(ResourcePortalControllerTest, OnlyTheNewestRefreshAppliesItsResult)
{
    ResourcePortalController controller;
    ScriptedLoader loads;
    controller.setLoader(loads.loader());
    QSignalSpy changes(&controller, &ResourcePortalController::changed);

    controller.refresh();
    controller.refresh();
    ASSERT_EQ(loads.started(), 2);
    EXPECT_TRUE(controller.loading());
    loads.finish(1, QList{category("116", "新目录")});
    EXPECT_FALSE(controller.loading());
    EXPECT_EQ(controller.catalogs().first().name, QStringLiteral("新目录"));
    const qsizetype notified = changes.size();
    // The first load answering last is dropped whole, its failure too.
    loads.finish(0, QList{category("116", "旧目录")});
    EXPECT_EQ(controller.catalogs().first().name, QStringLiteral("新目录"));
    EXPECT_EQ(changes.size(), notified);

    controller.refresh();
    controller.refresh();
    loads.finish(2, std::nullopt);
    EXPECT_TRUE(controller.loading()) << "the newer refresh owns loading";
    EXPECT_FALSE(controller.hasError());
    loads.finish(3, QList{category("116", "第三版")});
    EXPECT_FALSE(controller.loading());
    EXPECT_FALSE(controller.hasError());
}

TEST(ResourcePortalControllerTest, AFailedRefreshKeepsThePreviousCatalogueUntilTheNextStarts)
{
    ResourcePortalController controller;
    ScriptedLoader loads;
    controller.setLoader(loads.loader());

    controller.refresh();
    loads.finish(0, std::nullopt);
    EXPECT_TRUE(controller.hasError());
    EXPECT_FALSE(controller.loading());
    EXPECT_TRUE(controller.catalogs().isEmpty());

    controller.refresh();
    EXPECT_FALSE(controller.hasError()) << "starting a refresh clears the failure";
    loads.finish(1, QList{category("116", "目录", 3)});
    controller.refresh();
    loads.finish(2, std::nullopt);
    EXPECT_TRUE(controller.hasError());
    ASSERT_EQ(controller.catalogs().size(), 1);
    EXPECT_EQ(controller.catalogs().first().productCount(), 3);
    try {
        std::rethrow_exception(controller.error());
    } catch (const ResourceCatalogException &e) {
        EXPECT_EQ(e.kind(), ResourceCatalogException::Kind::Network);
    }
}

TEST(ResourcePortalControllerTest, LateResultsAfterDisposeChangeNothing)
{
    ScriptedLoader loads;
    auto controller = std::make_unique<ResourcePortalController>();
    controller->setLoader(loads.loader());
    QSignalSpy changes(controller.get(), &ResourcePortalController::changed);
    controller->refresh();
    controller->refresh();
    controller->dispose();
    const qsizetype notified = changes.size();
    loads.finish(1, QList{category("116", "目录")});
    loads.finish(0, std::nullopt);
    EXPECT_TRUE(controller->catalogs().isEmpty());
    EXPECT_TRUE(controller->loading()) << "a disposed controller is left as it was";
    EXPECT_FALSE(controller->hasError());
    controller->select(builtInResourceCategories()[1]);
    EXPECT_EQ(changes.size(), notified) << "nothing notifies after dispose";

    // A controller destroyed while its load runs: the late answer finds it gone.
    controller->setLoader(loads.loader());
    auto other = std::make_unique<ResourcePortalController>();
    other->setLoader(loads.loader());
    other->refresh();
    other.reset();
    loads.finish(2, QList{category("116", "目录")});
}

TEST(ResourcePortalControllerTest, OpensCoursePagesAndClosesThem)
{
    ResourcePortalController controller;
    QSignalSpy notices(&controller, &ResourcePortalController::notice);
    QSignalSpy changes(&controller, &ResourcePortalController::changed);

    const ResourceCatalogProduct plain = product("机械臂", "https://course.test/course-detail/2.html");
    controller.openProduct(plain);
    EXPECT_EQ(controller.contentUri(), plain.detailUri);
    EXPECT_EQ(controller.selectedProduct()->title, QStringLiteral("机械臂"));

    const ResourceCatalogProduct course = product("小车", "https://course.test/course-detail/1.html", "501", "https://docs.test/book/501");
    controller.openProduct(course);
    EXPECT_EQ(controller.contentUri(), QUrl(QStringLiteral("https://docs.test/book/501"))) << "documents instead of the detail page";

    const qsizetype notified = changes.size();
    controller.openProduct(product("无资料", "https://course.test/course-detail/3.html", "502"));
    EXPECT_EQ(controller.contentUri(), QUrl(QStringLiteral("https://docs.test/book/501"))) << "the open page stays";
    EXPECT_EQ(changes.size(), notified);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("该课程暂时没有可用的在线资料。"));

    controller.select(builtInResourceCategories()[3]);
    EXPECT_FALSE(controller.selectedProduct().has_value()) << "choosing a category returns to its catalogue";
    EXPECT_FALSE(controller.contentUri().has_value());
    EXPECT_EQ(controller.selectedCategory().id, QStringLiteral("177"));

    controller.openProduct(plain);
    controller.closeProduct();
    EXPECT_FALSE(controller.selectedProduct().has_value());
    const qsizetype afterClose = changes.size();
    controller.closeProduct();
    EXPECT_EQ(changes.size(), afterClose) << "closing with nothing open does nothing";
    controller.select(controller.selectedCategory());
    EXPECT_EQ(changes.size(), afterClose + 1) << "selecting the same category notifies";
}
