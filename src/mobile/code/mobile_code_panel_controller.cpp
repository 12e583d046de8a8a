/*
 * Drives the phone's Code panel: it exposes the workspace session's tree, document, search and
 * status to QML and turns taps into coroutines on that session. Public slots check a few
 * conditions and start a task; the task asks the user through dialogs, then mostly runs its work
 * through one shared operation runner, which keeps the busy flag and the status message. The
 * session, the panel and the view can all go or change while a task waits, so tasks hold weak
 * pointers and test them after each wait that they read on from. The editor state is a member and
 * follows the current session.
 */
#include "mobile/code/mobile_code_panel_controller.h"

#include "code/code_remote_paths.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session.h"
#include "code/editor/code_editor_geometry.h"
#include "code/views/panel/code_workspace_panel_state.h"
#include "common/signal_await.h"
#include "mobile/code/mobile_code_dialogs.h"
#include "mobile/code/mobile_code_directory_picker.h"
#include "mobile/code/mobile_code_rules.h"
#include "mobile/files/mobile_file_picker.h"
#include "mobile/files/mobile_file_size.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QVariantMap>

// The general text for a transfer or a file dialog that throws something other than the
// workspace's own exception, which brings its own message.
const QString MobileCodePanelController::kTransferFailedText = QStringLiteral("文件传输未完成，请检查设备连接后重试。");

namespace {

// Sets one of the panel's flags until the returned guard goes, however the work ends;
// the panel may have gone by then.
auto raiseWhile(MobileCodePanelController *panel, bool &flag)
{
    // Raising the flag sends no signal; the callers follow with one of their own. They must keep
    // the returned guard in a named local, or the flag would fall at once.
    flag = true;
    // The flag is a member of the panel and is captured by reference, so the weak pointer has to
    // be tested before it is written.
    return qScopeGuard([self = QPointer<MobileCodePanelController>(panel), &flag] {
        if (!self)
            return;
        flag = false;
        Q_EMIT self->changed();
    });
}

// The refusal of a file over one of the phone's transfer limits.
QString overLimitText(qint64 size, const QString &limitName, qint64 limit)
{
    return QStringLiteral("文件大小为 ") + formatFileSize(size) + QStringLiteral("，超过") + limitName + u' ' +
           formatFileSize(limit) + QStringLiteral("。");
}

} // namespace

MobileCodePanelController::MobileCodePanelController(QObject *parent) : QObject(parent)
{
    editor_.setPhoneMode(true);
    connect(&editor_, &CodeEditorState::completionChanged, this, &MobileCodePanelController::completionChanged);
    connect(&editor_, &CodeEditorState::editorFocusRequested, this,
            &MobileCodePanelController::editorFocusRequested);
    // Single shot and restarted on each edit, so a search starts once typing has paused. It reads
    // the search text when it fires, not when it was started.
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(kSearchDebounceMs);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { searchNow(searchText_); });
}

MobileCodePanelController::~MobileCodePanelController() = default;

QObject *MobileCodePanelController::sessionObject() const { return session_; }

CodeWorkspaceSession *MobileCodePanelController::session() const { return session_; }

// Another session: the old one is left, the new one followed and started.
void MobileCodePanelController::setSessionObject(QObject *object)
{
    // An object of another type casts to null and is handled as no session.
    auto *session = qobject_cast<CodeWorkspaceSession *>(object);
    if (session_ == session)
        return;
    // Cuts the old session's signals to this panel; otherwise its changes would go on refreshing a
    // tree it no longer fills.
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    // A search still queued for the old session must not run against the new one, so the timer
    // stops and the texts go before the switch is announced.
    searchTimer_.stop();
    searchText_.clear();
    replaceText_.clear();
    searchVisible_ = false;
    Q_EMIT searchChanged();
    editor_.setSession(session);
    if (session_) {
        // Connected before the start, so that changes reported while starting aren't missed.
        connect(session_, &CodeWorkspaceSession::changed, this, &MobileCodePanelController::sessionNotified);
        session_->start(); // ignored when the session is ready or starting
    }
    Q_EMIT sessionChanged();
    // Called directly as well, since a null session sends nothing: the tree then empties and the
    // state is announced anew.
    sessionNotified();
}

void MobileCodePanelController::setCompletionProvider(QObject *provider)
{
    if (editor_.completionProvider() == provider)
        return;
    editor_.setCompletionProvider(provider);
    Q_EMIT sessionChanged();
}

// The picker belongs to the view's QML engine and window, so there is none before a view is set or
// after it has gone. Callers have to test for null.
std::shared_ptr<MobileFilePicker> MobileCodePanelController::filePicker() const
{
    QQmlEngine *engine = view_ ? qmlEngine(view_) : nullptr;
    return engine ? MobileFilePickers::forEngine(engine, view_->window()) : nullptr;
}

void MobileCodePanelController::setView(QQuickItem *view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT sessionChanged();
}

