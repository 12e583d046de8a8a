#include "runtime/runtime_download_exception.h"

RuntimeDownloadException::RuntimeDownloadException(QString message, bool localPackage)
    : OrvexException(std::move(message)), localPackage_(localPackage)
{
}

QString RuntimeDownloadException::className() const { return QStringLiteral("RuntimeDownloadException"); }
