/*
 * Formats a date as a Chinese month, day and weekday line and offers today's line to QML through
 * one object, built on first use.
 */
#include "mobile/page/mobile_header_date.h"

#include "common/qml_singleton.h"

#include <array>

QString mobileHeaderDateLine(const QDate &date)
{
    // QDate counts Monday as 1 and Sunday as 7.
    static const std::array<QString, 7> weekdays{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                                 QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                                 QStringLiteral("周日")};
    // The weekday runs from 1 to 7 and the array from 0 to 6, so Sunday, 7, reads index 6. The
    // date must be valid.
    return QString::number(date.month()) + QStringLiteral("月") + QString::number(date.day()) + QStringLiteral("日 ")
        + weekdays[static_cast<size_t>(date.dayOfWeek() - 1)];
}

MobileHeaderDate::MobileHeaderDate(QObject *parent)
    : QObject(parent)
{
}

MobileHeaderDate *MobileHeaderDate::instance()
{
    static MobileHeaderDate *date = new MobileHeaderDate;
    return date;
}

MobileHeaderDate *MobileHeaderDate::create(QQmlEngine *, QJSEngine *) { return shareSingletonWithQml(instance()); }