void MobileCodePanelController::setIsIOS(bool isIOS)
{
    if (isIOS_ == isIOS)
        return;
    isIOS_ = isIOS;
    Q_EMIT sessionChanged();
}

// Runs on each change of the session. The rows are built anew and compared, and treeChanged goes
// out only when they differ, so a mere change of status leaves the list alone.
void MobileCodePanelController::sessionNotified()
{
    QVariantList entries = listEntries();
    if (entries != entries_) {
        entries_ = std::move(entries);
        Q_EMIT treeChanged();
    }
    Q_EMIT changed();
    Q_EMIT completionChanged();
}

// Without a session the panel reads as idle.
QString MobileCodePanelController::stage() const
{
    return codeWorkspaceStageName(session_ ? session_->stage() : CodeWorkspaceStage::idle);
}

QString MobileCodePanelController::failureText() const
{
    if (session_ && session_->errorMessage())
        return *session_->errorMessage();
    return QStringLiteral("无法读取设备文件，请确认 SSH 连接仍然有效。");
}

std::optional<CodeWorkspaceDocument> MobileCodePanelController::activeDocument() const
{
    return session_ ? session_->activeDocument() : std::nullopt;
}

bool MobileCodePanelController::hasDocument() const { return activeDocument().has_value(); }

// Covers the session's own work, a creation in progress and the panel's operations; the menus that
// change the workspace stay shut while it holds.
bool MobileCodePanelController::toolbarBusy() const { return (session_ && session_->busy()) || creating_ || busy_; }

QString MobileCodePanelController::toolbarTitle() const
{
    const auto document = activeDocument();
    // With "/srv/app/main.py" being edited and changed, the title is "main.py · 未保存". The mark
    // depends on the document alone, so it also follows the list's title while an unsaved document
    // is open behind it.
    QString title = editing() && document ? CodeRemotePaths::basename(document->path) : QStringLiteral("远端文件");
    return dirty() ? title + QStringLiteral(" · 未保存") : title;
}

bool MobileCodePanelController::dirty() const
{
    const auto document = activeDocument();
    return document && document->dirty();
}

QString MobileCodePanelController::activeKind() const
{
    const auto document = activeDocument();
    return document ? codeDocumentKindName(document->kind) : QString();
}

QString MobileCodePanelController::activeMessage() const
{
    const auto document = activeDocument();
    // An empty message counts as none, so the preview isn't left without an explanation.
    if (document && document->message && !document->message->isEmpty())
        return *document->message;
    return QStringLiteral("该文件只能预览，不能在移动端直接编辑。");
}

bool MobileCodePanelController::activeHasBytes() const
{
    const auto document = activeDocument();
    return document && document->bytes.has_value();
}

bool MobileCodePanelController::externalChange() const
{
    const auto document = activeDocument();
    // Only text documents report it; a preview with the same mark gives false.
    return document && document->kind == CodeWorkspaceDocumentKind::text && document->externalChange;
}

// One line serves three sources, in this order: the panel's own message, the session's error, the
// session's notice. A fresh result thus hides an older notice until it is dismissed.
QString MobileCodePanelController::statusText() const
{
    if (message_)
        return *message_;
    if (session_ && session_->errorMessage())
        return *session_->errorMessage();
    if (session_ && session_->notice())
        return *session_->notice();
    return QString();
}

bool MobileCodePanelController::statusIsError() const
{
    // The session's error colours the line even when the panel's message is what it shows.
    return (session_ && session_->errorMessage()) || messageIsError_;
}

bool MobileCodePanelController::statusDismissible() const
{
    // A session error alone can't be dismissed; it stays until the session drops it.
    return message_ || (session_ && session_->notice());
}

QString MobileCodePanelController::rootPath() const { return session_ ? session_->rootPath() : QString(); }

QString MobileCodePanelController::rootTitle() const { return mobileCodeRootTitle(rootPath()); }

QVariantList MobileCodePanelController::listEntries() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    // Folders get an empty size text, and files are never marked expanded. The depth becomes an
    // inset, so the view can show the tree as a flat list.
    for (const CodeWorkspaceEntry &entry : session_->visibleEntries())
        rows.append(QVariantMap{{QStringLiteral("path"), entry.path},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("isDirectory"), entry.isDirectory},
                                {QStringLiteral("expanded"), entry.isDirectory && session_->isExpanded(entry.path)},
                                {QStringLiteral("sizeText"), entry.isDirectory ? QString()
                                                                               : mobileCodeFormatBytes(entry.size)},
                                {QStringLiteral("inset"), mobileCodeRowInset(entry.depth)}});
    return rows;
}

std::optional<QString> MobileCodePanelController::completionPreviewText() const
{
    // The editor holds a preview only for the current text and caret.
    if (!editor_.completionVisible())
        return std::nullopt;
    return editor_.completionInsertText();
}

