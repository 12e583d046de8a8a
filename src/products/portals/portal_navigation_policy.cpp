/*
 * Decides what becomes of one navigation request, using only its arguments, so the caller has to
 * store the returned pending target and pass it in next time. A request is first read for a change
 * of the pending document, then checked for a bounce to the course home, and last measured against
 * the allowed hosts. That order matters: the bounce is recognised by the document remembered from
 * an earlier request.
 */
#include "products/portals/portal_navigation_policy.h"

#include <QUrlQuery>

namespace {

bool isWebScheme(const QUrl &address)
{
    const QString scheme = address.scheme();
    return scheme == u"http" || scheme == u"https";
}

std::optional<QUrl> parseLeniently(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> resourceDocumentTargetFromAccessUri(const QUrl &address, const PortalSites &sites)
{
    const QString documentsHost = sites.documentsSite.host();
    // The path has to match exactly, while the host follows the configured documents site.
    if (address.host() != documentsHost || address.path() != u"/access.php")
        return std::nullopt;
    const QString value = QUrlQuery(address).queryItemValue(QStringLiteral("return"), QUrl::FullyDecoded);
    const std::optional<QUrl> target = parseLeniently(value);
    if (!target || !isWebScheme(*target))
        return std::nullopt;
    // A return address on a third host is dropped, so the sign-in detour cannot lead elsewhere.
    if (target->host() != documentsHost && target->host() != sites.courseHome.host())
        return std::nullopt;
    return target;
}

QUrl resourceDocumentLoginUri(const QUrl &target, const QUrl &courseHome)
{
    QUrl login = courseHome;
    login.setPath(QStringLiteral("/login.html"));
    login.setFragment(QString());
    // The target is encoded a second time so that its own separators stay inside the one
    // parameter: "a?b=1&c=2" becomes "a%3Fb%3D1%26c%3D2", and an existing "%20" becomes "%2520",
    // which one decoding turns back into "%20".
    login.setQuery(QStringLiteral("ref=")
                       + QString::fromLatin1(QUrl::toPercentEncoding(target.toString(QUrl::FullyEncoded))),
                   QUrl::StrictMode);
    return login;
}

bool isPortalExternallyOpenable(const QUrl &address)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme();
    if (scheme == u"http" || scheme == u"https")
        return !address.host().isEmpty();
    return (scheme == u"mailto" || scheme == u"tel") && !address.path().isEmpty();
}

PortalNavigationDecision decidePortalNavigation(const PortalNavigationRequest &request,
                                                const PortalNavigationInputs &inputs,
                                                const std::optional<QUrl> &pendingTarget)
{
    PortalNavigationDecision decision;
    decision.pendingTarget = pendingTarget;
    // Embedded frames (videos, maps, widgets of the page) load wherever they point.
    if (!request.mainFrame) {
        decision.allow = true;
        return decision;
    }

    const std::optional<QUrl> address = parseLeniently(request.address);
    const QString documentsHost = inputs.sites.documentsSite.host();
    if (address) {
        // Another page of the documents site replaces the remembered document; requests to other
        // hosts leave it alone.
        if (auto target = resourceDocumentTargetFromAccessUri(*address, inputs.sites))
            decision.pendingTarget = target;
        else if (address->host() == documentsHost)
            decision.pendingTarget.reset();
    }

    const QUrl &courseHome = inputs.sites.courseHome;
    const bool courseHomeRequest = address
        && (address->host() == courseHome.host() || address->host() == inputs.sites.makerSite.host())
        && address->path() == courseHome.path();
    std::optional<QUrl> target = decision.pendingTarget;
    // With nothing pending, a view that was opened on a document still returns to that document.
    if (!target && inputs.initialUri.host() == documentsHost)
        target = inputs.initialUri;
    // The documents site sends visitors who are not signed in to the course home; send
    // them to the sign-in page instead, which returns to the document afterwards.
    if (courseHomeRequest && target) {
        // Cleared because the sign-in address now carries the target.
        decision.pendingTarget.reset();
        decision.loadInView = resourceDocumentLoginUri(*target, courseHome);
        return decision;
    }

    if (!address)
        return decision;
    QUrl candidate = *address;
    if (candidate.scheme() == u"http" && inputs.allowedHosts.contains(candidate.host()))
        candidate.setScheme(QStringLiteral("https"));
    if (!isWebScheme(candidate) || !inputs.allowedHosts.contains(candidate.host())) {
        if (address->host() == documentsHost)
            decision.pendingTarget.reset();
        // The system gets the address as requested, not the copy that may have been raised to
        // https.
        if (isPortalExternallyOpenable(*address))
            decision.openExternally = *address;
        return decision;
    }
    // A changed candidate is loaded instead of allowed; when that https address is requested in
    // turn, it equals its candidate and passes.
    if (candidate == *address) {
        decision.allow = true;
        return decision;
    }
    decision.loadInView = candidate;
    return decision;
}
