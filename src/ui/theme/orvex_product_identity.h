#pragma once

#include "common/update_feed_address.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The product's name as windows and titles show it, and the built-in address of
// its update feed (the update check lets the environment override it).
class OrvexProductIdentity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString appcastUrl READ appcastUrl CONSTANT)

public:
    explicit OrvexProductIdentity(QObject *parent = nullptr) : QObject(parent) {}

    static QString displayName() { return QStringLiteral("OrvexDeck"); }
    static QString appcastUrl() { return builtInUpdateFeedAddress(); }
};
