#pragma once

#include "code/code_workspace_import_summary.h"

#include <QString>
#include <QStringList>

// The texts of the import flow: which incoming names clash, the conflict question, and
// the closing message with its toast tone.
namespace CodeImportMessages {

// Distinct incoming names, in incoming order, that exist in the destination or occur
// at least twice among the incoming names.
QStringList conflicts(const QStringList &existing, const QStringList &incoming);
QString conflictQuestion(const QStringList &conflicts);
QString summaryText(const CodeWorkspaceImportSummary &summary);
// An OrvexToastTone value: warning with a failure, success when something was
// uploaded or created, neutral otherwise.
int summaryTone(const CodeWorkspaceImportSummary &summary);

} // namespace CodeImportMessages
