#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One choice of a phone sheet or alert: what it shows and the value it gives.
struct MobileSheetAction {
    QString label;
    QVariant value;
    bool destructive = false;
    bool isDefault = false;
    // The in-app button's key, by which other code finds it; empty for none.
    QString key;

    // From a view's plain object {label, value, destructive, isDefault, key}.
    static MobileSheetAction fromVariant(const QVariant &entry);
    static QList<MobileSheetAction> listFromVariant(const QVariantList &entries);
};
