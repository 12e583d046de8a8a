#include "products/portals/resource_catalog.h"
#include "products/portals/resource_catalog_exception.h"
#include "products/portals/course_catalog_page.h"

#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString tab(const char *id, const char *text)
{
    return QStringLiteral("<li class=\"product-center-navlist-item\" data-index=\"%1\">%2</li>")
        .arg(QString::fromUtf8(id), QString::fromUtf8(text));
}

QString body(const QString &inner = {})
{
    return QStringLiteral("<div class=\"product-center-navlistData-wrap\">%1</div>").arg(inner);
}

QString group(const QString &inner)
{
    return QStringLiteral("<div class=\"product-center-sensor-rightTabList\">%1</div>").arg(inner);
}

QString page(const QString &inner)
{
    return QStringLiteral("<html><body>%1</body></html>").arg(inner);
}

void expectFormatFailure(const QString &html, const char *message)
{
    try {
        parseResourceCatalog(html);
        ADD_FAILURE() << "the page parsed";
    } catch (const ResourceCatalogException &e) {
        EXPECT_EQ(e.kind(), ResourceCatalogException::Kind::Format);
        EXPECT_EQ(e.message(), QString::fromUtf8(message));
    }
}

} // namespace

TEST(ResourceCatalogParseTest, ReadsCategoriesGroupsAndProductsOfTheCataloguePage)
{
    const QList<ResourceCatalogCategory> categories = parseResourceCatalog(catalogPage());
    ASSERT_EQ(categories.size(), 3);

    const ResourceCatalogCategory &ros = categories[0];
    EXPECT_EQ(ros.id, QStringLiteral("116"));
    EXPECT_EQ(ros.name, QStringLiteral("全栈ROS 专区"));
    ASSERT_EQ(ros.groups.size(), 2) << "the group without courses is dropped";
    EXPECT_EQ(ros.productCount(), 4);

    const ResourceCatalogGroup &robots = ros.groups[0];
    EXPECT_EQ(robots.title, QStringLiteral("ROS 机器人"));
    ASSERT_EQ(robots.products.size(), 3) << "duplicate, empty-paragraph and relative links are skipped";
    const ResourceCatalogProduct &car = robots.products[0];
    EXPECT_EQ(car.title, QStringLiteral("ROS 小车 入门"));
    EXPECT_EQ(car.detailUri, QUrl(QStringLiteral("https://course.orvexdeck.example/course-detail/11.html")));
    EXPECT_EQ(car.imageUrl, QStringLiteral("https://cdn.orvexdeck.example/p/11.png")) << "lazy picture, protocol-relative";
    EXPECT_EQ(car.productId, QStringLiteral("501"));
    EXPECT_TRUE(car.supportsDocumentAccess());
    EXPECT_EQ(car.completeUri, QUrl(QStringLiteral("https://docs.orvexdeck.example/book/501")));

    const ResourceCatalogProduct &arm = robots.products[1];
    EXPECT_EQ(arm.title, QStringLiteral("机械臂"));
    EXPECT_EQ(arm.imageUrl, QString()) << "a relative picture path is dropped";
    EXPECT_FALSE(arm.supportsDocumentAccess());
    EXPECT_FALSE(arm.completeUri.has_value());
    EXPECT_EQ(robots.products[2].title, QStringLiteral("没有段落的标题")) << "link text stands in for a missing paragraph";
    EXPECT_EQ(robots.products[2].detailUri.path(), QStringLiteral("/course-detail/15.html"));

    const ResourceCatalogGroup &second = ros.groups[1];
    EXPECT_EQ(second.title, QStringLiteral("产品课程")) << "a group without heading gets the default title";
    ASSERT_EQ(second.products.size(), 1);
    EXPECT_EQ(second.products[0].detailUri, car.detailUri) << "the same course may be listed in two groups";
    EXPECT_EQ(second.products[0].imageUrl, QString());

    const ResourceCatalogCategory &fresh = categories[1];
    EXPECT_EQ(fresh.name, QStringLiteral("新品 专区"));
    EXPECT_TRUE(fresh.groups.isEmpty()) << "a category whose groups are all empty stays";
    EXPECT_EQ(fresh.productCount(), 0);

    const ResourceCatalogProduct &servo = categories[2].groups.at(0).products.at(0);
    EXPECT_EQ(servo.productId, QString());
    EXPECT_FALSE(servo.completeUri.has_value()) << "a script address is no documents address";
}

TEST(ResourceCatalogParseTest, PairsTabsWithBodiesAndSkipsIncompleteTabs)
{
    const QString g = group(QStringLiteral("<a href=\"/course-detail/1.html\"><p>课</p></a>"));
    const QList<ResourceCatalogCategory> two =
        parseResourceCatalog(page(tab("1", "一") + tab("2", "二") + tab("3", "三") + body(g) + body(g)));
    ASSERT_EQ(two.size(), 2) << "three tabs and two bodies";
    EXPECT_EQ(two[1].id, QStringLiteral("2"));

    const QList<ResourceCatalogCategory> skipped =
        parseResourceCatalog(page(tab("  ", "空编号") + tab("7", " <span> </span> ") + tab("8", "八") + body() + body() + body(g)));
    ASSERT_EQ(skipped.size(), 1) << "a blank id or a tab without text is skipped";
    EXPECT_EQ(skipped[0].id, QStringLiteral("8"));
    EXPECT_EQ(skipped[0].productCount(), 1) << "tab k stays paired with body k after a skip";
}

TEST(ResourceCatalogParseTest, FailsOnPagesWithoutTheCatalogue)
{
    expectFormatFailure(page(tab("1", "一")), "Course catalog DOM was not found.");
    expectFormatFailure(page(body()), "Course catalog DOM was not found.");
    expectFormatFailure(page(QStringLiteral("<li class=\"product-center-navlist-item\">一</li>") + body()),
                        "Course catalog DOM was not found.");
    expectFormatFailure(QString(), "Course catalog DOM was not found.");
    expectFormatFailure(page(tab("", "一") + tab("2", "") + body() + body()), "Course catalog contains no categories.");
}

TEST(ResourceCatalogParseTest, MakesPageAddressesAbsolute)
{
    const QUrl base(QStringLiteral("https://course.test/course.html"));
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"/course-detail/1.html", "https://course.test/course-detail/1.html"},
        {"  /a?b=1  ", "https://course.test/a?b=1"},
        {"//cdn.test/p.png", "https://cdn.test/p.png"},
        {"http://other.test/x", "http://other.test/x"},
        {"https://other.test/x", "https://other.test/x"},
        {"HTTP://other.test/x", nullptr},
        {"course-detail/1.html", nullptr},
        {"./p.png", nullptr},
        {"ftp://other.test/x", nullptr},
        {"javascript:alert(1)", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"http://", nullptr},
        {"http://exa mple.test/x", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QUrl> resolved = absoluteResourceUri(base, QString::fromUtf8(c.text));
        if (c.expected)
            EXPECT_EQ(resolved, QUrl(QString::fromUtf8(c.expected)));
        else
            EXPECT_FALSE(resolved.has_value()) << resolved->toString().toStdString();
    }
}
