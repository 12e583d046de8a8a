/*
 * Keeps one text controller in step with the active document of a workspace session, and runs line
 * commands, find and code completion on it. Text flows both ways: a change in the session is
 * pulled in by syncEditor, while typing, commands and accepted completions are pushed back with
 * updateDocument. Programmatic edits go through setEditorValue, whose flag keeps
 * editorValueChanged from treating them as the user's, so those callers deal with the completion
 * themselves. Phone mode drops the caret figures, the width measurement, the colours and
 * completion while typing.
 */
#include "code/editor/code_editor_state.h"

#include "code/code_workspace_document.h"
#include "code/code_workspace_session.h"
#include "code/completion/code_completion_text.h"
#include "code/syntax/code_language.h"

#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace {

// Counted in UTF-16 units, as QString::size() does. A document of exactly this length still goes
// into the context.
constexpr int kMaxContextContent = 1048576;

QString languageLabelFor(const QString &path)
{
    const auto language = codeLanguageForPath(path);
    return language ? language->label : QStringLiteral("Plain text");
}

// An unknown name gives a null pointer, which runCommand turns into false.
CodeEditorTextCommand commandNamed(const QString &name)
{
    static const QHash<QString, CodeEditorTextCommand> commands = {
        {"indent", insertEditorIndent},       {"copyDown", copySelectedLinesDown},
        {"copyUp", copySelectedLinesUp},      {"moveDown", moveSelectedLinesDown},
        {"moveUp", moveSelectedLinesUp},      {"deleteLines", deleteSelectedLines},
        {"toggleComment", toggleLineComment},
    };
    return commands.value(name, nullptr);
}

} // namespace

CodeEditorState::CodeEditorState(QObject *parent) : QObject(parent)
{
    // Qt calls slots in the order they were connected, so on a text change the new width is
    // announced before editorValueChanged asks for the caret to be revealed.
    connect(&editor_, &OrvexTextEditingController::textChanged, this, &CodeEditorState::editorTextChanged);
    connect(&editor_, &OrvexTextEditingController::textChanged, this, &CodeEditorState::editorValueChanged);
    connect(&editor_, &OrvexTextEditingController::selectionChanged, this, &CodeEditorState::editorValueChanged);
    connect(&editor_, &OrvexTextEditingController::composingChanged, this, &CodeEditorState::editorValueChanged);
}

CodeEditorState::~CodeEditorState()
{
    if (completion_)
        completion_->dispose();
}

QObject *CodeEditorState::sessionObject() const { return session_; }

// An object of another type casts to null, which detaches the current session.
void CodeEditorState::setSessionObject(QObject *session) { setSession(qobject_cast<CodeWorkspaceSession *>(session)); }

void CodeEditorState::setSession(CodeWorkspaceSession *session)
{
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    // Without a remembered path, syncEditor takes the next document for a different file, even if
    // both sessions have the same path open, so the old caret offset is not carried over.
    editorPath_.reset();
    if (session_)
        connect(session_, &CodeWorkspaceSession::changed, this, &CodeEditorState::sessionChangedNow);
    Q_EMIT sessionChanged();
    // The new session's present state raises no signal by itself, so the first pass is run by
    // hand.
    sessionChangedNow();
}

QObject *CodeEditorState::completionProvider() const { return provider_; }

void CodeEditorState::setCompletionProvider(QObject *provider)
{
    auto *typed = qobject_cast<CodeCompletionProvider *>(provider);
    // The same provider is taken again if it has no controller yet. Null over null changes
    // nothing, and an object that is not a completion provider counts as null.
    if (provider_ == typed && (completion_ || !typed))
        return;
    provider_ = typed;
    replaceCompletionController();
}

// A new controller over the provider, or none without one.
void CodeEditorState::replaceCompletionController()
{
    if (completion_) {
        // Disconnected first, so that nothing the old controller emits while it is disposed
        // reaches the listeners. Its pending request and preview go with it.
        disconnect(completion_.get(), nullptr, this, nullptr);
        completion_->dispose();
        completion_.reset();
    }
    if (provider_) {
        completion_ = phoneMode_ ? std::make_unique<CodeCompletionController>(provider_, std::chrono::milliseconds(0))
                                 : std::make_unique<CodeCompletionController>(provider_);
        connect(completion_.get(), &CodeCompletionController::changed, this, &CodeEditorState::completionChanged);
    }
    Q_EMIT completionChanged();
}

