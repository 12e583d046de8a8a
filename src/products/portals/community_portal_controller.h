#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A forum shortcut of the community sidebar.
struct CommunityPortalDestination {
    QString label;
    // Relative to the forum home.
    QString path;
    int icon = 0;

    QUrl uri() const;
};

// The nine shortcuts, in sidebar order.
const QList<CommunityPortalDestination> &communityPortalDestinations();

// The state of the community destination: the forum page on screen and the portal
// browser it drives once that exists (any object with load(url)). Only forum pages
// are taken; sign-in pages shown in the browser leave the current page alone.
class CommunityPortalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl currentUri READ currentUri NOTIFY changed)
    // The shortcut whose path is the current page's path, or -1.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // [{label, path, icon, uri}] in sidebar order.
    Q_PROPERTY(QVariantList destinations READ destinationsValue CONSTANT)
    Q_PROPERTY(QStringList allowedHosts READ allowedHosts CONSTANT)

public:
    explicit CommunityPortalController(QObject *parent = nullptr);

    const QUrl &currentUri() const { return currentUri_; }
    QObject *contentController() const { return contentController_; }
    int selectedIndex() const;

    Q_INVOKABLE void open(const QUrl &address);
    Q_INVOKABLE void syncContentUri(const QString &text);
    Q_INVOKABLE void attachContent(QObject *browserController);
    // The shell's end of the controller; the browser goes with its view.
    Q_INVOKABLE virtual void dispose();

    QVariantList destinationsValue() const;
    QStringList allowedHosts() const;

Q_SIGNALS:
    void changed();

private:
    QUrl currentUri_;
    QPointer<QObject> contentController_;
    bool disposed_ = false;
};
