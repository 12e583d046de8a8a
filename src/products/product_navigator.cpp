/*
 * Passes a requested panel title on to the stored callback, if set.
 */
#include "products/product_navigator.h"

ProductNavigator::ProductNavigator(Opener opener, QObject *parent) : QObject(parent), opener_(std::move(opener)) {}

void ProductNavigator::open(const QString &title)
{
    if (opener_)
        opener_(title);
}