// The phone's editor is plain text: no language, so no colours.
QString CodeEditorState::stylingPath(const QString &path) const { return phoneMode_ ? QString() : path; }

// Returns a copy, so callers can go on using its path after a call that changes the session. A
// value here also implies that session_ is set, which several callers rely on.
std::optional<CodeWorkspaceDocument> CodeEditorState::active() const
{
    return session_ ? session_->activeDocument() : std::nullopt;
}

void CodeEditorState::sessionChangedNow()
{
    // The editor is brought up to date before the signals below, so listeners that read it back
    // see the new document's text.
    syncEditor();
    QVariantList tabs = currentTabs();
    // The session may report a change that leaves the tabs alone, such as more typing in a file
    // that is already dirty. Comparing the lists saves rebuilding the tab bar then.
    if (tabs != tabs_) {
        tabs_ = std::move(tabs);
        Q_EMIT tabsChanged();
    }
    Q_EMIT documentsChanged();
    Q_EMIT caretChanged();
}

// Puts the active document's text into the editor unless it already holds it: the same
// file keeps its caret offset (a reload), another file starts at 0 (at its end on the phone).
void CodeEditorState::syncEditor()
{
    const auto document = active();
    if (document) {
        // This ends the round trip of an edit: text that came from the editor matches here, so the
        // caret and selection stay untouched.
        if (editorPath_ == document->path && editor_.text() == document->content)
            return;
        const bool sameFile = editorPath_ == document->path;
        // A kept selection collapses to its start, since the same offset is used for both ends
        // below.
        const int kept = sameFile ? editor_.selectionStart() : phoneMode_ ? int(document->content.size()) : 0;
        if (!sameFile && phoneMode_ && completion_)
            completion_->cancel();
        editorPath_ = document->path;
        // A reload may shorten the file: an old caret at 50 in a text of 20 lands at 20.
        const int caret = std::clamp(kept, 0, int(document->content.size()));
        // Another file is coloured once, from scratch, in its own language: the old text
        // goes plain first, so it is not parsed again in the new file's language, nor the
        // new text in the old one's.
        if (!sameFile)
            editor_.configure(dark_, QString());
        setEditorValue(document->content, caret, caret);
        editor_.configure(dark_, stylingPath(document->path));
        cancelCompletionLater();
    } else if (editorPath_) {
        // With no document left, the editor is emptied and made plain, and the forgotten path
        // keeps this branch from running again at the next change.
        editorPath_.reset();
        setEditorValue(QString(), 0, 0);
        editor_.configure(dark_, QString());
        cancelCompletionLater();
    }
}

// The flag is up while the controller's signals arrive: editorValueChanged still refreshes the
// caret figures but leaves the completion alone. The text goes in before the selection, whose
// offsets belong to the new text. The flag is lowered on an exception too; otherwise later typing
// would be taken for the editor's own change.
void CodeEditorState::setEditorValue(const QString &text, int base, int extent)
{
    applyingEditorChange_ = true;
    try {
        editor_.setText(text);
        editor_.setSelection(base, extent);
    } catch (...) {
        applyingEditorChange_ = false;
        throw;
    }
    applyingEditorChange_ = false;
}

// Every change of the editor's value: the caret figures, and a completion that no longer
// fits is dropped, unless the change is the editor's own.
void CodeEditorState::editorValueChanged()
{
    // The phone shows no caret figures and scrolls by itself: no pass over the whole text.
    if (!phoneMode_) {
        caret_ = codeEditorCaretPosition(editor_.text(), editor_.selectionEnd());
        Q_EMIT caretChanged();
        Q_EMIT revealRequested();
    }
    if (applyingEditorChange_)
        return;
    if (completion_ && (completion_->pending() || completion_->preview()))
        completion_->cancel();
    // Sent even if nothing was cancelled, because what activePreview returns depends on the caret
    // and the selection.
    Q_EMIT completionChanged();
    if (findVisible_)
        Q_EMIT findChanged();
}

