/*
 * Reads one shared product record and turns it into the strings, lists and maps that QML binds to.
 * The accessors also work on an empty value, giving empty text, false or an empty container, so a
 * view can bind before a product is chosen. The card presentation is built by a free function from
 * the record itself; the member only flattens that result into a map.
 */
#include "embedded/experience/embedded_product_value.h"

QString EmbeddedProductValue::id() const
{
    return product_ ? product_->id : QString();
}

QString EmbeddedProductValue::title() const
{
    return product_ ? product_->title : QString();
}

QString EmbeddedProductValue::subtitle() const
{
    return product_ ? product_->subtitle.value_or(QString()) : QString();
}

QString EmbeddedProductValue::image() const
{
    return product_ ? product_->image.value_or(QString()) : QString();
}

QString EmbeddedProductValue::generation() const
{
    return product_ ? product_->generation.value_or(QString()) : QString();
}

bool EmbeddedProductValue::hasOverview() const
{
    return product_ && product_->overview.has_value();
}

QString EmbeddedProductValue::summary() const
{
    return hasOverview() ? product_->overview->summary : QString();
}

QVariantList EmbeddedProductValue::specs() const
{
    QVariantList rows;
    // This test covers both a null product and a missing overview, so the loop may dereference
    // both.
    if (!hasOverview())
        return rows;
    for (const EmbeddedProductSpec &spec : product_->overview->specs)
        rows.append(QVariantMap{{QStringLiteral("label"), spec.label}, {QStringLiteral("value"), spec.value}});
    return rows;
}

bool EmbeddedProductValue::flashSupported() const
{
    return product_ && product_->offersFlashing();
}

QVariantMap EmbeddedProductValue::presentation() const
{
    if (!product_)
        return {};
    const DeviceProductPresentation shown = embeddedProductPresentation(*product_);
    return {
        {QStringLiteral("identifier"), shown.identifier},
        {QStringLiteral("displayName"), shown.displayName},
        {QStringLiteral("imageAsset"), shown.imageAsset},
        {QStringLiteral("imageFit"), int(shown.imageFit)},
        {QStringLiteral("imageScale"), shown.imageScale},
        {QStringLiteral("cardKey"), shown.effectiveCardKey()},
    };
}

DeviceProductPresentation embeddedProductPresentation(const EmbeddedProduct &product)
{
    DeviceProductPresentation presentation;
    // Id "uno-r4" gives "EMBEDDED_UNO-R4" here, while the card key below keeps the id's own case.
    presentation.identifier = QStringLiteral("EMBEDDED_") + product.id.toUpper();
    presentation.displayName = product.title;
    // A board the catalog gives no picture still shows a board, not the robot icon the
    // device cards fall back to.
    const QString image = product.image.value_or(QString()).trimmed();
    // An image of nothing but blanks is empty after trimming and takes the fallback too, though
    // image() still returns the raw text.
    presentation.imageAsset = image.isEmpty() ? QString::fromLatin1(kEmbeddedBoardPicture) : image;
    presentation.imageFit = DeviceProductImageFit::Contain;
    presentation.imageScale = 1.0;
    presentation.cardKey = QStringLiteral("embedded-sidebar-product-") + product.id;
    return presentation;
}
