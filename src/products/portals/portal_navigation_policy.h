#pragma once

#include "products/portals/portal_sites.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// The embedded browser's navigation policy as a pure function: the view's hook hands
// in each request with the view's inputs and its pending document target, and applies
// the decision (allow or refuse, a load of another address in the view, an open in
// the system, the pending target from now on).

struct PortalNavigationRequest {
    QString address;
    bool mainFrame = true;
};

struct PortalNavigationInputs {
    QUrl initialUri;
    QSet<QString> allowedHosts;
    PortalSites sites;
};

struct PortalNavigationDecision {
    bool allow = false;
    std::optional<QUrl> loadInView;
    std::optional<QUrl> openExternally;
    std::optional<QUrl> pendingTarget;
};

PortalNavigationDecision decidePortalNavigation(const PortalNavigationRequest &request,
                                                const PortalNavigationInputs &inputs,
                                                const std::optional<QUrl> &pendingTarget);

// The document a visit to the documents site's "/access.php" returns to (its `return`
// parameter), when that is a web address on the documents or the course site.
std::optional<QUrl> resourceDocumentTargetFromAccessUri(const QUrl &address, const PortalSites &sites);

// The course site's sign-in page naming the target: "/login.html?ref=<target>".
QUrl resourceDocumentLoginUri(const QUrl &target, const QUrl &courseHome);

// Addresses the system may be asked to open: web pages, mail and telephone. Anything
// else from page content (file:, smb:, application schemes) could start a local handler.
bool isPortalExternallyOpenable(const QUrl &address);
