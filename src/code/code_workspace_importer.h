#pragma once

#include "code/code_workspace_import_summary.h"
#include "code/code_workspace_types.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

class CodeWorkspaceSession;

// One file picked in the file dialog.
struct CodeLocalImportFile {
    QString path;
    QString name; // the name it gets on the device
    qint64 size = 0;
};

// One item as a drag-and-drop delivers it. length and contents read the item from the
// drop itself (used when no local path is usable); the access hooks open and close a
// platform grant (a macOS security-scoped bookmark) around the reading.
struct CodeDroppedItem {
    QString name;
    QString localPath;
    bool reportedAsFolder = false;
    QList<CodeDroppedItem> children;
    std::function<qint64()> length;
    std::function<QByteArray()> contents;
    QString bookmark;
    std::function<bool()> openAccess;
    std::function<void()> closeAccess;
};

// Puts local files and folders into a folder of the device, one item after another,
// through the workspace's uploads. Skips what must not go (links, special files, files
// over 128 MiB), keeps going after a failure and reports each item it starts.
class CodeWorkspaceImporter {
public:
    using StatusCallback = std::function<void(const QString &)>;

    CodeWorkspaceImporter(CodeWorkspaceSession &session, StatusCallback onStatus);

    QCoro::Task<CodeWorkspaceImportSummary> importDroppedItems(CodeUploadConflictPolicy policy,
                                                               QList<CodeDroppedItem> items, QString destination);
    QCoro::Task<CodeWorkspaceImportSummary> importLocalFiles(CodeUploadConflictPolicy policy,
                                                             QList<CodeLocalImportFile> files, QString destination);

    // The name an item gets on the device and in every text.
    static QString droppedItemName(const CodeDroppedItem &item);

private:
    using Work = std::function<QCoro::Task<>()>;
    // Runs the work of one item; an exception counts the item as failed.
    QCoro::Task<> attemptItem(QString name, Work work);
    bool skipOversized(const QString &name, qint64 size);
    QCoro::Task<> uploadDroppedItem(const CodeDroppedItem &item, QString parent);
    QCoro::Task<> uploadLocalDirectory(QString folder, QString parent, QString name);
    QCoro::Task<> uploadLocalFile(QString file, QString parent, QString name, std::optional<qint64> knownSize);
    static QString failureReason(const std::exception_ptr &error);

    CodeWorkspaceSession &session_;
    StatusCallback onStatus_;
    CodeUploadConflictPolicy policy_ = CodeUploadConflictPolicy::reject;
    CodeWorkspaceImportSummary summary_;
};
