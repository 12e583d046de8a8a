/*
 * Turns the loosely typed objects a view passes in into sheet actions, keeping their order.
 */
#include "mobile/dialogs/mobile_sheet_action.h"

#include <QJSValue>

MobileSheetAction MobileSheetAction::fromVariant(const QVariant &entry)
{
    // An object written in QML can arrive wrapped in a QJSValue and must be unwrapped first. An
    // entry that is no map gives an empty one, so its fields come out empty or false.
    const QVariantMap map = entry.canConvert<QJSValue>() ? entry.value<QJSValue>().toVariant().toMap() : entry.toMap();
    MobileSheetAction action;
    action.label = map.value(QStringLiteral("label")).toString();
    action.value = map.value(QStringLiteral("value"));
    action.destructive = map.value(QStringLiteral("destructive")).toBool();
    action.isDefault = map.value(QStringLiteral("isDefault")).toBool();
    action.key = map.value(QStringLiteral("key")).toString();
    return action;
}

QList<MobileSheetAction> MobileSheetAction::listFromVariant(const QVariantList &entries)
{
    QList<MobileSheetAction> actions;
    actions.reserve(entries.size());
    for (const QVariant &entry : entries)
        actions.append(fromVariant(entry));
    return actions;
}