QString MobileCodePanelController::completionText() const
{
    return mobileCodeCompletionText(completionLoading(), completionPreviewText());
}

bool MobileCodePanelController::completionCanAccept() const
{
    const auto text = completionPreviewText();
    // A preview of white space alone is not offered for acceptance.
    return text && !text->trimmed().isEmpty();
}

void MobileCodePanelController::setMessage(std::optional<QString> text, bool isError)
{
    message_ = std::move(text);
    // Clearing the message also clears its error mark, whatever was passed, so no colour outlives
    // its text.
    messageIsError_ = message_ && isError;
    Q_EMIT changed();
}

void MobileCodePanelController::leaveDocument()
{
    // Only lowers the panel's flag. The session is not told, so the document and its unsaved text
    // stay as they are.
    documentFlag_ = false;
    Q_EMIT changed();
}

void MobileCodePanelController::save()
{
    const auto document = activeDocument();
    // Other kinds of document are previews and have nothing to save.
    if (document && document->kind == CodeWorkspaceDocumentKind::text)
        session_->saveDocument(document->path); // a refusal is the session's own notice
}

void MobileCodePanelController::refresh()
{
    setMessage(std::nullopt, false);
    if (session_)
        session_->refresh();
}

void MobileCodePanelController::retry()
{
    if (session_)
        session_->retry();
}

void MobileCodePanelController::dismissStatus()
{
    // The panel's message goes first. A notice it was covering then shows and takes a second
    // dismissal.
    if (message_)
        setMessage(std::nullopt, false);
    else if (session_ && session_->notice())
        session_->clearNotice();
}

std::optional<CodeWorkspaceEntry> MobileCodePanelController::entryAt(const QString &path) const
{
    // Looks among the visible entries only, so a tap on a row that has just left the tree finds
    // nothing and is ignored.
    return session_ ? session_->visibleEntry(path) : std::nullopt;
}

void MobileCodePanelController::openEntry(const QString &path)
{
    if (const auto entry = entryAt(path))
        openEntryNow(*entry);
}

// Takes its own copy of the entry, because the tree it came from may be rebuilt while the file is
// being read.
QCoro::Task<> MobileCodePanelController::openEntryNow(CodeWorkspaceEntry entry)
{
    setMessage(std::nullopt, false);
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        co_return;
    // A folder only opens or folds in place; the document flag is left as it was.
    if (entry.isDirectory) {
        auto toggling = session->toggleDirectory(entry);
        co_await toggling;
        co_return;
    }
    auto opening = session->openFile(entry.path, entry.size);
    co_await opening;
    if (!self)
        co_return;
    // Shows the document page; leaveDocument is the way back.
    self->documentFlag_ = true;
    Q_EMIT self->changed();
}

void MobileCodePanelController::chooseRoot()
{
    if (!toolbarBusy())
        chooseRootNow();
}

QCoro::Task<> MobileCodePanelController::chooseRootNow()
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        co_return;
    auto picking = showMobileCodeDirectoryPicker(view_, session->rootPath(), isIOS_, session);
    const std::optional<QString> chosen = co_await picking;
    // Picking the current root again ends here, which spares a reload.
    if (!self || !session || !chosen || *chosen == session->rootPath())
        co_return;
    auto opening = self->openRootNow(*chosen);
    co_await opening;
}

QCoro::Task<> MobileCodePanelController::openRootNow(QString path)
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    // What the step captures lives in the step object itself. That is fine across waits because
    // runOperation takes the step by value and keeps it in its own frame until the work is done.
    Step step = [self, session, path]() -> QCoro::Task<std::optional<Outcome>> {
        auto opening = session->openRoot(path);
        co_await opening;
        // The document page is left only if the new root opened without an error; after a failed
        // switch the user stays where they were.
        if (self && session && !session->errorMessage())
            self->documentFlag_ = false;
        co_return Outcome{QStringLiteral("已切换项目目录。")};
    };
    auto running = runOperation(step, false);
    co_await running;
}

// The task is dropped on purpose: a QCoro task starts when called and runs on by itself. The other
// slots start their work the same way.
void MobileCodePanelController::downloadPreview() { downloadPreviewNow(); }

QCoro::Task<> MobileCodePanelController::downloadPreviewNow()
{
    const auto document = activeDocument();
    std::shared_ptr<MobileFilePicker> picker = filePicker();
    if (!document || !document->bytes || !picker)
        co_return;
    // Bytes and name are taken now, so the save keeps to this document even if another becomes
    // active while the dialog is open.
    const QByteArray bytes = *document->bytes;
    const QString name = CodeRemotePaths::basename(document->path);
    Step step = [picker, bytes, name]() -> QCoro::Task<std::optional<Outcome>> {
        if (!picker)
            co_return std::nullopt;
        auto saving = picker->saveDownload(bytes, name);
        const bool saved = co_await saving;
        // Marked to show in any case: the bytes were already here, so an error of the session says
        // nothing about this save. A cancel is reported too, but not as an error.
        co_return Outcome{saved ? QStringLiteral("已保存到本机。") : QStringLiteral("已取消保存。"), true};
    };
    auto running = runOperation(step, true);
    co_await running;
}

