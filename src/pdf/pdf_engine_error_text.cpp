#include "pdf/pdf_engine_error_text.h"

QString pdfEngineErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::DataNotYetAvailable:
        return QStringLiteral("文档数据不完整。");
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("找不到文件。");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("文件格式无效或已损坏。");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("不支持该文档的加密方式。");
    default:
        return QStringLiteral("未知错误。");
    }
}
