#pragma once

#include <QMetaEnum>
#include <QString>

// The text form of a UI-kit enum value: the enum's name, a point and the value's
// name as the views' documents spell it ("OrvexToastTone.error"). QML needs enum
// keys with a capital first letter; the text form starts it in lower case.
template<typename Enum>
QString orvexEnumText(Enum value)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    QString key = QString::fromLatin1(meta.valueToKey(static_cast<int>(value)));
    if (!key.isEmpty())
        key[0] = key[0].toLower();
    return QString::fromLatin1(meta.scope()) + QLatin1Char('.') + key;
}
