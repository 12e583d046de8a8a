#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the phone's humanoid controls list: the built-in actions grouped by category
// under their captions, and the vision functions the phone offers with their hints.
class MobileDovrelCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MobileDovrelCatalog(QObject *parent = nullptr);

    // [{category, caption, actions: [{name, label}]}], categories in display order.
    Q_INVOKABLE QVariantList actionGroups() const;
    // [{name, title, subtitle}] in the functions' order, without remote driving and the
    // LAB threshold tuning (both need the desktop's camera view).
    Q_INVOKABLE QVariantList visionFunctions() const;
};
