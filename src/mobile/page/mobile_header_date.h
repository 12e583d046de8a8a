#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The date line of the large-title header: month and day without leading zeros and the
// weekday, "12月7日 周日".
QString mobileHeaderDateLine(const QDate &date);

class MobileHeaderDate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MobileHeaderDate *instance();
    static MobileHeaderDate *create(QQmlEngine *, QJSEngine *);

    // Today's line, read when called: a header shows the date it was built on.
    Q_INVOKABLE QString today() const { return mobileHeaderDateLine(QDate::currentDate()); }

private:
    explicit MobileHeaderDate(QObject *parent = nullptr);
};
