#pragma once

#include "code/code_workspace_types.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one import run did; the panel composes its closing message from it.
struct CodeWorkspaceImportSummary {
    static constexpr int kMaxDetails = 6;

    int files = 0;
    int directories = 0;
    int replaced = 0;
    int nameAdjusted = 0;
    int merged = 0;
    int skipped = 0;
    int failed = 0;
    // "name：reason" for the first six skipped or failed items, in order.
    QStringList details;

    void recordFile(const QString &name, const std::optional<CodeUploadResult> &result,
                    const std::optional<QString> &errorMessage);
    void recordDirectory(const QString &name, const std::optional<CodeUploadResult> &result,
                         const std::optional<QString> &errorMessage);
    void skip(const QString &name, const QString &reason);
    void fail(const QString &name, const QString &reason);

private:
    void recordResult(const CodeUploadResult &result);
    void addDetail(const QString &line);
};
