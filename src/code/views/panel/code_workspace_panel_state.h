#pragma once

#include "code/code_session_link.h"
#include "code/code_workspace_entry.h"
#include "code/code_workspace_import_summary.h"
#include "code/code_workspace_importer.h"
#include "workbench/terminal/ssh_terminal_workspace.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class CodeWorkspaceSession;

// The Code panel's own state over the device's workspace session and code terminals:
// mirrors what the panel draws from the session, keeps the tree selection, the debounced
// search and the import in progress, moves the terminals to the project root, and runs
// the entry actions whose results it reports as toasts. The view asks the user; every
// answer comes back here, and nothing is applied once the panel has gone.
class CodeWorkspacePanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(SshTerminalWorkspace *terminals READ terminals WRITE setTerminals NOTIFY terminalsChanged)
    // "idle", "connecting", "ready" or "failed".
    Q_PROPERTY(QString stage READ stage NOTIFY workspaceChanged)
    Q_PROPERTY(QString username READ username NOTIFY workspaceChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY workspaceChanged)
    // Empty when the session has none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY workspaceChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY workspaceChanged)
    Q_PROPERTY(QString rootPath READ rootPath NOTIFY workspaceChanged)
    // "classic" or "vscode".
    Q_PROPERTY(QString layoutMode READ layoutMode NOTIFY workspaceChanged)
    // The visible tree: {path, name, isDirectory, size, depth, expanded}.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY workspaceChanged)
    // {path, label, fileHit, line (0 without), preview}.
    Q_PROPERTY(QVariantList searchResults READ searchResults NOTIFY workspaceChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY workspaceChanged)
    Q_PROPERTY(QString searchError READ searchError NOTIFY workspaceChanged)
    // The active document and its kind ("text", "rasterImage", "svgImage", "pdf", "office",
    // "unsupported"); empty without one.
    Q_PROPERTY(QString activePath READ activePath NOTIFY workspaceChanged)
    Q_PROPERTY(QString activeKind READ activeKind NOTIFY workspaceChanged)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY selectionChanged)
    // The folder that receives new files, folders and imports, and how the drop overlay names it.
    Q_PROPERTY(QString creationParent READ creationParent NOTIFY selectionChanged)
    Q_PROPERTY(QString importDestinationText READ importDestinationText NOTIFY selectionChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importChanged)
    Q_PROPERTY(QString importStatus READ importStatus NOTIFY importChanged)

