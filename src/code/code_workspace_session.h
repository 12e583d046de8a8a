#pragma once

#include "code/code_workspace_document.h"
#include "code/code_workspace_entry.h"
#include "code/code_workspace_preferences.h"
#include "code/code_workspace_store.h"
#include "code/code_workspace_types.h"
#include "device_tools/ssh/ssh_connection.h"
#include "workbench/session/workbench_device_login.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class CodeTransferBudget;
class QTimer;

// The model behind one device's Code panel: a project root on the device with a lazily
// listed tree, the open files with their unsaved edits, atomic saves with auto-save,
// file operations, transfers, search and replace. Every operation reports failure
// through errorMessage (never by throwing, except inspectDirectory and browseDirectory);
// a guarded operation started while another one runs is dropped. The creator calls
// dispose() before deleting it.
class CodeWorkspaceSession : public QObject {
    Q_OBJECT
public:
    // The SSH and SFTP connections in use; owned: opened here and closed here.
    struct Connection {
        std::shared_ptr<SshConnection> ssh;
        std::shared_ptr<SftpConnection> sftp;
        bool owned = false;
    };
    // Opens the connections for a start. The default follows the workbench's connection
    // rule with the login; tests hand in their own.
    using ConnectionOpener = std::function<QCoro::Task<Connection>()>;
    struct Options {
        QString storePath; // empty: the application-support file
        ConnectionOpener openConnection;
    };

    static constexpr int kAutoSaveDelayMs = 850;

    CodeWorkspaceSession(WorkbenchDeviceLogin login, QString preferenceKey, Options options = {},
                         QObject *parent = nullptr);
    ~CodeWorkspaceSession() override;

