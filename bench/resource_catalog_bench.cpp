// Parsing a 1 MB course catalogue page with parseResourceCatalog against a bare gumbo
// parse of the same page (what any reader of the page pays at least), in the same run.
#include "bench_median.h"
#include "products/portals/resource_catalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gumbo.h>

#include <cstdio>
#include <vector>

namespace {

// A catalogue page shaped like the course site's: category tabs, then one body per
// category with product groups of linked cards (picture, title, document attributes).
QByteArray cataloguePage(qsizetype targetSize)
{
    QByteArray tabs;
    QByteArray bodies;
    int product = 0;
    for (int category = 0; tabs.size() + bodies.size() < targetSize; ++category) {
        tabs += "<li class=\"product-center-navlist-item\" data-index=\"" + QByteArray::number(100 + category)
            + "\"><span>专区 " + QByteArray::number(category) + "</span></li>\n";
        bodies += "<div class=\"product-center-navlistData-wrap\">\n";
        for (int group = 0; group < 6; ++group) {
            bodies += "<div class=\"product-center-sensor-rightTabList\"><h2>分组 " + QByteArray::number(group) + "</h2>\n";
            for (int i = 0; i < 12; ++i, ++product) {
                const QByteArray id = QByteArray::number(product);
                bodies += "<a class=\"card\" href=\"/course-detail/" + id + ".html\" data-product-id=\"" + id
                    + "\" data-complete-url=\"https://docs.orvexdeck.example/book/" + id + "\">"
                    "<div class=\"pic\"><img data-src=\"//cdn.orvexdeck.example/p/" + id
                    + ".png\" src=\"/static/placeholder.gif\" alt=\"\"></div>"
                    "<p class=\"name\">课程 " + id + " 机器人入门</p><span class=\"more\">查看详情</span></a>\n";
            }
            bodies += "</div>\n";
        }
        bodies += "</div>\n";
    }
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>课程中心</title></head><body>"
           "<div id=\"header\"></div><ul class=\"product-center-navlist\">\n" + tabs + "</ul>\n"
           "<div class=\"product-center-navlistData\">\n" + bodies + "</div><div id=\"footer\"></div></body></html>";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray page = cataloguePage(1024 * 1024);
    const int rounds = 15;
    std::vector<double> ours, bare;
    int products = 0;
    auto parseOurs = [&] {
        QElapsedTimer clock;
        clock.start();
        const QList<ResourceCatalogCategory> categories = parseResourceCatalog(page);
        ours.push_back(clock.nsecsElapsed() / 1e6);
        products = 0;
        for (const ResourceCatalogCategory &category : categories)
            products += category.productCount();
    };
    auto parseBare = [&] {
        QElapsedTimer clock;
        clock.start();
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, page.constData(), std::size_t(page.size()));
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        bare.push_back(clock.nsecsElapsed() / 1e6);
    };
    // The two sides take turns going first, so neither always finds the other's memory freed.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            parseOurs();
            parseBare();
        } else {
            parseBare();
            parseOurs();
        }
    }
    if (products == 0) {
        std::fprintf(stderr, "the page gave no products\n");
        return 1;
    }
    const double oursMs = median(ours);
    const double bareMs = median(bare);
    std::printf("catalogue page: %lld bytes, %d products, median of %d rounds\n", qlonglong(page.size()), products, rounds);
    std::printf("parseResourceCatalog: %.2f ms\n", oursMs);
    std::printf("bare gumbo parse: %.2f ms\n", bareMs);
    std::printf("parseResourceCatalog/gumbo time ratio (bar <= 1.5): %.3f\n", oursMs / bareMs);
    return 0;
}