// Runs from the event loop, after the current signal handling has unwound. The controller is
// looked up at that point, so one replaced in the meantime is not touched through an old pointer.
void CodeEditorState::cancelCompletionLater()
{
    QPointer<CodeEditorState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->completion_)
            self->completion_->cancel();
    });
}

void CodeEditorState::configure(bool dark)
{
    // Remembered because syncEditor configures the editor again with it at each change of file.
    dark_ = dark;
    const auto document = active();
    editor_.configure(dark, document ? stylingPath(document->path) : QString());
    Q_EMIT caretChanged();
}

// The text and caret are passed in because the caller's document copy may predate the edit.
// Requires a session. Other open documents are added in session order until the limit is reached;
// binary or oversized ones are passed over and take up no place.
CodeCompletionRequest CodeEditorState::requestFor(const CodeWorkspaceDocument &document, const QString &text,
                                                  int caret) const
{
    CodeCompletionRequest request{document.path, languageLabelFor(document.path), text, caret, {}};
    for (const CodeWorkspaceDocument &other : session_->documents()) {
        if (request.contextFiles.size() >= kCodeCompletionMaxContextFiles)
            break;
        if (other.path == document.path || other.kind != CodeWorkspaceDocumentKind::text ||
            other.content.size() > kMaxContextContent)
            continue;
        request.contextFiles.append({other.path, languageLabelFor(other.path), other.content});
    }
    return request;
}

// The path for text typed by the user: the session is updated first, then a completion is
// scheduled for the caret. A selected range or an unfinished input method composition cancels it
// instead. On the phone nothing is scheduled here; requestCompletion does that.
void CodeEditorState::handleEditorChanged(const QString &text)
{
    const auto document = active();
    if (!session_ || !document)
        return;
    session_->updateDocument(document->path, text);
    if (!completion_ || phoneMode_)
        return;
    const int caret = editor_.selectionEnd();
    const bool collapsed = editor_.selectionStart() == editor_.selectionEnd();
    if (collapsed && !editor_.composing() && caret >= 0 && caret <= text.size())
        completion_->schedule(requestFor(*document, text, caret));
    else
        completion_->cancel();
}

bool CodeEditorState::runCommand(const QString &name)
{
    const CodeEditorTextCommand command = commandNamed(name);
    const auto document = active();
    if (!command || !document || !session_)
        return false;
    const QString text = editor_.text();
    const int base = editor_.selectionStart();
    const int extent = editor_.selectionEnd();
    if (base < 0 || extent < 0)
        return false;
    const auto result = command(text, base, extent, document->path);
    if (!result)
        return false;
    const int n = int(result->text.size());
    const int newBase = std::clamp(result->selectionBase, 0, n);
    const int newExtent = std::clamp(result->selectionExtent, 0, n);
    // Compared after clamping, so an offset beyond the text that lands on the present selection
    // counts as no change, and the session is not touched.
    if (result->text == text && newBase == base && newExtent == extent)
        return false;
    // Needed here because setEditorValue keeps editorValueChanged from cancelling.
    if (completion_)
        completion_->cancel();
    setEditorValue(result->text, newBase, newExtent);
    // The editor already holds this text, so when the session reports the change syncEditor finds
    // both equal and keeps the selection the command chose.
    session_->updateDocument(document->path, result->text);
    Q_EMIT editorFocusRequested();
    Q_EMIT revealRequested();
    return true;
}

void CodeEditorState::selectRange(int start, int end)
{
    const int n = int(editor_.text().size());
    const int from = std::clamp(start, 0, n);
    // The lower bound is from, so a reversed range collapses at its start: 8 to 3 selects 8 to 8.
    const int to = std::clamp(end, from, n);
    editor_.setSelection(from, to);
    Q_EMIT editorFocusRequested();
    Q_EMIT revealRequested();
}

// A line outside the text leaves the selection as it is and asks for no focus.
void CodeEditorState::selectLine(int line, const QString &query)
{
    if (const auto range = codeEditorLineSelection(editor_.text(), line, query))
        selectRange(range->start, range->end);
}