void MobileCodePanelController::acceptCompletion()
{
    // Focus goes back to the editor only when something was inserted.
    if (editor_.applyCompletion())
        Q_EMIT editorFocusRequested();
}

// Runs one step under the busy flag and shows how it ended. For a transfer, exceptions become an
// error message; for other operations they pass on to the awaiting caller. The flag falls either
// way, since the guard goes with the frame.
QCoro::Task<> MobileCodePanelController::runOperation(Step step, bool transfer)
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    const auto busy = raiseWhile(this, busy_);
    // Cleared by hand rather than through setMessage, so a single signal announces both the raised
    // flag and the empty message.
    message_.reset();
    messageIsError_ = false;
    Q_EMIT changed();
    std::optional<Outcome> outcome;
    std::optional<QString> failure;
    try {
        // Steps use the session without testing it first; this check is what allows that. With no
        // session nothing runs and no message appears.
        if (session) {
            auto running = step();
            outcome = co_await running;
        }
    } catch (const CodeWorkspaceException &error) {
        // Rethrown here, the exception skips the status handling below but still lowers the flag.
        if (!transfer)
            throw;
        failure = error.message();
    } catch (...) {
        if (!transfer)
            throw;
        failure = kTransferFailedText;
    }
    // The step may have outlasted the panel, so from here on members are reached through self.
    if (!self)
        co_return;
    // A failure comes first. A normal outcome is shown only if the session has no error, so
    // "renamed" can't cover a refusal; one marked always is shown regardless. A step that gave
    // nothing leaves the line to the session.
    if (failure)
        self->setMessage(failure, true);
    else if (outcome && (outcome->always || (session && !session->errorMessage())))
        self->setMessage(outcome->message, false);
}

// Search and replace.

void MobileCodePanelController::setReplaceText(const QString &text)
{
    if (replaceText_ == text)
        return;
    replaceText_ = text;
    Q_EMIT searchChanged();
}

bool MobileCodePanelController::searchBusy() const
{
    // Unlike toolbarBusy this counts a running search, and leaves out a creation in progress.
    return (session_ && (session_->busy() || session_->searching())) || busy_;
}

QVariantList MobileCodePanelController::searchResults() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    const QString root = session_->rootPath();
    // The rows keep the order of the session's results, because openSearchMatch takes a row's
    // index straight back into that list.
    for (const CodeSearchMatch &match : session_->searchResults())
        rows.append(QVariantMap{{QStringLiteral("label"), CodeWorkspacePanelState::searchMatchLabel(match, root)},
                                {QStringLiteral("fileHit"), match.kind == CodeSearchMatchKind::filename},
                                {QStringLiteral("preview"), match.preview}});
    return rows;
}

bool MobileCodePanelController::searching() const { return session_ && session_->searching(); }

QString MobileCodePanelController::searchError() const
{
    return session_ && session_->searchError() ? *session_->searchError() : QString();
}

// Closing the search clears it as the field's clear control does.
void MobileCodePanelController::toggleSearch()
{
    searchVisible_ = !searchVisible_;
    message_.reset();
    messageIsError_ = false;
    if (searchVisible_) {
        // A search queued before the field was hidden must not fire on reopening.
        searchTimer_.stop();
        Q_EMIT searchChanged();
    } else {
        clearSearch();
    }
    Q_EMIT changed();
}

void MobileCodePanelController::queueSearch(const QString &text)
{
    const bool changedText = searchText_ != text;
    searchText_ = text;
    if (changedText)
        Q_EMIT searchChanged();
    // Each edit starts the wait over: "ma" and then "main" within the interval search for "main"
    // only. A blank text doesn't wait at all and clears the results immediately.
    searchTimer_.stop();
    if (!text.trimmed().isEmpty())
        searchTimer_.start();
    else if (session_)
        session_->clearSearch();
}

void MobileCodePanelController::searchNow(const QString &text)
{
    if (session_)
        session_->search(text); // the session trims it
}

void MobileCodePanelController::runSearch()
{
    // Submitting replaces the queued search, which would otherwise run the same query a second
    // time.
    searchTimer_.stop();
    searchNow(searchText_);
}

void MobileCodePanelController::clearSearch()
{
    // Stopped before the texts go, so no queued search fires with an empty query.
    searchTimer_.stop();
    searchText_.clear();
    replaceText_.clear();
    if (session_)
        session_->clearSearch();
    Q_EMIT searchChanged();
}

void MobileCodePanelController::replaceAll() { replaceAllNow(); }

