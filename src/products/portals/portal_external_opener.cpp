/*
 * Passes an address that the navigation policy finds openable to the installed opener or, without
 * one, to the desktop's handler.
 */
#include "products/portals/portal_external_opener.h"

#include "products/portals/portal_navigation_policy.h"

#include <QDesktopServices>

namespace {

PortalUrlOpener &installedOpener()
{
    static PortalUrlOpener opener;
    return opener;
}

} // namespace

PortalUrlOpener setPortalUrlOpener(PortalUrlOpener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}

bool openPortalUrl(const QUrl &address)
{
    if (!isPortalExternallyOpenable(address))
        return false;
    // An exception from either opener counts as a failed open, so callers only handle false.
    try {
        if (const PortalUrlOpener &opener = installedOpener())
            return opener(address);
        return QDesktopServices::openUrl(address);
    } catch (...) {
        return false;
    }
}
