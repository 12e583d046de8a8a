#include "embedded/experience/embedded_product_value.h"

namespace {

// DeviceProductImageFit.Contain: the picture sits inside the card's picture well.
constexpr int kImageFitContain = 0;

} // namespace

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
    if (!hasOverview())
        return rows;
    for (const EmbeddedProductSpec &spec : product_->overview->specs)
        rows.append(QVariantMap{{QStringLiteral("label"), spec.label}, {QStringLiteral("value"), spec.value}});
    return rows;
}

bool EmbeddedProductValue::flashSupported() const
{
    return product_ && product_->flashSupported();
}

QVariantMap EmbeddedProductValue::presentation() const
{
    return product_ ? embeddedProductPresentation(*product_) : QVariantMap();
}

QVariantMap embeddedProductPresentation(const EmbeddedProduct &product)
{
    return {
        {QStringLiteral("identifier"), QStringLiteral("EMBEDDED_") + product.id.toUpper()},
        {QStringLiteral("displayName"), product.title},
        {QStringLiteral("imageAsset"), product.image.value_or(QString())},
        {QStringLiteral("imageFit"), kImageFitContain},
        {QStringLiteral("imageScale"), 1.0},
        {QStringLiteral("cardKey"), QStringLiteral("embedded-sidebar-product-") + product.id},
    };
}
