/*
 * Copies a catalog product into card fields; the id "uno" gives the identifier "EMBEDDED_UNO" but
 * keeps its own case in the card key.
 */
#include "hub/embedded_product_presentation.h"

DeviceProductPresentation embeddedProductPresentation(const EmbeddedProduct &product)
{
    DeviceProductPresentation presentation;
    presentation.identifier = QStringLiteral("EMBEDDED_") + product.id.toUpper();
    presentation.displayName = product.title;
    // A product without an image gets an empty asset string.
    presentation.imageAsset = product.image.value_or(QString());
    presentation.imageFit = DeviceProductImageFit::Contain;
    presentation.imageScale = 1.0;
    presentation.cardKey = QStringLiteral("embedded-sidebar-product-") + product.id;
    return presentation;
}
