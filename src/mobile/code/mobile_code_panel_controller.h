#pragma once

#include "code/code_workspace_document.h"
#include "code/code_workspace_entry.h"
#include "code/code_workspace_types.h"
#include "code/editor/code_editor_state.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CodeWorkspaceSession;
class MobileFilePicker;

// The phone's Code section over the device's workspace session: the view state the
// session does not hold (editing or browsing, the panel's busy and creating flags, its
// own message) and the operations the section's controls start. Each operation runs in
// one frame: busy on and the message cleared, the session called, a success message
// only when the session reports no error, busy off. Nothing is applied once the section
// has gone; the session and the completion provider belong to the workspace.
class MobileCodePanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(QObject *completionProvider READ completionProvider WRITE setCompletionProvider NOTIFY
                   sessionChanged)
    // The section's view: the owner of its dialogs and sheets, and the window of the phone's
    // file dialogs.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY sessionChanged)
    Q_PROPERTY(bool isIOS READ isIOS WRITE setIsIOS NOTIFY sessionChanged)
    Q_PROPERTY(CodeEditorState *editorState READ editorState CONSTANT)

    // "idle", "connecting", "ready" or "failed", and the failed face's text.
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY changed)
    Q_PROPERTY(bool searchVisible READ searchVisible NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The session's, the creating or the panel's busy flag.
    Q_PROPERTY(bool toolbarBusy READ toolbarBusy NOTIFY changed)
    Q_PROPERTY(QString toolbarTitle READ toolbarTitle NOTIFY changed)
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    // The active document: its kind ("text", "rasterImage", "svgImage", "pdf", "office",
    // "unsupported"), the card's text and whether it holds bytes to save.
    Q_PROPERTY(QString activeKind READ activeKind NOTIFY changed)
    Q_PROPERTY(QString activeMessage READ activeMessage NOTIFY changed)
    Q_PROPERTY(bool activeHasBytes READ activeHasBytes NOTIFY changed)
    Q_PROPERTY(bool externalChange READ externalChange NOTIFY changed)
    Q_PROPERTY(bool statusVisible READ statusVisible NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
    Q_PROPERTY(bool statusDismissible READ statusDismissible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)
    Q_PROPERTY(QString rootPath READ rootPath NOTIFY changed)
    Q_PROPERTY(QString rootTitle READ rootTitle NOTIFY changed)
    // The visible tree: {path, name, isDirectory, expanded, sizeText, inset}.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY treeChanged)
    Q_PROPERTY(bool completionBarVisible READ completionBarVisible NOTIFY completionChanged)
    Q_PROPERTY(bool completionLoading READ completionLoading NOTIFY completionChanged)
    Q_PROPERTY(QString completionText READ completionText NOTIFY completionChanged)
    Q_PROPERTY(bool completionHasPreview READ completionHasPreview NOTIFY completionChanged)
    Q_PROPERTY(bool completionCanAccept READ completionCanAccept NOTIFY completionChanged)
    // Search: the two fields, whether results replace the tree, the session's results as
    // rows {label, fileHit, preview}, its searching flag and error.
    Q_PROPERTY(QString searchText READ searchText WRITE queueSearch NOTIFY searchChanged)
    Q_PROPERTY(QString replaceText READ replaceText WRITE setReplaceText NOTIFY searchChanged)
    Q_PROPERTY(bool showResults READ showResults NOTIFY searchChanged)
    Q_PROPERTY(bool searchBusy READ searchBusy NOTIFY changed)
    Q_PROPERTY(QVariantList searchResults READ searchResults NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(QString searchError READ searchError NOTIFY changed)

public:
    static constexpr int kSearchDebounceMs = 360;
    // Sizes checked before any transfer (inclusive): the workspace's own limits for a
    // streamed upload and for a file read whole.
    static constexpr qint64 kImportLimit = CodeWorkspaceLimits::maxUploadBytes;
    static constexpr qint64 kDownloadLimit = CodeWorkspaceLimits::maxCallerReadBytes;
    // The frame's text for a transfer that failed other than with a workspace message.
    static const QString kTransferFailedText;

    explicit MobileCodePanelController(QObject *parent = nullptr);
    ~MobileCodePanelController() override;

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    CodeWorkspaceSession *session() const;
    QObject *completionProvider() const { return editor_.completionProvider(); }
    void setCompletionProvider(QObject *provider);
    QQuickItem *view() const { return view_; }
    void setView(QQuickItem *view);
    bool isIOS() const { return isIOS_; }
    void setIsIOS(bool isIOS);
    CodeEditorState *editorState() { return &editor_; }

    QString stage() const;
    QString failureText() const;
    bool editing() const { return documentFlag_ && hasDocument(); }
    bool hasDocument() const;
    bool searchVisible() const { return searchVisible_; }
    bool creating() const { return creating_; }
    bool busy() const { return busy_; }
    bool toolbarBusy() const;
    QString toolbarTitle() const;
    bool dirty() const;
    QString activeKind() const;
    QString activeMessage() const;
    bool activeHasBytes() const;
    bool externalChange() const;
    bool statusVisible() const { return !statusText().isEmpty(); }
    QString statusText() const;
    bool statusIsError() const;
    bool statusDismissible() const;
    QString message() const { return message_.value_or(QString()); }
    bool messageIsError() const { return messageIsError_; }
    QString rootPath() const;
    QString rootTitle() const;
    QVariantList entries() const { return entries_; }
    bool completionBarVisible() const { return completionLoading() || completionHasPreview(); }
    bool completionLoading() const { return editor_.completionLoading(); }
    QString completionText() const;
    bool completionHasPreview() const { return completionPreviewText().has_value(); }
    bool completionCanAccept() const;
    QString searchText() const { return searchText_; }
    QString replaceText() const { return replaceText_; }
    void setReplaceText(const QString &text);
    bool showResults() const { return searchVisible_ && !searchText_.trimmed().isEmpty(); }
    bool searchBusy() const;
    QVariantList searchResults() const;
    bool searching() const;
    QString searchError() const;

    // Toolbar and status line.
    Q_INVOKABLE void leaveDocument();
    Q_INVOKABLE void save();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismissStatus();
    // The tree and the project bar.
    Q_INVOKABLE void openEntry(const QString &path);
    Q_INVOKABLE void chooseRoot();
    // The document view and the completion bar.
    Q_INVOKABLE void downloadPreview();
    Q_INVOKABLE void keepLocalChanges() { editor_.keepLocalChanges(); }
    Q_INVOKABLE void reloadFromDevice() { editor_.reloadFromRemote(); }
    Q_INVOKABLE void requestCompletion() { editor_.requestCompletion(); }
    Q_INVOKABLE void acceptCompletion();
    Q_INVOKABLE void dismissCompletion() { editor_.dismissCompletion(); }
    // Search and replace.
    Q_INVOKABLE void toggleSearch();
    Q_INVOKABLE void queueSearch(const QString &text);
    Q_INVOKABLE void runSearch();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void replaceAll();
    Q_INVOKABLE void openSearchMatch(int index);
    // File operations.
    Q_INVOKABLE void showCreateMenu();
    Q_INVOKABLE void showEntryActions(const QString &path);

    // The same operations as tasks, for callers that wait for their end.
    QCoro::Task<> openEntryNow(CodeWorkspaceEntry entry);
    QCoro::Task<> chooseRootNow();
    QCoro::Task<> downloadPreviewNow();
    QCoro::Task<> openRootNow(QString path);
    QCoro::Task<> replaceAllNow();
    QCoro::Task<> openSearchMatchNow(CodeSearchMatch match);
    QCoro::Task<> showCreateMenuNow();
    QCoro::Task<> showEntryActionsNow(CodeWorkspaceEntry entry);
    QCoro::Task<> importLocalFileNow();
    QCoro::Task<> downloadEntryNow(CodeWorkspaceEntry entry);
    QCoro::Task<> transferEntryNow(CodeWorkspaceEntry entry, bool move);
    QCoro::Task<> renameEntryNow(CodeWorkspaceEntry entry);
    QCoro::Task<> deleteEntryNow(CodeWorkspaceEntry entry);

Q_SIGNALS:
    void sessionChanged();
    void changed();
    void treeChanged();
    void searchChanged();
    void completionChanged();
    // The editor takes the keyboard focus (after an accepted completion, an opened match).
    void editorFocusRequested();

private:
    // A step's outcome: the success message, shown only when the session has no error
    // afterwards unless `always`.
    struct Outcome {
        QString message;
        bool always = false;
    };
    using Step = std::function<QCoro::Task<std::optional<Outcome>>()>;

    void sessionNotified();
    std::optional<CodeWorkspaceDocument> activeDocument() const;
    // The rows of the session's visible tree as they are now.
    QVariantList listEntries() const;
    std::shared_ptr<MobileFilePicker> filePicker() const;
    void setMessage(std::optional<QString> text, bool isError);
    std::optional<CodeWorkspaceEntry> entryAt(const QString &path) const;
    std::optional<QString> completionPreviewText() const;
    // The frame; a transfer also turns an exception into the panel's error message.
    QCoro::Task<> runOperation(Step step, bool transfer);

    void searchNow(const QString &text);
    QCoro::Task<> waitForNextFrame();

    QPointer<CodeWorkspaceSession> session_;
    QPointer<QQuickItem> view_;
    CodeEditorState editor_;
    bool isIOS_ = false;
    bool documentFlag_ = false;
    bool searchVisible_ = false;
    bool creating_ = false;
    bool busy_ = false;
    std::optional<QString> message_;
    bool messageIsError_ = false;
    QVariantList entries_;
    QString searchText_;
    QString replaceText_;
    QTimer searchTimer_;
};