bool CodeEditorState::showFind()
{
    if (!active())
        return false;
    const int start = std::min(editor_.selectionStart(), editor_.selectionEnd());
    const int end = std::max(editor_.selectionStart(), editor_.selectionEnd());
    const QString selected = editor_.text().mid(start, end - start);
    // A selection seeds the search if there is no search text yet and it is a single line of at
    // most 120 UTF-16 units. Earlier search text is kept.
    if (findText_.isEmpty() && !selected.isEmpty() && selected.size() <= 120 && !selected.contains(u'\n'))
        findText_ = selected;
    findVisible_ = true;
    findMatchIndex_ = 0;
    Q_EMIT findChanged();
    QPointer<CodeEditorState> self(this);
    // Put off to the event loop so that listeners of findChanged can show the find box before it
    // is asked to take the focus.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        Q_EMIT self->findFocusRequested();
        if (!self->findText_.isEmpty())
            self->selectFindMatch(0, true);
    });
    return true;
}

void CodeEditorState::hideFind()
{
    // Without this check, hiding a box that is already hidden would pull the focus into the
    // editor.
    if (!findVisible_)
        return;
    findVisible_ = false;
    Q_EMIT findChanged();
    Q_EMIT editorFocusRequested();
}

void CodeEditorState::setFindText(const QString &text)
{
    if (findText_ == text)
        return;
    findText_ = text;
    Q_EMIT findChanged();
    // New search text starts over at the first match, and findChanged goes out again with the
    // index reset.
    selectFindMatch(0, true);
}

int CodeEditorState::findMatchCount() const { return int(codeEditorFindMatches(findText_, editor_.text()).size()); }

// The text may have lost matches since the index was stored: index 4 with 3 matches left reads as
// 2. No matches also gives 0, so callers must check findMatchCount to tell the two apart.
int CodeEditorState::findMatchIndex() const
{
    const int count = findMatchCount();
    return count == 0 ? 0 : std::clamp(findMatchIndex_, 0, count - 1);
}

void CodeEditorState::selectFindMatch(int delta, bool reset)
{
    const auto matches = codeEditorFindMatches(findText_, editor_.text());
    if (matches.isEmpty()) {
        findMatchIndex_ = 0;
        Q_EMIT findChanged();
        return;
    }
    const int n = int(matches.size());
    // The double remainder wraps both ways, as % keeps the sign in C++: from match 0 of 3, a step
    // of -1 gives (-1 + 3) % 3 = 2.
    findMatchIndex_ = reset ? 0 : ((findMatchIndex_ + delta) % n + n) % n;
    selectRange(matches[findMatchIndex_].start, matches[findMatchIndex_].end);
    Q_EMIT findChanged();
    // Last on purpose: selectRange has just asked for the editor's focus, and this hands it back
    // to the find box so typing there can go on.
    Q_EMIT findFocusRequested();
}

// One press does one thing: a pending or shown completion is dropped first and the find box stays
// open for the next press. True is returned if the find box was closed, not for a cancelled
// completion.
bool CodeEditorState::handleEscape()
{
    if (completion_ && (completion_->pending() || completion_->preview())) {
        completion_->cancel();
        return false;
    }
    const bool wasVisible = findVisible_;
    hideFind();
    return wasVisible;
}

// The gate for showing and accepting a completion: it needs a document and a collapsed caret
// inside the text, and passes the current path, text and caret on to the controller. The getters
// below and applyCompletion share it, so what is shown and what is applied pass the same checks.
std::optional<CodeCompletionPreview> CodeEditorState::activePreview() const
{
    const auto document = active();
    if (!completion_ || !document || editor_.selectionStart() != editor_.selectionEnd())
        return std::nullopt;
    const int caret = editor_.selectionEnd();
    if (caret < 0 || caret > editor_.text().size())
        return std::nullopt;
    return completion_->previewFor(document->path, editor_.text(), caret);
}

QString CodeEditorState::completionText() const
{
    const auto preview = activePreview();
    return preview ? codeCompletionDisplayText(*preview) : QString();
}