QCoro::Task<> MobileCodePanelController::replaceAllNow()
{
    // Both texts are fixed before the question is asked, so the replacement that runs is the one
    // the dialog showed. The query is trimmed, but the replacement is kept as typed, since spaces
    // in it, or an empty text, can be intended.
    const QString query = searchText_.trimmed();
    const QString replacement = replaceText_;
    if (query.isEmpty() || !session_)
        co_return;
    QPointer<MobileCodePanelController> self(this);
    const QString message = QStringLiteral("当前项目中的“") + query + QStringLiteral("”将替换为“") + replacement +
                            QStringLiteral("”。未保存的文件会自动跳过。");
    auto confirming = MobileCodeDialogs::confirm(view_, isIOS_, QStringLiteral("全部替换"), message,
                                                 QStringLiteral("替换所有匹配内容？"));
    const bool confirmed = co_await confirming;
    // The session is looked up again after the dialog, as it may have gone while the question was
    // open.
    if (!self || !confirmed || !self->session_)
        co_return;
    QPointer<CodeWorkspaceSession> session = self->session_;
    // Held until the coroutine ends, so the panel stays busy through the new search below as well.
    const auto busy = raiseWhile(self, self->busy_);
    self->setMessage(std::nullopt, false);
    auto replacing = session->replaceAll(query, replacement);
    const CodeReplaceSummary summary = co_await replacing;
    if (!self || !session)
        co_return;
    // The summary stands whatever the session's error says; the status line colours it.
    self->setMessage(CodeWorkspacePanelState::replaceSummaryText(summary, QStringLiteral("，请缩小搜索范围后继续")),
                     false);
    // The listed matches describe the text before the replacement, so the same query is run again.
    auto searching = session->search(query);
    co_await searching;
}

void MobileCodePanelController::openSearchMatch(int index)
{
    // The view may still hold a row from an older, longer result list, so the index is checked
    // against the current one.
    if (!session_ || index < 0 || index >= session_->searchResults().size())
        return;
    openSearchMatchNow(session_->searchResults().at(index));
}

// Returns once the window has presented a frame, or straight away when there is no visible window.
QCoro::Task<> MobileCodePanelController::waitForNextFrame()
{
    QPointer<QQuickWindow> window = view_ ? view_->window() : nullptr;
    // A hidden window presents no frames, so waiting for one could last for ever.
    if (!window || !window->isVisible())
        co_return;
    // Asks for a frame, since a scene in which nothing has changed might not draw one by itself.
    window->requestUpdate();
    co_await nextSignal(window.data(), &QQuickWindow::frameSwapped);
}

QCoro::Task<> MobileCodePanelController::openSearchMatchNow(CodeSearchMatch match)
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        co_return;
    auto opening = session->openFile(match.path);
    co_await opening;
    // The file may have been refused, or another one opened meanwhile. Either way the active path
    // differs, and selecting would hit the wrong text.
    if (!self || !session || session->activePath() != match.path)
        co_return;
    // The page is switched first and one frame awaited, so the editor is on screen before a range
    // in it is selected.
    self->documentFlag_ = true;
    Q_EMIT self->changed();
    auto frame = self->waitForNextFrame();
    co_await frame;
    // The same test again, because the frame was another wait in which the user could have moved
    // on.
    if (!self || !session || session->activePath() != match.path)
        co_return;
    if (match.line) {
        // Finds the range from the editor's text as it is now, the match's line and the trimmed
        // query, rather than from a stored offset.
        const auto range = codeEditorLineSelection(self->editor_.editorController()->text(), *match.line,
                                                   self->searchText_.trimmed());
        if (!range)
            co_return;
        self->editor_.selectRange(range->start, range->end); // also gives the editor focus
        co_return;
    }
    // A match without a line, such as a hit on the file's name, has nothing to select, so the
    // editor only gets the focus.
    Q_EMIT self->editorFocusRequested();
}

// File operations.

void MobileCodePanelController::showCreateMenu()
{
    if (!toolbarBusy())
        showCreateMenuNow();
}

