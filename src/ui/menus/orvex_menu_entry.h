#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One entry of a pop-up menu. Menus accept these objects or plain JS objects with the
// same member names ({ value: "a", label: "A", selected: true }); members left out
// take the defaults below. Entries are read once when a menu opens.
class OrvexMenuEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value MEMBER value_ NOTIFY changed)
    Q_PROPERTY(QString label MEMBER label_ NOTIFY changed)
    // An icon code point, or 0 for none.
    Q_PROPERTY(int icon MEMBER icon_ NOTIFY changed)
    Q_PROPERTY(bool selected MEMBER selected_ NOTIFY changed)
    Q_PROPERTY(bool enabled MEMBER enabled_ NOTIFY changed)
    Q_PROPERTY(bool destructive MEMBER destructive_ NOTIFY changed)
    Q_PROPERTY(bool dividerBefore MEMBER dividerBefore_ NOTIFY changed)
    Q_PROPERTY(bool header MEMBER header_ NOTIFY changed)
    // Empty: none.
    Q_PROPERTY(QString trailingLabel MEMBER trailingLabel_ NOTIFY changed)

public:
    explicit OrvexMenuEntry(QObject *parent = nullptr) : QObject(parent) {}

    // Every member of an entry given as an OrvexMenuEntry or a map, defaults filled in;
    // anything else gives an empty, disabled entry.
    static QVariantMap normalized(const QVariant &entry);
    static QVariantList normalizedList(const QVariantList &entries);

Q_SIGNALS:
    void changed();

private:
    QVariant value_;
    QString label_;
    int icon_ = 0;
    bool selected_ = false;
    bool enabled_ = true;
    bool destructive_ = false;
    bool dividerBefore_ = false;
    bool header_ = false;
    QString trailingLabel_;
};