// True for a suggestion that inserts nothing, whose effect can then only be to remove text.
bool CodeEditorState::completionDeletesOnly() const
{
    const auto preview = activePreview();
    return preview && preview->suggestion.insertText.isEmpty();
}

bool CodeEditorState::applyCompletion()
{
    const auto preview = activePreview();
    const auto document = active();
    if (!preview || !document)
        return false;
    const CodeCompletionApplication applied =
        applyCodeCompletion(editor_.selectionEnd(), editor_.text(), preview->suggestion);
    // preview is a copy of its own, so cancelling does not affect the result computed above. The
    // cancel is explicit because setEditorValue suppresses the automatic one.
    completion_->cancel();
    setEditorValue(applied.text, applied.cursorOffset, applied.cursorOffset);
    session_->updateDocument(document->path, applied.text);
    Q_EMIT editorFocusRequested();
    Q_EMIT revealRequested();
    return true;
}

void CodeEditorState::setPhoneMode(bool phoneMode)
{
    if (phoneMode_ == phoneMode)
        return;
    phoneMode_ = phoneMode;
    // The duration is handed over at construction, so a change of mode needs a new controller.
    replaceCompletionController();
}

bool CodeEditorState::completionLoading() const
{
    return completion_ && completion_->status() == CodeCompletionStatus::loading;
}

QString CodeEditorState::completionInsertText() const
{
    const auto preview = activePreview();
    return preview ? preview->suggestion.insertText : QString();
}

// An explicit request, which works on the phone too. Without a valid selection it asks at the end
// of the text; a selected range cancels instead.
void CodeEditorState::requestCompletion()
{
    const auto document = active();
    if (!completion_ || !document || document->kind != CodeWorkspaceDocumentKind::text)
        return;
    const QString text = editor_.text();
    const auto cursor = codeEditorCompletionCursor(editor_.selectionStart(), editor_.selectionEnd(), int(text.size()));
    if (!cursor) {
        completion_->cancel();
        return;
    }
    completion_->schedule(requestFor(*document, text, *cursor));
}

void CodeEditorState::dismissCompletion()
{
    if (completion_)
        completion_->cancel();
}

void CodeEditorState::editorTextChanged()
{
    if (phoneMode_)
        return; // the phone's editor wraps its lines
    // Measured with no available space, so the stored width depends on the text alone.
    // contentWidth applies the view's width.
    const double width = codeEditorContentWidth(editor_.text(), 0);
    if (width != textWidth_) {
        textWidth_ = width;
        Q_EMIT textWidthChanged();
    }
}

// sessionChangedNow compares this list with the last one, so a new tab property must be added here
// to make tabsChanged fire for it.
QVariantList CodeEditorState::currentTabs() const
{
    QVariantList list;
    if (!session_)
        return list;
    const auto activePath = session_->activePath();
    for (const CodeWorkspaceDocument &document : session_->documents())
        list.append(QVariantMap{{"path", document.path},
                                {"name", document.name()},
                                {"dirty", document.dirty()},
                                {"text", document.kind == CodeWorkspaceDocumentKind::text},
                                {"active", activePath == document.path}});
    return list;
}

QString CodeEditorState::activePath() const
{
    const auto document = active();
    return document ? document->path : QString();
}

bool CodeEditorState::hasDocument() const { return active().has_value(); }

bool CodeEditorState::activeIsText() const
{
    const auto document = active();
    return document && document->kind == CodeWorkspaceDocumentKind::text;
}

bool CodeEditorState::activeDirty() const
{
    const auto document = active();
    return document && document->dirty();
}

bool CodeEditorState::activeExternalChange() const
{
    const auto document = active();
    return document && document->externalChange;
}

QString CodeEditorState::activeKindLabel() const
{
    const auto document = active();
    return document ? codeDocumentKindLabel(document->kind) : QString();
}

QString CodeEditorState::activeSizeText() const
{
    const auto document = active();
    // A size of 0 gives an empty string rather than "0 B".
    return document && document->size > 0 ? formatCodeFileSize(document->size) : QString();
}

