/*
 * Tallies the outcome of one import run. A file or directory result that is present raises its
 * success counter and those for its flags, while an absent one counts as failed with a reason
 * line.
 */
#include "code/code_workspace_import_summary.h"

void CodeWorkspaceImportSummary::recordFile(const QString &name, const std::optional<CodeUploadResult> &result,
                                            const std::optional<QString> &errorMessage)
{
    if (!result) {
        fail(name, errorMessage.value_or(QStringLiteral("上传未完成")));
        return;
    }
    ++files;
    recordResult(*result);
}

void CodeWorkspaceImportSummary::recordDirectory(const QString &name, const std::optional<CodeUploadResult> &result,
                                                 const std::optional<QString> &errorMessage)
{
    if (!result) {
        fail(name, errorMessage.value_or(QStringLiteral("文件夹创建未完成")));
        return;
    }
    ++directories;
    recordResult(*result);
}

void CodeWorkspaceImportSummary::skip(const QString &name, const QString &reason)
{
    ++skipped;
    addDetail(name + QStringLiteral("：") + reason);
}

void CodeWorkspaceImportSummary::fail(const QString &name, const QString &reason)
{
    ++failed;
    addDetail(name + QStringLiteral("：") + reason);
}

// The flags are independent, so one result can raise several of these counters at once.
void CodeWorkspaceImportSummary::recordResult(const CodeUploadResult &result)
{
    replaced += result.replaced ? 1 : 0;
    nameAdjusted += result.nameAdjusted ? 1 : 0;
    merged += result.merged ? 1 : 0;
}

// Counters keep rising past the cap: after nine failures failed is 9, but details holds the first
// 6 lines.
void CodeWorkspaceImportSummary::addDetail(const QString &line)
{
    if (details.size() < kMaxDetails)
        details.append(line);
}
