/*
 * Passes the user message to the base class and keeps two flags that tell callers which remedy
 * fits.
 */
#include "runtime/runtime_download_exception.h"

RuntimeDownloadException::RuntimeDownloadException(QString message, bool localPackage, bool noRemoteSource)
    : OrvexException(std::move(message)), localPackage_(localPackage), noRemoteSource_(noRemoteSource)
{
}

QString RuntimeDownloadException::className() const { return QStringLiteral("RuntimeDownloadException"); }
