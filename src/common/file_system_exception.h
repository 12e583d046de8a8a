#pragma once

#include "common/orvex_exception.h"

// A file or folder that could not be read or written. The message is the user-facing
// sentence; osMessage is the operating system's own text for the cause, when it gave one.
class FileSystemException : public OrvexException {
public:
    FileSystemException(QString message, QString path, QString osMessage = {});

    const QString &path() const { return path_; }
    const QString &osMessage() const { return osMessage_; }
    QString className() const override;

    // "无法读取文件 <path>：<os message>" for a file that cannot be read whole.
    static FileSystemException cannotRead(const QString &path, const QString &osMessage);

private:
    QString path_;
    QString osMessage_;
};
