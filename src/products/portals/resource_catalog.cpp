/*
 * Turns the catalogue page's HTML into categories, groups and products. The page is parsed once
 * into a gumbo tree, tabs are paired with bodies by position, and each body is searched for groups
 * and each group for course links. Unusable links, repeated links and empty groups drop out on the
 * way, while a page without tabs, bodies or a usable category raises a format exception. Nodes are
 * borrowed from the tree, so the results copy their text out before it is freed.
 */
#include "products/portals/resource_catalog.h"

#include "network/resource_course_home.h"
#include "products/portals/html_selector.h"
#include "products/portals/resource_catalog_exception.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>

namespace {

QString attributeText(const GumboNode *element, const char *name)
{
    const std::string_view value = htmlAttribute(element, name);
    return QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed();
}

// Frees the tree with the same options it was parsed with, since these name the allocator.
struct GumboOutputDeleter {
    void operator()(GumboOutput *output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

struct CatalogSelectors {
    HtmlSelector tabs{".product-center-navlist-item[data-index]"};
    HtmlSelector bodies{".product-center-navlistData-wrap"};
    HtmlSelector groups{".product-center-sensor-rightTabList"};
    HtmlSelector links{"a[href*=\"/course-detail/\"]"};
    HtmlSelector paragraph{"p"};
    HtmlSelector image{"img"};
    HtmlSelector heading{"h2"};
};

const CatalogSelectors &selectors()
{
    // Built on first use and shared afterwards, so the selector texts are parsed once.
    static const CatalogSelectors instance;
    return instance;
}

std::optional<ResourceCatalogProduct> productOf(const GumboNode *link, const QUrl &base)
{
    const CatalogSelectors &s = selectors();
    const QString target = attributeText(link, "href");
    const GumboNode *paragraph = s.paragraph.selectFirst(link);
    // The paragraph is preferred because the link's whole text may contain more than the title.
    const QString title = htmlNormalizedText(paragraph ? paragraph : link);
    if (target.isEmpty() || title.isEmpty())
        return std::nullopt;
    // A link without a usable detail address is no product, whereas a bad picture or complete
    // address only leaves that field empty.
    const std::optional<QUrl> detail = absoluteResourceUri(base, target);
    if (!detail)
        return std::nullopt;
    ResourceCatalogProduct product;
    product.title = title;
    product.detailUri = *detail;
    if (const GumboNode *image = s.image.selectFirst(link)) {
        // Pages that load pictures lazily keep the real address in "data-src" and may hold a
        // placeholder in "src", so "data-src" goes first.
        QString source = attributeText(image, "data-src");
        if (source.isEmpty())
            source = attributeText(image, "src");
        if (const auto picture = absoluteResourceUri(base, source))
            product.imageUrl = picture->toString(QUrl::FullyEncoded);
    }
    product.productId = attributeText(link, "data-product-id");
    product.completeUri = absoluteResourceUri(base, attributeText(link, "data-complete-url"));
    return product;
}

ResourceCatalogGroup groupOf(const GumboNode *groupElement, const QUrl &base)
{
    const CatalogSelectors &s = selectors();
    ResourceCatalogGroup group;
    for (const GumboNode *link : s.links.selectAll(groupElement)) {
        std::optional<ResourceCatalogProduct> product = productOf(link, base);
        if (!product)
            continue;
        // The first link to a detail page wins. A link holding only a picture has no title and was
        // skipped above, so it does not displace a later link with text to the same page.
        const bool listed = std::any_of(group.products.cbegin(), group.products.cend(),
                                        [&product](const ResourceCatalogProduct &p) { return p.detailUri == product->detailUri; });
        if (!listed)
            group.products.append(std::move(*product));
    }
    const GumboNode *heading = s.heading.selectFirst(groupElement);
    group.title = heading ? htmlNormalizedText(heading) : QString();
    // Covers both a missing heading and one without text.
    if (group.title.isEmpty())
        group.title = QStringLiteral("产品课程");
    return group;
}

} // namespace

int ResourceCatalogCategory::productCount() const
{
    int count = 0;
    for (const ResourceCatalogGroup &group : groups)
        count += int(group.products.size());
    return count;
}

std::optional<QUrl> absoluteResourceUri(const QUrl &base, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The prefix test is case-sensitive and refuses relative forms such as "a.html" or "#top". A
    // text like "//host/a" passes through its leading slash and takes the scheme of the base.
    if (!trimmed.startsWith(u'/') && !trimmed.startsWith(QLatin1String("http://"))
        && !trimmed.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    const QUrl resolved = base.resolved(parsed);
    if (!resolved.isValid() || resolved.host().isEmpty())
        return std::nullopt;
    // A text starting with "/" inherits the scheme of the base, so the result has to be checked as
    // well.
    if (resolved.scheme() != u"http" && resolved.scheme() != u"https")
        return std::nullopt;
    return resolved;
}

QList<ResourceCatalogCategory> parseResourceCatalog(const QString &html)
{
    return parseResourceCatalog(html.toUtf8());
}

QList<ResourceCatalogCategory> parseResourceCatalog(const QByteArray &utf8Html)
{
    // The tree points into the bytes of the page, so these must outlive it; the length is passed
    // because the parser counts bytes.
    const std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8Html.constData(), std::size_t(utf8Html.size())));
    const CatalogSelectors &s = selectors();
    const QUrl base = resourceCourseHome();
    // Tabs and bodies are found in one walk of the page.
    const std::vector<std::vector<const GumboNode *>> found = HtmlSelector::selectAll(output->document, {&s.tabs, &s.bodies});
    // The lists come back in the order the selectors were passed.
    const std::vector<const GumboNode *> &tabs = found[0];
    const std::vector<const GumboNode *> &bodies = found[1];
    if (tabs.empty() || bodies.empty())
        throw ResourceCatalogException(ResourceCatalogException::Kind::Format,
                                       QStringLiteral("Course catalog DOM was not found."));
    QList<ResourceCatalogCategory> categories;
    // Surplus entries are ignored: five tabs and four bodies give four pairs.
    for (std::size_t k = 0; k < std::min(tabs.size(), bodies.size()); ++k) {
        ResourceCatalogCategory category;
        category.id = attributeText(tabs[k], "data-index");
        category.name = htmlNormalizedText(tabs[k]);
        // A skipped tab uses up its body too, so later tabs keep their own.
        if (category.id.isEmpty() || category.name.isEmpty())
            continue;
        for (const GumboNode *groupElement : s.groups.selectAll(bodies[k])) {
            ResourceCatalogGroup group = groupOf(groupElement, base);
            if (!group.products.isEmpty())
                category.groups.append(std::move(group));
        }
        // A category is kept even when no group with products was found in its body.
        categories.append(std::move(category));
    }
    if (categories.isEmpty())
        throw ResourceCatalogException(ResourceCatalogException::Kind::Format,
                                       QStringLiteral("Course catalog contains no categories."));
    return categories;
}
