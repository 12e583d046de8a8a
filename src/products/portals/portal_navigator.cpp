/*
 * Keeps one view's navigation state between calls of the policy function and carries out the part
 * of a decision that leaves the application. The page sets the initial address and allowed hosts,
 * then asks for each request; allowing or loading remains the view's work.
 */
#include "products/portals/portal_navigator.h"

#include "products/portals/portal_external_opener.h"

#include <QOpenGLContext>

#include <unistd.h>

PortalNavigator::PortalNavigator(QObject *parent)
    : QObject(parent)
{
    inputs_.sites = PortalSites::current();
}

void PortalNavigator::setInitialUri(const QUrl &uri)
{
    if (inputs_.initialUri == uri)
        return;
    inputs_.initialUri = uri;
    Q_EMIT inputsChanged();
}

QStringList PortalNavigator::allowedHosts() const
{
    // Set order is arbitrary and duplicates are gone, so the list may differ from the one that was
    // set.
    return QStringList(inputs_.allowedHosts.cbegin(), inputs_.allowedHosts.cend());
}

void PortalNavigator::setAllowedHosts(const QStringList &hosts)
{
    const QSet<QString> set(hosts.cbegin(), hosts.cend());
    if (set == inputs_.allowedHosts)
        return;
    inputs_.allowedHosts = set;
    Q_EMIT inputsChanged();
}

QVariantMap PortalNavigator::decide(const QString &address, bool mainFrame)
{
    const PortalNavigationDecision decision = decidePortalNavigation({address, mainFrame}, inputs_, pendingTarget_);
    // Stored before the external open, whose failure signal may run handlers that read this
    // object.
    pendingTarget_ = decision.pendingTarget;
    if (decision.openExternally)
        openExternally(*decision.openExternally);
    return {{QStringLiteral("allow"), decision.allow},
            {QStringLiteral("load"), decision.loadInView ? decision.loadInView->toString(QUrl::FullyEncoded) : QString()}};
}

void PortalNavigator::openExternally(const QUrl &address)
{
    if (!openPortalUrl(address))
        Q_EMIT externalOpenFailed();
}

// A sandbox variable that already holds a value is kept.
bool PortalNavigator::prepareBrowserEngine()
{
    if (!QOpenGLContext::globalShareContext())
        return false;
    // The engine's sandbox cannot start for the superuser and aborts the process there
    // unless told to go without it (as the sign-in priming's page factory does too).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}
