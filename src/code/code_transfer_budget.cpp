/*
 * Keeps running totals for one folder transfer and throws a CodeWorkspaceException once a total
 * passes its limit. Folder walks test a listed size with ensureBytesAvailable before reading, then
 * count the real length with addBytes, since the two can differ.
 */
#include "code/code_transfer_budget.h"

#include "code/code_workspace_exception.h"
#include "code/code_workspace_types.h"
#include "workbench/file_transfer/file_transfer_format.h"

CodeTransferBudget::CodeTransferBudget(QString label) : label_(std::move(label)) {}

void CodeTransferBudget::addBytes(qint64 n)
{
    bytes_ += n;
    if (bytes_ > CodeWorkspaceLimits::maxFolderBytes)
        failTotalSize();
}

void CodeTransferBudget::ensureBytesAvailable(qint64 n) const
{
    // Zero or a negative size passes untested; a sum exactly equal to the limit is allowed.
    if (n > 0 && bytes_ + n > CodeWorkspaceLimits::maxFolderBytes)
        failTotalSize();
}

void CodeTransferBudget::addEntry()
{
    ++entries_;
    if (entries_ > CodeWorkspaceLimits::maxFolderEntries)
        throw CodeWorkspaceException(QStringLiteral("文件夹项目数量超过") + label_ + QStringLiteral("上限（") +
                                     QString::number(CodeWorkspaceLimits::maxFolderEntries) +
                                     QStringLiteral(" 项），请缩小范围。"));
}

void CodeTransferBudget::failTotalSize() const
{
    throw CodeWorkspaceException(QStringLiteral("文件夹总大小超过") + label_ + QStringLiteral("上限 ") +
                                 FileTransferFormat::bytes(CodeWorkspaceLimits::maxFolderBytes) +
                                 QStringLiteral("，请缩小范围。"));
}