    // State the views read.
    const QString &host() const { return login_.host; }
    const QString &username() const { return login_.username; }
    CodeWorkspaceStage stage() const { return stage_; }
    bool busy() const { return busy_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    const std::optional<QString> &notice() const { return notice_; }
    const QString &rootPath() const { return rootPath_; }
    bool autoSave() const { return autoSave_; }
    const CodeWorkspacePreferences &preferences() const { return preferences_; }
    const std::optional<QString> &activePath() const { return activePath_; }
    const QList<CodeSearchMatch> &searchResults() const { return searchResults_; }
    bool searching() const { return searching_; }
    const std::optional<QString> &searchError() const { return searchError_; }
    bool disposed() const { return disposed_; }

    // Connection, root and tree.
    QCoro::Task<> start();
    QCoro::Task<> retry();
    void dispose();
    QCoro::Task<> openRoot(QString path);
    QCoro::Task<> refresh();
    QList<CodeWorkspaceEntry> visibleEntries() const;
    // The visible tree's entry at path, if it shows one.
    std::optional<CodeWorkspaceEntry> visibleEntry(const QString &path) const;
    bool isExpanded(const QString &path) const { return expanded_.contains(path); }
    QCoro::Task<> toggleDirectory(CodeWorkspaceEntry entry);
    QCoro::Task<QList<CodeWorkspaceEntry>> inspectDirectory(QString path);
    QCoro::Task<CodeDirectoryListing> browseDirectory(QString path);

    // Documents.
    QList<CodeWorkspaceDocument> documents() const { return documents_; }
    std::optional<CodeWorkspaceDocument> document(const QString &path) const;
    std::optional<CodeWorkspaceDocument> activeDocument() const;
    void selectDocument(const QString &path);
    QCoro::Task<> openFile(QString path, std::optional<qint64> knownSize = std::nullopt);
    void updateDocument(const QString &path, const QString &content);
    QCoro::Task<> saveDocument(std::optional<QString> path = std::nullopt);
    bool closeDocument(const QString &path, bool force = false);
    void reloadDocumentFromRemote(const QString &path);
    void keepLocalDocumentChanges(const QString &path);
    void setAutoSave(bool value);
    void setLayoutMode(CodeWorkspaceLayoutMode mode);
    void clearNotice();

    // File operations and transfers.
    QCoro::Task<> createFile(QString folder, QString name);
    QCoro::Task<> createDirectory(QString folder, QString name);
    QCoro::Task<> renameEntry(CodeWorkspaceEntry entry, QString newName);
    QCoro::Task<> deleteEntry(CodeWorkspaceEntry entry);
    QCoro::Task<std::optional<CodeWorkspaceTransferResult>> copyEntry(CodeWorkspaceEntry entry, QString destination);
    QCoro::Task<std::optional<CodeWorkspaceTransferResult>> moveEntry(CodeWorkspaceEntry entry, QString destination);
    // openStream is called once, after the checks; size is trusted for the limits.
    QCoro::Task<std::optional<CodeUploadResult>> uploadFileStream(CodeUploadConflictPolicy policy, QString name,
                                                                   std::function<SshChunkSource()> openStream,
                                                                   QString folder, qint64 size);
    QCoro::Task<std::optional<CodeUploadResult>> uploadLocalFile(QString localPath, QString folder,
                                                                  CodeUploadConflictPolicy policy, QString name);
    QCoro::Task<std::optional<CodeUploadResult>> uploadBytes(QByteArray bytes, QString name, QString folder,
                                                              CodeUploadConflictPolicy policy);
    QCoro::Task<std::optional<CodeUploadResult>> ensureUploadDirectory(QString folder, QString name,
                                                                        CodeUploadConflictPolicy policy);
    QCoro::Task<std::optional<QByteArray>> downloadFileBytes(QString path);
    QCoro::Task<> downloadFileToLocal(QString remotePath, QString localPath);
    QCoro::Task<> downloadDirectoryToLocal(QString remoteFolder, QString localPath);

    // Search and replace.
    QCoro::Task<> search(QString query);
    void clearSearch();
    QCoro::Task<CodeReplaceSummary> replaceAll(QString query, QString replacement);

Q_SIGNALS:
    void changed();

private:
    using Action = std::function<QCoro::Task<>()>;

    bool readyForAction() const;
    void notify();
    void beginBusy();
    // Clears busy, notifies and arms the auto-saves of dirty documents.
    void endBusy();
    // Hands over the connection in use and forgets it; owned is what must be closed.
    Connection takeConnection();
    // Runs action under the busy flag; false when dropped or failed (errorMessage set).
    QCoro::Task<bool> guard(Action action);
    // The same for a step with a result: none when dropped or failed.
    template<typename T>
    QCoro::Task<std::optional<T>> guardValue(std::function<QCoro::Task<T>()> step)
    {
        std::optional<T> result;
        Action action = [&result, step]() -> QCoro::Task<> {
            auto running = step();
            result = co_await running;
        };
        auto guarded = guard(action);
        const bool done = co_await guarded;
        if (!done)
            co_return std::nullopt;
        co_return result;
    }
    ConnectionOpener defaultOpener() const;
    void releaseOwnedConnection();
    void recordRoot(const QString &root);
    void savePreferences();
    QCoro::Task<> loadDirectory(QString dir);
    QCoro::Task<QList<CodeWorkspaceEntry>> listEntries(QString dir);
    QCoro::Task<> synchronizeOpenDocuments();
    int documentIndex(const QString &path) const;
    void replaceDocument(int index, CodeWorkspaceDocument document);
    void scheduleAutoSave(const QString &path);
    void cancelAutoSave(const QString &path);
    void cancelAllAutoSaves();
    void scheduleDirtyAutoSaves();
    static bool looksBinary(const QByteArray &bytes);
    static QString decodeText(const QByteArray &bytes);

    // File operations.
    std::optional<QString> validatedName(const QString &name);
    void throwIfNameExists(const QString &folder, const QString &name, const QString &exceptPath = QString()) const;
    std::optional<CodeWorkspaceEntry> findChild(const QString &folder, const QString &name) const;
    QString availableName(const QString &folder, const QString &name) const;
    // Renames on the device, then moves open documents and listed folders along.
    QCoro::Task<> renameOnDevice(std::shared_ptr<SftpConnection> sftp, QString from, QString to);
    void relocateOpenDocuments(const QString &from, const QString &to);
    void relocateDirectoryCache(const QString &from, const QString &to);
    QCoro::Task<> deleteRecursively(std::shared_ptr<SftpConnection> sftp, QString path, bool isDirectory);
    bool hasDirtyDocumentWithin(const QString &path) const;
    struct TransferTarget {
        QString folder; // the canonical destination
        QString path;
        bool nameAdjusted = false;
    };
    // Where a copy or move of entry into destination lands; refuses a folder into itself
    // and, for a move (refuseOwnFolder), the folder the entry is already in.
    QCoro::Task<TransferTarget> transferTarget(CodeWorkspaceEntry entry, QString destination, bool refuseOwnFolder);
    QCoro::Task<> copyRemoteFile(std::shared_ptr<SftpConnection> sftp, QString source, QString target, qint64 size,
                                 CodeTransferBudget &budget);
    QCoro::Task<> copyRemoteDirectory(std::shared_ptr<SftpConnection> sftp, QString source, QString target,
                                      CodeTransferBudget &budget);
    QCoro::Task<> downloadDirectory(std::shared_ptr<SftpConnection> sftp, QString remoteFolder,
                                    QString localFolder, CodeTransferBudget &budget);
    QCoro::Task<CodeUploadResult> uploadSource(CodeUploadConflictPolicy policy, QString name,
                                               std::function<SshChunkSource()> openStream, QString folder,
                                               qint64 size);
    QCoro::Task<std::optional<CodeUploadResult>> guardedUpload(QString name, std::function<QCoro::Task<CodeUploadResult>()> step);
    QCoro::Task<SshCommandResult> runCommand(QString command);

    WorkbenchDeviceLogin login_;
    QString preferenceKey_;
    ConnectionOpener openConnection_;
    FileCodeWorkspaceStore store_;

    CodeWorkspaceStage stage_ = CodeWorkspaceStage::idle;
    bool busy_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> notice_;
    QString rootPath_;
    bool autoSave_ = true;
    CodeWorkspacePreferences preferences_;
    std::optional<QString> activePath_;
    QList<CodeSearchMatch> searchResults_;
    bool searching_ = false;
    std::optional<QString> searchError_;

    std::shared_ptr<SshConnection> connection_;
    std::shared_ptr<SftpConnection> sftp_;
    bool ownsConnection_ = false;
    bool starting_ = false;
    bool disposed_ = false;
    QHash<QString, QList<CodeWorkspaceEntry>> directoryCache_;
    QSet<QString> expanded_;
    QList<CodeWorkspaceDocument> documents_;
    QHash<QString, QTimer *> autoSaveTimers_;
};