QCoro::Task<> MobileCodePanelController::showCreateMenuNow()
{
    QPointer<MobileCodePanelController> self(this);
    // The second field is the value the branches below compare with, so the two must be changed
    // together. The icon numbers reach the Android rows only.
    const QList<MobileCodeDialogs::Choice> choices{
        {QStringLiteral("新建文件"), QStringLiteral("file"), 0xE0C9},      // file-plus
        {QStringLiteral("新建文件夹"), QStringLiteral("directory"), 0xE0D9}, // folder-plus
        {QStringLiteral("导入本机文件"), QStringLiteral("import"), 0xE19E},  // upload
    };
    auto choosing = MobileCodeDialogs::choose(view_, isIOS_, QStringLiteral("新建"), std::nullopt, choices);
    const std::optional<QString> choice = co_await choosing;
    if (!self || !choice)
        co_return;
    // An import takes its name from the picked file, so it skips the name prompt.
    if (*choice == QStringLiteral("import")) {
        auto importing = self->importLocalFileNow();
        co_await importing;
        co_return;
    }
    // With the import handled, whatever isn't "directory" is a file.
    const bool directory = *choice == QStringLiteral("directory");
    auto prompting = MobileCodeDialogs::promptName(self->view_, self->isIOS_,
                                                   directory ? QStringLiteral("文件夹名") : QStringLiteral("文件名"),
                                                   QStringLiteral("创建"), QStringLiteral("例如 main.py"), QString());
    const std::optional<QString> name = co_await prompting;
    // A blank name ends quietly here. Any other goes to the session as typed, outer spaces
    // included.
    if (!self || !name || name->trimmed().isEmpty() || !self->session_)
        co_return;
    QPointer<CodeWorkspaceSession> session = self->session_;
    // Uses a flag of its own, which keeps the toolbar busy without blocking the search controls.
    const auto creatingFlag = raiseWhile(self, self->creating_);
    self->setMessage(std::nullopt, false);
    if (directory) {
        // New items go into the workspace's root, whichever folder is unfolded in the tree.
        auto creating = session->createDirectory(session->rootPath(), *name);
        co_await creating;
    } else {
        auto creating = session->createFile(session->rootPath(), *name);
        co_await creating;
        if (self)
            self->documentFlag_ = true; // a new file is open and active; a refused one changes nothing else
    }
}

void MobileCodePanelController::showEntryActions(const QString &path)
{
    if (const auto entry = entryAt(path))
        showEntryActionsNow(*entry);
}

QCoro::Task<> MobileCodePanelController::showEntryActionsNow(CodeWorkspaceEntry entry)
{
    // Tested when the menu is asked for; a request during other work is ignored rather than
    // queued.
    if (!session_ || session_->busy() || busy_)
        co_return;
    QPointer<MobileCodePanelController> self(this);
    QList<MobileCodeDialogs::Choice> choices{
        {entry.isDirectory ? QStringLiteral("展开") : QStringLiteral("打开"), QStringLiteral("open"),
         entry.isDirectory ? 0xE0D7 : 0xE0C0}}; // folder / file
    // Downloads are for single files; a folder's menu leaves the entry out, and downloadEntryNow
    // checks once more.
    if (!entry.isDirectory)
        choices.append({QStringLiteral("下载到本机"), QStringLiteral("download"), 0xE0B2}); // download
    choices.append({QStringLiteral("复制路径"), QStringLiteral("copyPath"), 0xE085});        // clipboard
    choices.append({QStringLiteral("复制到…"), QStringLiteral("copy"), 0xE09E});             // copy
    choices.append({QStringLiteral("移动到…"), QStringLiteral("move"), 0xE121});             // move
    choices.append({QStringLiteral("重命名"), QStringLiteral("rename"), 0xE1F9});             // pencil
    choices.append({QStringLiteral("删除"), QStringLiteral("delete"), 0xE18E, true});         // trash-2
    // The sheet is headed by the entry's name, with its full path as the message.
    auto choosing = MobileCodeDialogs::choose(view_, isIOS_, entry.name, entry.path, choices);
    const std::optional<QString> choice = co_await choosing;
    if (!self || !choice)
        co_return;
    // From here the choice's value picks the work, and the entry copied at the start is used
    // throughout, even if the tree has changed behind the menu.
    if (*choice == QStringLiteral("open")) {
        auto opening = self->openEntryNow(entry);
        co_await opening;
    } else if (*choice == QStringLiteral("download")) {
        auto downloading = self->downloadEntryNow(entry);
        co_await downloading;
    } else if (*choice == QStringLiteral("copyPath")) {
        QGuiApplication::clipboard()->setText(entry.path);
        self->setMessage(QStringLiteral("路径已复制。"), false);
    } else if (*choice == QStringLiteral("copy") || *choice == QStringLiteral("move")) {
        // Copying and moving share one path; the flag tells them apart.
        auto transferring = self->transferEntryNow(entry, *choice == QStringLiteral("move"));
        co_await transferring;
    } else if (*choice == QStringLiteral("rename")) {
        auto renaming = self->renameEntryNow(entry);
        co_await renaming;
    } else if (*choice == QStringLiteral("delete")) {
        auto deleting = self->deleteEntryNow(entry);
        co_await deleting;
    }
}

