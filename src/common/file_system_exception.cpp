#include "common/file_system_exception.h"

FileSystemException::FileSystemException(QString message, QString path, QString osMessage)
    : OrvexException(std::move(message)), path_(std::move(path)), osMessage_(std::move(osMessage))
{
}

QString FileSystemException::className() const { return QStringLiteral("FileSystemException"); }

FileSystemException FileSystemException::cannotRead(const QString &path, const QString &osMessage)
{
    QString message = QStringLiteral("无法读取文件 ") + path;
    if (!osMessage.isEmpty())
        message += QStringLiteral("：") + osMessage;
    return FileSystemException(message, path, osMessage);
}
