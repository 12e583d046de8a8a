#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// Items of a scene by objectName, searched depth first from root (root included).
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root->objectName() == name)
        found << root;
    for (QQuickItem *child : root->childItems())
        found << itemsNamed(child, name);
    return found;
}

// The first item named `name`, or none.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}
