#pragma once

#include "products/portals/portal_navigation_policy.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The embedded browser's side of the navigation policy: one per browser view, holding
// the view's inputs (read once, when the view sets it up) and its pending document
// target. The view's navigation hook asks decide() and applies the answer.
class PortalNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl initialUri READ initialUri WRITE setInitialUri NOTIFY inputsChanged)
    Q_PROPERTY(QStringList allowedHosts READ allowedHosts WRITE setAllowedHosts NOTIFY inputsChanged)

public:
    explicit PortalNavigator(QObject *parent = nullptr);

    QUrl initialUri() const { return inputs_.initialUri; }
    void setInitialUri(const QUrl &uri);
    QStringList allowedHosts() const;
    void setAllowedHosts(const QStringList &hosts);
    const std::optional<QUrl> &pendingTarget() const { return pendingTarget_; }

    // {allow: bool, load: address text to load in the view or ""}. An external open
    // the policy asks for happens here, through the portals' opener.
    Q_INVOKABLE QVariantMap decide(const QString &address, bool mainFrame);
    // Hands an address to the system (the unavailable view's open-in-browser).
    Q_INVOKABLE void openExternally(const QUrl &address);
    // Readies the process for the browser engine, before its first page is created:
    // false when the engine cannot run here (it renders through the application's shared
    // OpenGL context; a process started without one has no embedded browser, creating it
    // would abort).
    Q_INVOKABLE bool prepareBrowserEngine();

Q_SIGNALS:
    void inputsChanged();
    // The system could not open an address.
    void externalOpenFailed();

private:
    PortalNavigationInputs inputs_;
    std::optional<QUrl> pendingTarget_;
};