QCoro::Task<> MobileCodePanelController::downloadEntryNow(CodeWorkspaceEntry entry)
{
    if (entry.isDirectory || !session_)
        co_return;
    // Decided from the size in the listing, before any byte is read. A file of exactly the limit
    // still passes.
    if (entry.size > kDownloadLimit) {
        setMessage(overLimitText(entry.size, QStringLiteral("移动端单次下载上限"), kDownloadLimit), true);
        co_return;
    }
    QPointer<CodeWorkspaceSession> session = session_;
    // Fetched before the transfer starts, while the view is at hand; the step tests it after
    // reading.
    std::shared_ptr<MobileFilePicker> picker = filePicker();
    Step step = [session, picker, entry]() -> QCoro::Task<std::optional<Outcome>> {
        auto reading = session->downloadFileBytes(entry.path);
        const std::optional<QByteArray> bytes = co_await reading;
        // Gives no outcome, so runOperation sets no message and an error of the session shows by
        // itself.
        if (!bytes || !session || session->errorMessage() || !picker)
            co_return std::nullopt;
        auto saving = picker->saveDownload(*bytes, entry.name);
        const bool saved = co_await saving;
        co_return Outcome{saved ? QStringLiteral("已保存“") + entry.name + QStringLiteral("”。")
                                : QStringLiteral("已取消保存。"),
                          true};
    };
    auto running = runOperation(step, true);
    co_await running;
}

QCoro::Task<> MobileCodePanelController::transferEntryNow(CodeWorkspaceEntry entry, bool move)
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        co_return;
    MobileCodeDirectoryPickerTexts texts;
    if (move) {
        texts.title = QStringLiteral("移动到设备文件夹");
        texts.confirmLabel = QStringLiteral("移动到此处");
        texts.description = QStringLiteral("选择目标文件夹，已打开的编辑内容会跟随到新位置。");
    } else {
        texts.title = QStringLiteral("复制到设备文件夹");
        texts.confirmLabel = QStringLiteral("复制到此处");
        texts.description = QStringLiteral("选择目标文件夹；存在同名项目时会自动保留两份。");
    }
    // The rule holds copies of the entry and the flag, because the picker asks it while the user
    // walks the folders, long after this line has run.
    texts.canSelect = [entry, move](const QString &path) {
        return CodeWorkspacePanelState::destinationAllowed(entry, path, move);
    };
    texts.invalidSelectionMessage = entry.isDirectory ? QStringLiteral("不能选择原位置、当前文件夹或它自身内部的文件夹。")
                                                      : QStringLiteral("该文件已经位于此处，请选择其它文件夹。");
    // Starts in the folder that holds the entry: for "/srv/app/main.py" that is "/srv/app".
    auto picking = showMobileCodeDirectoryPicker(view_, CodeRemotePaths::dirname(entry.path), isIOS_, session, texts);
    const std::optional<QString> destination = co_await picking;
    if (!self || !session || !destination)
        co_return;
    const QString verb = move ? QStringLiteral("移动") : QStringLiteral("复制");
    const QString target = *destination;
    Step step = [session, entry, target, move, verb]() -> QCoro::Task<std::optional<Outcome>> {
        auto transferring = move ? session->moveEntry(entry, target) : session->copyEntry(entry, target);
        const std::optional<CodeWorkspaceTransferResult> result = co_await transferring;
        // Without a result there is no success to report; what the session says stands.
        if (!result)
            co_return std::nullopt;
        // When the target already held that name, the message gives the name the item really ended
        // up with, read from the resulting path.
        co_return Outcome{result->nameAdjusted ? QStringLiteral("目标已有同名项目，已") + verb + QStringLiteral("为“") +
                                                     CodeRemotePaths::basename(result->path) + QStringLiteral("”。")
                                               : QStringLiteral("已完成") + verb + QStringLiteral("。")};
    };
    auto running = self->runOperation(step, false);
    co_await running;
}

QCoro::Task<> MobileCodePanelController::renameEntryNow(CodeWorkspaceEntry entry)
{
    QPointer<MobileCodePanelController> self(this);
    auto prompting = MobileCodeDialogs::promptName(view_, isIOS_, QStringLiteral("重命名"), QStringLiteral("完成"),
                                                   QStringLiteral("新名称"), entry.name);
    const std::optional<QString> answer = co_await prompting;
    // The trimmed answer is compared, so "main.py " for "main.py" counts as unchanged and nothing
    // is sent.
    if (!self || !answer || answer->trimmed() == entry.name || !self->session_)
        co_return;
    QPointer<CodeWorkspaceSession> session = self->session_;
    const QString typed = *answer;
    // Runs as a normal operation, so the success text below appears only if the session reports no
    // error afterwards.
    Step step = [session, entry, typed]() -> QCoro::Task<std::optional<Outcome>> {
        auto renaming = session->renameEntry(entry, typed); // a blank name is the session's to refuse
        co_await renaming;
        co_return Outcome{QStringLiteral("已重命名为“") + typed.trimmed() + QStringLiteral("”。")};
    };
    auto running = self->runOperation(step, false);
    co_await running;
}

