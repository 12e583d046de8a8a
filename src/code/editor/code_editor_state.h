#pragma once

#include "code/completion/code_completion_controller.h"
#include "code/editor/code_editor_commands.h"
#include "code/editor/code_editor_geometry.h"
#include "code/syntax/code_syntax_editing_controller.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class CodeWorkspaceSession;
struct CodeWorkspaceDocument;

// The editor column of the Code panel: keeps the syntax controller in step with the
// workspace's active document, turns the user's edits into document updates and
// completion requests, runs the line commands, and holds the find box and the status
// bar's figures. The view draws it and asks the user where a choice is needed (closing
// unsaved tabs); everything it decides lives here.
class CodeEditorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY sessionChanged)
    Q_PROPERTY(QObject *completionProvider READ completionProvider WRITE setCompletionProvider NOTIFY
                   completionChanged)
    Q_PROPERTY(CodeSyntaxEditingController *editorController READ editorController CONSTANT)
    // The workspace's open documents in tab order: {path, name, dirty, text, active}.
    // Announced only when one of these changes, so a keystroke does not rebuild the tabs.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QString activePath READ activePath NOTIFY documentsChanged)
    Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY documentsChanged)
    Q_PROPERTY(bool activeIsText READ activeIsText NOTIFY documentsChanged)
    Q_PROPERTY(bool activeDirty READ activeDirty NOTIFY documentsChanged)
    Q_PROPERTY(bool activeExternalChange READ activeExternalChange NOTIFY documentsChanged)
    Q_PROPERTY(QString activeKindLabel READ activeKindLabel NOTIFY documentsChanged)
    Q_PROPERTY(QString activeSizeText READ activeSizeText NOTIFY documentsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY documentsChanged)
    Q_PROPERTY(bool autoSave READ autoSave NOTIFY documentsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY documentsChanged)
    Q_PROPERTY(QString languageText READ languageText NOTIFY caretChanged)
    Q_PROPERTY(int caretLine READ caretLine NOTIFY caretChanged)
    Q_PROPERTY(int caretColumn READ caretColumn NOTIFY caretChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY caretChanged)
    // The width the text asks for without wrapping (capped), from its widest line.
    Q_PROPERTY(double textWidth READ textWidth NOTIFY textWidthChanged)
    Q_PROPERTY(bool findVisible READ findVisible NOTIFY findChanged)
    Q_PROPERTY(QString findText READ findText WRITE setFindText NOTIFY findChanged)
    Q_PROPERTY(int findMatchIndex READ findMatchIndex NOTIFY findChanged)
    Q_PROPERTY(int findMatchCount READ findMatchCount NOTIFY findChanged)
    Q_PROPERTY(bool completionVisible READ completionVisible NOTIFY completionChanged)
    Q_PROPERTY(QString completionText READ completionText NOTIFY completionChanged)
    Q_PROPERTY(bool completionDeletesOnly READ completionDeletesOnly NOTIFY completionChanged)
    // The phone's editor: completions only on request (requestCompletion) and at once, a
    // newly active document shown with the caret at its end.
    Q_PROPERTY(bool phoneMode READ phoneMode WRITE setPhoneMode NOTIFY completionChanged)
    Q_PROPERTY(bool completionLoading READ completionLoading NOTIFY completionChanged)
    // The insertion of the suggestion that fits the current text and caret, as it came.
    Q_PROPERTY(QString completionInsertText READ completionInsertText NOTIFY completionChanged)

