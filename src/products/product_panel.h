#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// One entry of a device workbench: its sidebar label and icon, and the view that shows
// it. Panels hold no state; the view gets `properties` when it is built.
struct ProductPanel {
    QString title;        // also what ProductNavigator::open looks for
    int icon = 0;         // Lucide code point
    QUrl iconBuilder;     // a view drawing the icon in a given `color`, used instead of `icon`
    QUrl view;            // the panel content
    QVariantMap properties;

    // {label, icon, iconBuilder, key, view, properties} for the workbench view.
    QVariantMap toEntry() const;
};