QCoro::Task<> MobileCodePanelController::deleteEntryNow(CodeWorkspaceEntry entry)
{
    QPointer<MobileCodePanelController> self(this);
    // The question for a folder says that its contents go too; nothing has been touched until it
    // is answered.
    auto confirming = MobileCodeDialogs::confirm(
        view_, isIOS_, QStringLiteral("删除"),
        entry.isDirectory ? QStringLiteral("文件夹中的所有内容都会从设备上永久删除，此操作无法撤销。")
                          : QStringLiteral("文件会从设备上永久删除，此操作无法撤销。"),
        QStringLiteral("删除“") + entry.name + QStringLiteral("”？"));
    const bool confirmed = co_await confirming;
    if (!self || !confirmed || !self->session_)
        co_return;
    QPointer<CodeWorkspaceSession> session = self->session_;
    // Works on the entry the question named, not on whatever is at that row by now.
    Step step = [session, entry]() -> QCoro::Task<std::optional<Outcome>> {
        auto deleting = session->deleteEntry(entry);
        co_await deleting;
        co_return Outcome{QStringLiteral("已删除“") + entry.name + QStringLiteral("”。")};
    };
    auto running = self->runOperation(step, false);
    co_await running;
}

// Picks a file on the phone, checks its name and size, then uploads it to the workspace's root,
// asking first if the name is taken. The checks come before the operation starts, so a refused
// file never raises the busy flag.
QCoro::Task<> MobileCodePanelController::importLocalFileNow()
{
    QPointer<MobileCodePanelController> self(this);
    std::shared_ptr<MobileFilePicker> picker = filePicker();
    if (!picker || !session_)
        co_return;
    std::optional<MobilePickedFile> picked;
    // The pick runs outside runOperation, so its exceptions are turned into messages here in the
    // same way.
    try {
        auto picking = picker->pickUpload();
        picked = co_await picking;
    } catch (const CodeWorkspaceException &error) {
        if (self)
            self->setMessage(error.message(), true);
        co_return;
    } catch (...) {
        if (self)
            self->setMessage(kTransferFailedText, true);
        co_return;
    }
    if (!self || !picked || !self->session_)
        co_return;
    QString name = picked->name;
    // The system may give a whole path with either separator: "C:\docs\a.txt" becomes
    // "C:/docs/a.txt" and then "a.txt".
    name.replace(u'\\', u'/');
    name = CodeRemotePaths::basename(name).trimmed();
    // None of these can name a file in the root: the dots stand for the folder itself and its
    // parent.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) {
        self->setMessage(QStringLiteral("无法使用所选文件名称。"), true);
        co_return;
    }
    // Checked before the upload begins; a file of exactly the limit is accepted.
    if (picked->size > kImportLimit) {
        self->setMessage(overLimitText(picked->size, QStringLiteral("移动端单文件上传上限"), kImportLimit), true);
        co_return;
    }
    QPointer<CodeWorkspaceSession> session = self->session_;
    // The step gets copies of what it needs from the panel, so it never reaches into a panel that
    // may have gone.
    QPointer<QQuickItem> view = self->view_;
    const bool isIOS = self->isIOS_;
    const MobilePickedFile file = *picked;
    Step step = [session, view, isIOS, file, name]() -> QCoro::Task<std::optional<Outcome>> {
        const QString root = session->rootPath();
        auto inspecting = session->inspectDirectory(root);
        const QList<CodeWorkspaceEntry> listed = co_await inspecting;
        // Stays at reject when the listing shows no such name, so a file that turns up between the
        // listing and the upload isn't silently overwritten.
        CodeUploadConflictPolicy policy = CodeUploadConflictPolicy::reject;
        for (const CodeWorkspaceEntry &existing : listed) {
            // Names are compared exactly, so "Main.py" doesn't clash with "main.py" here.
            if (existing.name != name)
                continue;
            // Asked from within the step, so the panel counts as busy while the question is open.
            // Whether the taken name is a file decides if replacing is offered.
            auto asking = MobileCodeDialogs::uploadConflict(view, isIOS, name, !existing.isDirectory);
            const std::optional<CodeUploadConflictPolicy> chosen = co_await asking;
            // A cancel ends the import without a message.
            if (!chosen || !session)
                co_return std::nullopt;
            policy = *chosen;
            break;
        }
        auto uploading = session->uploadFileStream(policy, name, file.open, root, file.size);
        const std::optional<CodeUploadResult> result = co_await uploading;
        if (!result)
            co_return std::nullopt;
        // A replacement is reported first, then a changed name; only a plain import reaches the
        // last message.
        if (result->replaced)
            co_return Outcome{QStringLiteral("已替换设备上的“") + name + QStringLiteral("”。")};
        if (result->nameAdjusted)
            co_return Outcome{QStringLiteral("已有同名项目，文件已导入为“") + CodeRemotePaths::basename(result->path) +
                              QStringLiteral("”。")};
        co_return Outcome{QStringLiteral("已导入“") + result->name() + QStringLiteral("”。")};
    };
    // Run as a transfer, so an exception on the way becomes an error message instead of leaving
    // this task.
    auto running = self->runOperation(step, true);
    co_await running;
}
