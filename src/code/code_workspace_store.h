#pragma once

#include "code/code_workspace_preferences.h"

#include <QString>
#include <qcoro/qcorotask.h>

class SaveChain;

// Keeps every device's code-workspace preferences in "orvexdeck-code-workspaces.json"
// (one JSON object, one member per device key). Each workspace makes its own store
// object, but all objects over one file share one save chain for the whole process, so
// the writes of two devices never overlap and never drop each other's entry. Neither
// operation ever fails.
class FileCodeWorkspaceStore {
public:
    static constexpr auto kFileName = "orvexdeck-code-workspaces.json";

    // path: the file; empty for the application-support file.
    explicit FileCodeWorkspaceStore(QString path = QString());

    // The device's preferences, or the defaults when the file is missing, unreadable or
    // holds nothing for key. Waits for the saves queued before it.
    QCoro::Task<CodeWorkspacePreferences> load(QString key);
    // Merges the device's entry into the file (others keep their place). Abandoned
    // silently when the file exists but cannot be read or is not valid JSON, so a
    // damaged file is never replaced.
    QCoro::Task<> save(QString key, CodeWorkspacePreferences preferences);

    const QString &path() const { return path_; }

private:
    QString path_;
    SaveChain *chain_; // process-wide, one per file
};