bool CodeEditorState::busy() const { return session_ && session_->busy(); }

bool CodeEditorState::autoSave() const { return session_ && session_->autoSave(); }

bool CodeEditorState::canSave() const { return activeIsText() && activeDirty() && !busy(); }

QString CodeEditorState::languageText() const
{
    const QString label = editor_.languageLabel();
    return label.isEmpty() ? QStringLiteral("纯文本") : label;
}

void CodeEditorState::selectDocument(const QString &path)
{
    if (session_)
        session_->selectDocument(path);
}

void CodeEditorState::save()
{
    if (!session_)
        return;
    QPointer<CodeWorkspaceSession> session = session_;
    session->saveDocument(); // reports through the workspace's own message
}

void CodeEditorState::setAutoSave(bool value)
{
    // Ignored while the session is busy, so the setting can stay as it was after this call.
    if (session_ && !session_->busy())
        session_->setAutoSave(value);
}

void CodeEditorState::keepLocalChanges()
{
    // No check of session_ is needed, as active() has a value only with a session.
    if (const auto document = active())
        session_->keepLocalDocumentChanges(document->path);
}

void CodeEditorState::reloadFromRemote()
{
    if (const auto document = active())
        session_->reloadDocumentFromRemote(document->path);
}

// True means that the download was started, not that it succeeded; success is reported later by
// downloadSaved.
bool CodeEditorState::downloadToLocal(const QString &remotePath, const QString &localPath)
{
    // The save dialog hands over a file address.
    const QString local = localPath.startsWith(QStringLiteral("file:")) ? QUrl(localPath).toLocalFile() : localPath;
    if (!session_ || session_->busy() || session_->stage() != CodeWorkspaceStage::ready || local.isEmpty())
        return false;
    runDownload(remotePath, local);
    return true;
}

QUrl CodeEditorState::downloadsFolder() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

// The paths are taken by value because the coroutine outlives its caller's local strings. After
// the wait this object or the session may be gone, so both are checked through guarded pointers
// before a member is read. A replaced session or an error message suppresses the signal.
QCoro::Task<> CodeEditorState::runDownload(QString remotePath, QString localPath)
{
    QPointer<CodeEditorState> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    auto downloading = session->downloadFileToLocal(remotePath, localPath);
    co_await downloading;
    if (self && session && session == self->session_ && !session->errorMessage())
        Q_EMIT self->downloadSaved();
}

bool CodeEditorState::closeDocument(const QString &path)
{
    return session_ && session_->closeDocument(path);
}

void CodeEditorState::forceClose(const QStringList &paths)
{
    if (!session_)
        return;
    // Closing a document may change the list the caller passed in, so the loop runs over its own
    // one. Implicit sharing makes the copy cheap.
    const QStringList copy = paths;
    for (const QString &path : copy)
        session_->closeDocument(path, true);
}

int CodeEditorState::dirtyCount(const QStringList &paths) const
{
    if (!session_)
        return 0;
    int count = 0;
    for (const CodeWorkspaceDocument &document : session_->documents())
        if (paths.contains(document.path) && document.dirty())
            ++count;
    return count;
}

// Follows the order of the tabs. A path that is not open gives an empty list, as does the last
// one.
QStringList CodeEditorState::pathsRightOf(const QString &path) const
{
    const QStringList all = allPaths();
    const qsizetype at = all.indexOf(path);
    return at < 0 ? QStringList() : all.mid(at + 1);
}

QStringList CodeEditorState::allPaths() const
{
    QStringList paths;
    if (session_)
        for (const CodeWorkspaceDocument &document : session_->documents())
            paths.append(document.path);
    return paths;
}

double CodeEditorState::contentWidth(double available) const
{
    return codeEditorContentWidth(editor_.text(), available);
}

double CodeEditorState::revealOffset(double offset, double viewport, double maxOffset) const
{
    // The moving end of the selection is the one kept in view. If it is already visible, the given
    // offset comes back unchanged.
    return codeEditorRevealOffset(codeEditorColumnAt(editor_.text(), editor_.selectionEnd()), offset, viewport,
                                  maxOffset);
}