public:
    explicit CodeEditorState(QObject *parent = nullptr);
    ~CodeEditorState() override;

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    void setSession(CodeWorkspaceSession *session);
    QObject *completionProvider() const;
    void setCompletionProvider(QObject *provider);
    CodeSyntaxEditingController *editorController() { return &editor_; }
    CodeCompletionController *completionController() const { return completion_.get(); }

    QVariantList tabs() const { return tabs_; }
    double textWidth() const { return textWidth_; }
    QString activePath() const;
    bool hasDocument() const;
    bool activeIsText() const;
    bool activeDirty() const;
    bool activeExternalChange() const;
    QString activeKindLabel() const;
    QString activeSizeText() const;
    bool busy() const;
    bool autoSave() const;
    bool canSave() const;
    QString languageText() const;
    int caretLine() const { return caret_.line; }
    int caretColumn() const { return caret_.column; }
    int lineCount() const { return caret_.lineCount; }
    bool findVisible() const { return findVisible_; }
    QString findText() const { return findText_; }
    void setFindText(const QString &text);
    int findMatchIndex() const;
    int findMatchCount() const;
    bool completionVisible() const { return activePreview().has_value(); }
    QString completionText() const;
    bool completionDeletesOnly() const;
    bool phoneMode() const { return phoneMode_; }
    void setPhoneMode(bool phoneMode);
    bool completionLoading() const;
    QString completionInsertText() const;

    // Sets the brightness and the active document's language; the view calls it on every build.
    Q_INVOKABLE void configure(bool dark);
    // The user's edit of the text area (typing, pasting, cutting).
    Q_INVOKABLE void handleEditorChanged(const QString &text);
    // Runs a line command by name ("indent", "copyDown", "copyUp", "moveDown", "moveUp",
    // "deleteLines", "toggleComment"); true when it changed the editor.
    Q_INVOKABLE bool runCommand(const QString &name);
    Q_INVOKABLE void selectRange(int start, int end);
    Q_INVOKABLE void selectLine(int line, const QString &query);
    // Opens the find box; false when there is no document.
    Q_INVOKABLE bool showFind();
    Q_INVOKABLE void hideFind();
    Q_INVOKABLE void selectFindMatch(int delta, bool reset);
    // Escape: drops a pending or shown completion, else closes the find box. Returns
    // true when the find box closed (the view then focuses the editor).
    Q_INVOKABLE bool handleEscape();
    Q_INVOKABLE bool applyCompletion();
    // Asks for a completion at the caret of the active text document; a selected range
    // cancels instead.
    Q_INVOKABLE void requestCompletion();
    Q_INVOKABLE void dismissCompletion();
    Q_INVOKABLE void selectDocument(const QString &path);
    Q_INVOKABLE void save();
    Q_INVOKABLE void setAutoSave(bool value);
    Q_INVOKABLE void keepLocalChanges();
    Q_INVOKABLE void reloadFromRemote();
    // Saves a device file at a local path the user chose. False when the workspace is
    // busy or not ready, so the download would not run; downloadSaved follows a download
    // that ended without a workspace error.
    Q_INVOKABLE bool downloadToLocal(const QString &remotePath, const QString &localPath);
    // Where the save dialog opens: the user's downloads folder.
    Q_INVOKABLE QUrl downloadsFolder() const;
    // Closing: a clean document closes at once (true); an unsaved one needs the user's
    // word first (false), after which the view calls forceClose.
    Q_INVOKABLE bool closeDocument(const QString &path);
    Q_INVOKABLE void forceClose(const QStringList &paths);
    Q_INVOKABLE int dirtyCount(const QStringList &paths) const;
    Q_INVOKABLE QStringList pathsRightOf(const QString &path) const;
    Q_INVOKABLE QStringList allPaths() const;
    // The text area's width and the horizontal scroll that shows the caret.
    Q_INVOKABLE double contentWidth(double available) const;
    Q_INVOKABLE double revealOffset(double offset, double viewport, double maxOffset) const;

Q_SIGNALS:
    void sessionChanged();
    void documentsChanged();
    void tabsChanged();
    void textWidthChanged();
    void caretChanged();
    void findChanged();
    void completionChanged();
    // The view focuses the text area, or the find field and selects its text.
    void editorFocusRequested();
    void findFocusRequested();
    // After a programmatic change of the value: reveal the caret after the next frame.
    void revealRequested();
    void downloadSaved();

private:
    std::optional<CodeWorkspaceDocument> active() const;
    QString stylingPath(const QString &path) const;
    QVariantList currentTabs() const;
    void editorTextChanged();
    void sessionChangedNow();
    void syncEditor();
    void setEditorValue(const QString &text, int base, int extent);
    void editorValueChanged();
    void replaceCompletionController();
    void cancelCompletionLater();
    std::optional<CodeCompletionPreview> activePreview() const;
    QCoro::Task<> runDownload(QString remotePath, QString localPath);
    CodeCompletionRequest requestFor(const CodeWorkspaceDocument &document, const QString &text, int caret) const;

    QPointer<CodeWorkspaceSession> session_;
    QPointer<CodeCompletionProvider> provider_;
    CodeSyntaxEditingController editor_;
    std::unique_ptr<CodeCompletionController> completion_;
    std::optional<QString> editorPath_;
    bool applyingEditorChange_ = false;
    bool findVisible_ = false;
    QString findText_;
    int findMatchIndex_ = 0;
    CodeEditorCaretPosition caret_;
    QVariantList tabs_;
    double textWidth_ = 0;
    bool dark_ = true;
    bool phoneMode_ = false;
};
