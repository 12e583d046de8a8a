/*
 * Judges from size, digest and address alone whether an update can be fetched and checked, without
 * contacting the server.
 */
#include "updates/app_update_info.h"

#include <QRegularExpression>
#include <QUrl>

bool AppUpdateInfo::canInstallInPlace() const
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    if (size <= 0 || !digest.match(sha256).hasMatch())
        return false;
    const QUrl address(url, QUrl::StrictMode);
    return address.isValid() && address.scheme() == QLatin1String("https");
}
