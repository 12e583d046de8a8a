#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The hosts an explore article shows inside: the link's own host and the sign-in site's.
QStringList exploreArticleAllowedHosts(const QUrl &link);

class ExploreArticleHosts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ExploreArticleHosts *instance();
    static ExploreArticleHosts *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QStringList forLink(const QUrl &link) const { return exploreArticleAllowedHosts(link); }

private:
    explicit ExploreArticleHosts(QObject *parent = nullptr);
};
