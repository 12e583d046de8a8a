#include "ui/menus/orvex_menu_entry.h"

#include <QJSValue>

namespace {

const char *const kMembers[] = {"value", "label", "icon", "selected", "enabled",
                                "destructive", "dividerBefore", "header", "trailingLabel"};

QVariantMap defaults()
{
    return {{QStringLiteral("value"), QVariant()},
            {QStringLiteral("label"), QString()},
            {QStringLiteral("icon"), 0},
            {QStringLiteral("selected"), false},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("destructive"), false},
            {QStringLiteral("dividerBefore"), false},
            {QStringLiteral("header"), false},
            {QStringLiteral("trailingLabel"), QString()}};
}

} // namespace

QVariantMap OrvexMenuEntry::normalized(const QVariant &raw)
{
    QVariantMap entry = defaults();
    QVariant given = raw;
    if (given.metaType() == QMetaType::fromType<QJSValue>())
        given = given.value<QJSValue>().toVariant();
    if (auto *object = given.value<QObject *>()) {
        for (const char *member : kMembers) {
            const QVariant value = object->property(member);
            if (value.isValid())
                entry.insert(QString::fromLatin1(member), value);
        }
    } else if (given.canConvert<QVariantMap>()) {
        const QVariantMap map = given.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (entry.contains(it.key()))
                entry.insert(it.key(), it.value());
    } else {
        entry.insert(QStringLiteral("enabled"), false);
    }
    // Normalise the types a JS object may carry (numbers as doubles, null labels).
    entry.insert(QStringLiteral("label"), entry.value(QStringLiteral("label")).toString());
    entry.insert(QStringLiteral("trailingLabel"), entry.value(QStringLiteral("trailingLabel")).toString());
    entry.insert(QStringLiteral("icon"), entry.value(QStringLiteral("icon")).toInt());
    for (const char *flag : {"selected", "enabled", "destructive", "dividerBefore", "header"})
        entry.insert(QString::fromLatin1(flag), entry.value(QString::fromLatin1(flag)).toBool());
    return entry;
}

QVariantList OrvexMenuEntry::normalizedList(const QVariantList &entries)
{
    QVariantList result;
    result.reserve(entries.size());
    for (const QVariant &entry : entries)
        result.append(normalized(entry));
    return result;
}