public:
    static constexpr int kSearchDebounceMs = 380;
    static constexpr int kImportToastMs = 5000;

    explicit CodeWorkspacePanelState(QObject *parent = nullptr);
    ~CodeWorkspacePanelState() override;

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    SshTerminalWorkspace *terminals() const { return terminals_; }
    void setTerminals(SshTerminalWorkspace *terminals);

    QString stage() const;
    QString username() const;
    bool busy() const;
    QString errorMessage() const;
    QString notice() const;
    QString rootPath() const;
    QString layoutMode() const;
    QVariantList entries() const;
    QVariantList searchResults() const;
    bool searching() const;
    QString searchError() const;
    QString activePath() const;
    QString activeKind() const;
    QString selectedPath() const { return selected_ ? selected_->path : QString(); }
    QString creationParent() const;
    QString importDestinationText() const { return displayImportDestination(creationParent()); }
    bool importing() const { return importing_; }
    QString importStatus() const { return importStatus_.value_or(QString()); }

    // "项目根目录" for the root, the path below the root, or the absolute path.
    QString displayImportDestination(const QString &path) const;

    // Starts the session; over a session that was already ready, lists the tree again.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void clearNotice();

    // A tap on a tree row: selects it, then toggles a folder or opens a file. True for a file.
    Q_INVOKABLE bool tapEntry(const QString &path);
    // The menu's "open": the same without selecting.
    Q_INVOKABLE void openEntry(const QString &path);
    Q_INVOKABLE bool isDirectory(const QString &path) const;
    Q_INVOKABLE QString nameOf(const QString &path) const;
    Q_INVOKABLE QString parentOf(const QString &path) const;

    // Every change of the search field; submitting searches at once.
    Q_INVOKABLE void queueSearch(const QString &text);
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void clearSearch();
    // Opens the hit's file; matchOpened follows while it is still the active document.
    Q_INVOKABLE void openSearchMatch(int index);
    Q_INVOKABLE void replaceAll(const QString &query, const QString &replacement);
    Q_INVOKABLE QString replaceConfirmMessage(const QString &query, const QString &replacement) const;

    Q_INVOKABLE void copyPath(const QString &path);
    Q_INVOKABLE void createEntry(bool directory, const QString &name);
    Q_INVOKABLE void renameEntry(const QString &path, const QString &name);
    Q_INVOKABLE void deleteEntry(const QString &path);
    // Whether a copy or move of path may go to destination.
    Q_INVOKABLE bool canSelectDestination(const QString &path, const QString &destination, bool move) const;
    Q_INVOKABLE QString refusalText(const QString &path) const;
    Q_INVOKABLE void transferEntry(const QString &path, const QString &destination, bool move);
    Q_INVOKABLE void downloadFile(const QString &remotePath, const QUrl &localFile);
    Q_INVOKABLE void downloadDirectory(const QString &remotePath, const QUrl &localFolder);
    Q_INVOKABLE void openRoot(const QString &path);

    // Local files picked in the open dialog, and files or folders dropped on the explorer.
    Q_INVOKABLE void uploadFiles(const QList<QUrl> &files);
    Q_INVOKABLE void importDropped(const QList<QUrl> &items);
    // The user's answer to importConflict: 0 cancel, 1 keep both, 2 replace and merge.
    Q_INVOKABLE void answerConflict(int choice);

    static QString importSummaryText(const CodeWorkspaceImportSummary &summary);
    // An OrvexToastTone value.
    static int importSummaryTone(const CodeWorkspaceImportSummary &summary);
    static QString replaceSummaryText(const CodeReplaceSummary &summary);
    // The same with the phone's ending for a summary cut short.
    static QString replaceSummaryText(const CodeReplaceSummary &summary, const QString &truncatedClause);
    // Whether a copy (or move) of entry may go to destination: never a folder into itself
    // or below it, and a move not into the folder the entry is in.
    static bool destinationAllowed(const CodeWorkspaceEntry &entry, const QString &destination, bool move);
    // A search result's label: its path from the project root (whole when outside it), then
    // ":line" for a content hit.
    static QString searchMatchLabel(const CodeSearchMatch &match, const QString &root);

Q_SIGNALS:
    void sessionChanged();
    void terminalsChanged();
    void workspaceChanged();
    void selectionChanged();
    void importChanged();
    // A search hit's file is the active document now; line is 0 for a file-name hit.
    void matchOpened(const QString &path, int line);
    // Names of the import are taken in its destination: the view asks, then answerConflict.
    void importConflict(const QString &message);
    void conflictAnswered();

private:
    using ImportStep = std::function<QCoro::Task<CodeWorkspaceImportSummary>(
        CodeWorkspaceImporter &, CodeUploadConflictPolicy, const QString &destination)>;
    void handleWorkspaceChanged();
    std::optional<CodeWorkspaceEntry> entryAt(const QString &path) const;
    QCoro::Task<> prepareSession(QPointer<CodeWorkspaceSession> session);
    QCoro::Task<> openMatch(QString path, int line);
    QCoro::Task<> runReplaceAll(QString query, QString replacement);
    QCoro::Task<> runTransfer(CodeWorkspaceEntry entry, QString destination, bool move);
    QCoro::Task<> runDownloadFile(QString remotePath, QString localPath);
    QCoro::Task<> runDownloadDirectory(QString remotePath, QString target);
    QCoro::Task<> runImport(ImportStep step, QStringList names, QString destination);
    // Reads the destination; none when the user cancelled.
    QCoro::Task<std::optional<CodeUploadConflictPolicy>> chooseConflictPolicy(QString destination, QStringList names);
    void setImportStatus(const QString &status);
    void toast(const QString &message, int tone, int durationMs = -1) const;

    CodeSessionLink session_;
    QPointer<SshTerminalWorkspace> terminals_;
    std::optional<CodeWorkspaceEntry> selected_;
    std::optional<QString> terminalRoot_;
    QTimer searchDebounce_;
    QString pendingSearch_;
    bool importing_ = false;
    std::optional<QString> importStatus_;
    int conflictAnswer_ = 0;
};
