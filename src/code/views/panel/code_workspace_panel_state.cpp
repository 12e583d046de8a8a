/*
 * Puts a workspace session behind properties and actions for a view. Getters read the session when
 * called and fall back to empty or idle values without one; actions do nothing then. Actions that
 * must report a result run as coroutines, which hold QPointers to the panel and the session and
 * test them after a wait. The tapped entry decides where new and uploaded items go. Imports run
 * one at a time under importing_ and may pause for a conflict answer.
 */
#include "code/views/panel/code_workspace_panel_state.h"

#include "code/code_local_download.h"
#include "code/code_remote_paths.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session.h"
#include "common/file_system_exception.h"
#include "common/signal_await.h"
#include "ui/controls/orvex_toast_tone.h"
#include "ui/feedback/orvex_toasts.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QVariantMap>

namespace {

QString localPathOf(const QUrl &url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

} // namespace

CodeWorkspacePanelState::CodeWorkspacePanelState(QObject *parent) : QObject(parent)
{
    // Each start begins the interval anew, so a run of keystrokes ends in one search. The text is
    // read at the timeout, which makes it the latest one queued.
    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(kSearchDebounceMs);
    connect(&searchDebounce_, &QTimer::timeout, this, [this] {
        if (session_)
            session_->search(pendingSearch_);
    });
}

CodeWorkspacePanelState::~CodeWorkspacePanelState()
{
    searchDebounce_.stop();
}

QObject *CodeWorkspacePanelState::sessionObject() const { return session_.get(); }

void CodeWorkspacePanelState::setSessionObject(QObject *object)
{
    // On each workspace change the terminals are moved first, then the view is told to read the
    // new values.
    const bool followed = session_.follow(object, this, [this] {
        handleWorkspaceChanged();
        Q_EMIT workspaceChanged();
    });
    if (!followed)
        return;
    // What belonged to the previous session is dropped: a search still queued would otherwise run
    // in the new one, and the selection would name an entry of the old tree. Forgetting
    // terminalRoot_ lets the next workspace change move the terminals even when both sessions have
    // the same root path.
    searchDebounce_.stop();
    selected_.reset();
    terminalRoot_.reset();
    Q_EMIT sessionChanged();
    Q_EMIT selectionChanged();
    Q_EMIT workspaceChanged();
}

void CodeWorkspacePanelState::setTerminals(SshTerminalWorkspace *terminals)
{
    if (terminals == terminals_)
        return;
    terminals_ = terminals;
    // The new terminals have not been given the root yet, so it is forgotten and applied again at
    // once, though the session's root did not change.
    terminalRoot_.reset();
    handleWorkspaceChanged();
    Q_EMIT terminalsChanged();
}

// The code terminals follow the project root: moved once per new root.
void CodeWorkspacePanelState::handleWorkspaceChanged()
{
    if (!session_ || session_->stage() != CodeWorkspaceStage::ready || session_->rootPath().isEmpty())
        return;
    // An unset terminalRoot_ equals no path, so the first root gets through. Later workspace
    // changes with the same root stop here and leave the terminals' directory alone.
    if (terminalRoot_ == session_->rootPath())
        return;
    // Recorded even when there are no terminals to move; setTerminals clears it when some arrive.
    terminalRoot_ = session_->rootPath();
    if (terminals_ && !terminals_->isDisposed())
        terminals_->setWorkingDirectory(*terminalRoot_);
}

QString CodeWorkspacePanelState::stage() const
{
    return codeWorkspaceStageName(session_ ? session_->stage() : CodeWorkspaceStage::idle);
}
QString CodeWorkspacePanelState::username() const { return session_ ? session_->username() : QString(); }
bool CodeWorkspacePanelState::busy() const { return session_ && session_->busy(); }
QString CodeWorkspacePanelState::errorMessage() const
{
    return session_ ? session_->errorMessage().value_or(QString()) : QString();
}
QString CodeWorkspacePanelState::notice() const { return session_ ? session_->notice().value_or(QString()) : QString(); }
QString CodeWorkspacePanelState::rootPath() const { return session_ ? session_->rootPath() : QString(); }
QString CodeWorkspacePanelState::layoutMode() const
{
    const bool vscode = session_ && session_->preferences().layoutMode == CodeWorkspaceLayoutMode::vscode;
    return vscode ? QStringLiteral("vscode") : QStringLiteral("classic");
}

// Builds a flat list of the visible entries, in which depth and expanded carry the tree's shape.
// The path is what the view hands back to the entry actions.
QVariantList CodeWorkspacePanelState::entries() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    for (const CodeWorkspaceEntry &entry : session_->visibleEntries())
        rows.append(QVariantMap{{QStringLiteral("path"), entry.path},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("isDirectory"), entry.isDirectory},
                                {QStringLiteral("size"), entry.size},
                                {QStringLiteral("depth"), entry.depth},
                                {QStringLiteral("expanded"), session_->isExpanded(entry.path)}});
    return rows;
}

QVariantList CodeWorkspacePanelState::searchResults() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    const QString root = session_->rootPath();
    for (const CodeSearchMatch &match : session_->searchResults()) {
        rows.append(QVariantMap{{QStringLiteral("path"), match.path},
                                {QStringLiteral("label"), searchMatchLabel(match, root)},
                                {QStringLiteral("fileHit"), match.kind == CodeSearchMatchKind::filename},
                                {QStringLiteral("line"), match.line.value_or(0)},
                                {QStringLiteral("preview"), match.preview}});
    }
    return rows;
}

bool CodeWorkspacePanelState::searching() const { return session_ && session_->searching(); }
QString CodeWorkspacePanelState::searchError() const
{
    return session_ ? session_->searchError().value_or(QString()) : QString();
}

QString CodeWorkspacePanelState::activePath() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    return document ? document->path : QString();
}

QString CodeWorkspacePanelState::activeKind() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    return document ? codeDocumentKindName(document->kind) : QString();
}

// The folder that new files, new folders and uploads go to. With "/srv/app/src" selected as a
// folder it is that folder; with the file "/srv/app/a.txt" it is "/srv/app"; with no selection it
// is the project root.
QString CodeWorkspacePanelState::creationParent() const
{
    if (!selected_)
        return rootPath();
    if (selected_->isDirectory)
        return selected_->path;
    return CodeRemotePaths::dirname(selected_->path);
}

QString CodeWorkspacePanelState::displayImportDestination(const QString &path) const
{
    const QString root = rootPath();
    if (path == root)
        return QStringLiteral("项目根目录");
    // The cut removes the root and the slash after it: under "/srv/app", "/srv/app/src" loses 9
    // characters and gives "src". The root "/" is its own slash, so nothing more is cut and "/etc"
    // gives "etc". A path outside the root is shown whole.
    if (CodeRemotePaths::isWithin(path, root))
        return path.mid(root.size() + (root == u"/" ? 0 : 1));
    return path;
}

void CodeWorkspacePanelState::prepare()
{
    // The returned task is dropped on purpose of the call's shape: a QCoro coroutine starts at
    // once and runs on without being awaited.
    if (session_)
        prepareSession(session_.get());
}

QCoro::Task<> CodeWorkspacePanelState::prepareSession(QPointer<CodeWorkspaceSession> session)
{
    QPointer<CodeWorkspacePanelState> self(this);
    // Read before start, because afterwards the stage no longer tells a session that was already
    // running from one that has just come up.
    const bool wasReady = session->stage() == CodeWorkspaceStage::ready;
    auto starting = session->start();
    co_await starting;
    // Over a running session the tree is listed again, so the panel shows today's files.
    if (!self || !session || self->session_.get() != session || !wasReady)
        co_return;
    auto refreshing = session->refresh();
    co_await refreshing;
}

void CodeWorkspacePanelState::retry()
{
    if (session_)
        session_->retry();
}

void CodeWorkspacePanelState::refresh()
{
    if (session_)
        session_->refresh();
}

void CodeWorkspacePanelState::clearNotice()
{
    if (session_)
        session_->clearNotice();
}

// Looks among the entries the session reports as visible. A path it doesn't find gives nullopt,
// and the actions built on this lookup then do nothing.
std::optional<CodeWorkspaceEntry> CodeWorkspacePanelState::entryAt(const QString &path) const
{
    return session_ ? session_->visibleEntry(path) : std::nullopt;
}

// Selects the entry, then opens the file or toggles the folder. The result is true only for a
// file, and it is given without waiting for the file to open.
bool CodeWorkspacePanelState::tapEntry(const QString &path)
{
    const auto entry = entryAt(path);
    if (!entry)
        return false;
    selected_ = entry;
    Q_EMIT selectionChanged();
    openEntry(path);
    return !entry->isDirectory;
}

void CodeWorkspacePanelState::openEntry(const QString &path)
{
    const auto entry = entryAt(path);
    if (!entry || !session_)
        return;
    if (entry->isDirectory)
        session_->toggleDirectory(*entry);
    else
        session_->openFile(entry->path, entry->size);
}

// An unknown path counts as a file here, which also decides the rules canSelectDestination applies
// and the wording refusalText picks.
bool CodeWorkspacePanelState::isDirectory(const QString &path) const
{
    const auto entry = entryAt(path);
    return entry && entry->isDirectory;
}

QString CodeWorkspacePanelState::nameOf(const QString &path) const { return CodeRemotePaths::basename(path); }
QString CodeWorkspacePanelState::parentOf(const QString &path) const { return CodeRemotePaths::dirname(path); }

void CodeWorkspacePanelState::queueSearch(const QString &text)
{
    // Stopped before the text is looked at, so that emptying the field also cancels the search
    // still queued.
    searchDebounce_.stop();
    if (!session_)
        return;
    // Blank text clears the results at once instead of waiting for the interval.
    if (text.trimmed().isEmpty()) {
        session_->clearSearch();
        return;
    }
    // With "a" and then "ab" queued inside one interval, only "ab" is searched.
    pendingSearch_ = text;
    searchDebounce_.start();
}

void CodeWorkspacePanelState::submitSearch(const QString &text)
{
    // A pending debounced search still runs: it is not cancelled by submitting.
    if (session_)
        session_->search(text);
}

void CodeWorkspacePanelState::clearSearch()
{
    // Must come before the clearing, or a queued search could fill the results again.
    searchDebounce_.stop();
    if (session_)
        session_->clearSearch();
}

void CodeWorkspacePanelState::openSearchMatch(int index)
{
    // The index comes from rows the view built earlier, and the results may have become shorter
    // since.
    if (!session_ || index < 0 || index >= session_->searchResults().size())
        return;
    const CodeSearchMatch match = session_->searchResults().at(index);
    openMatch(match.path, match.line.value_or(0));
}

// Opens the file and then tells the view which line to go to; 0 means the match had no line.
QCoro::Task<> CodeWorkspacePanelState::openMatch(QString path, int line)
{
    QPointer<CodeWorkspacePanelState> self(this);
    QPointer<CodeWorkspaceSession> session = session_.get();
    auto opening = session->openFile(path);
    co_await opening;
    if (!self || !session || self->session_.get() != session)
        co_return;
    // Opening may have failed, or another document may have become active during the wait. The
    // signal is sent only when the requested path is the active one, so the view doesn't move to a
    // line in the wrong file.
    const auto active = session->activeDocument();
    if (!active || active->path != path)
        co_return;
    Q_EMIT matchOpened(path, line);
}

QString CodeWorkspacePanelState::replaceConfirmMessage(const QString &query, const QString &replacement) const
{
    // The query is trimmed as replaceAll trims it, so the question shows the text that will be
    // searched for. The replacement is shown and used with its spaces.
    return QStringLiteral("当前项目中的“") + query.trimmed() + QStringLiteral("”将替换为“") + replacement +
           QStringLiteral("”。有未保存修改的文件会自动跳过。");
}

void CodeWorkspacePanelState::replaceAll(const QString &query, const QString &replacement)
{
    // A blank query is ignored, while an empty replacement is passed on.
    if (session_ && !query.trimmed().isEmpty())
        runReplaceAll(query.trimmed(), replacement);
}

QCoro::Task<> CodeWorkspacePanelState::runReplaceAll(QString query, QString replacement)
{
    QPointer<CodeWorkspacePanelState> self(this);
    QPointer<CodeWorkspaceSession> session = session_.get();
    auto replacing = session->replaceAll(query, replacement);
    const CodeReplaceSummary summary = co_await replacing;
    if (!self || !session)
        co_return;
    const bool replaced = summary.replacements > 0;
    self->toast(replaceSummaryText(summary), replaced ? OrvexToastTone::Success : OrvexToastTone::Neutral);
    // Searches again after the replacement, so that the list shows the matches of the new
    // contents.
    session->search(query);
}

QString CodeWorkspacePanelState::searchMatchLabel(const CodeSearchMatch &match, const QString &root)
{
    QString label =
        CodeRemotePaths::isWithin(match.path, root) ? match.path.mid(root.size() + (root == u"/" ? 0 : 1)) : match.path;
    if (match.line)
        label += u':' + QString::number(*match.line);
    return label;
}

QString CodeWorkspacePanelState::replaceSummaryText(const CodeReplaceSummary &summary)
{
    return replaceSummaryText(summary, QStringLiteral("，结果较多，请继续缩小搜索范围"));
}

// The clause for a truncated result is appended as given, so it has to bring its own leading
// comma.
QString CodeWorkspacePanelState::replaceSummaryText(const CodeReplaceSummary &summary, const QString &truncatedClause)
{
    // Without a replacement this sentence is the whole text: skipped files and truncation are not
    // mentioned.
    if (summary.replacements <= 0)
        return QStringLiteral("没有可替换的内容。");
    QString text = QStringLiteral("已替换 %1 处，涉及 %2 个文件").arg(summary.replacements).arg(summary.filesChanged);
    // Both reasons for skipping are added up: 5 replacements in 2 files with 1 unsaved and 1
    // unreadable file give "已替换 5 处，涉及 2 个文件，跳过 2 个文件。".
    const int skipped = summary.skippedUnsaved + summary.skippedUnreadable;
    if (skipped >= 1)
        text += QStringLiteral("，跳过 %1 个文件").arg(skipped);
    if (summary.truncated)
        text += truncatedClause;
    return text + QStringLiteral("。");
}

void CodeWorkspacePanelState::copyPath(const QString &path)
{
    QGuiApplication::clipboard()->setText(path);
    toast(QStringLiteral("路径已复制。"), OrvexToastTone::Success);
}

void CodeWorkspacePanelState::createEntry(bool directory, const QString &name)
{
    if (!session_)
        return;
    // Taken from the selection at the moment of the call. The name goes to the session as typed.
    const QString parent = creationParent();
    if (directory)
        session_->createDirectory(parent, name);
    else
        session_->createFile(parent, name);
}

void CodeWorkspacePanelState::renameEntry(const QString &path, const QString &name)
{
    if (const auto entry = entryAt(path); entry && session_)
        session_->renameEntry(*entry, name);
}

void CodeWorkspacePanelState::deleteEntry(const QString &path)
{
    if (const auto entry = entryAt(path); entry && session_)
        session_->deleteEntry(*entry);
}

bool CodeWorkspacePanelState::canSelectDestination(const QString &path, const QString &destination, bool move) const
{
    // Only the path and the folder flag are filled in, the two fields that destinationAllowed
    // reads.
    CodeWorkspaceEntry entry;
    entry.path = path;
    entry.isDirectory = isDirectory(path);
    return destinationAllowed(entry, destination, move);
}

// Decides whether an entry may be moved or copied into a folder. "/a/b.txt" can't be moved to
// "/a", where it already is, but can be copied there. The folder "/a/b" can go neither into itself
// nor into "/a/b/c", whether moved or copied.
bool CodeWorkspacePanelState::destinationAllowed(const CodeWorkspaceEntry &entry, const QString &destination, bool move)
{
    // Only the destination is normalized; the entry's path is compared as it stands and must
    // already be in that form.
    const QString target = CodeRemotePaths::normalize(destination);
    if (move && target == CodeRemotePaths::dirname(entry.path))
        return false;
    if (!entry.isDirectory)
        return true;
    if (target == entry.path)
        return false;
    return !CodeRemotePaths::isWithin(target, entry.path);
}

QString CodeWorkspacePanelState::refusalText(const QString &path) const
{
    // The file text names one reason because destinationAllowed refuses a file in one case only: a
    // move to the folder it is in.
    return isDirectory(path) ? QStringLiteral("不能选择当前文件夹、原位置或它自身内部的文件夹。")
                             : QStringLiteral("该项目已经位于当前文件夹中，请选择其它位置。");
}

void CodeWorkspacePanelState::transferEntry(const QString &path, const QString &destination, bool move)
{
    if (const auto entry = entryAt(path); entry && session_)
        runTransfer(*entry, destination, move);
}

// Takes the entry by value, since the session's list of entries can change while the transfer
// runs.
QCoro::Task<> CodeWorkspacePanelState::runTransfer(CodeWorkspaceEntry entry, QString destination, bool move)
{
    QPointer<CodeWorkspacePanelState> self(this);
    QPointer<CodeWorkspaceSession> session = session_.get();
    auto transfer = move ? session->moveEntry(entry, destination) : session->copyEntry(entry, destination);
    const std::optional<CodeWorkspaceTransferResult> result = co_await transfer;
    // No success toast without a result or with an error set on the session; the view reads that
    // error through errorMessage.
    if (!self || !session || !result || session->errorMessage())
        co_return;
    const QString word = move ? QStringLiteral("移动") : QStringLiteral("复制");
    // When the name was adjusted to avoid a clash, the toast gives the new name, so that the user
    // can find the item.
    self->toast(result->nameAdjusted
                    ? QStringLiteral("目标存在同名项目，已") + word + QStringLiteral("为“") + result->name() + QStringLiteral("”。")
                    : QStringLiteral("已完成") + word + QStringLiteral("。"),
                OrvexToastTone::Success);
}

void CodeWorkspacePanelState::downloadFile(const QString &remotePath, const QUrl &localFile)
{
    // An empty URL starts no download.
    if (session_ && !localFile.isEmpty())
        runDownloadFile(remotePath, localPathOf(localFile));
}

QCoro::Task<> CodeWorkspacePanelState::runDownloadFile(QString remotePath, QString localPath)
{
    QPointer<CodeWorkspacePanelState> self(this);
    QPointer<CodeWorkspaceSession> session = session_.get();
    // A busy or unready session drops the download: it is not carried out.
    if (session->busy() || session->stage() != CodeWorkspaceStage::ready)
        co_return;
    auto downloading = session->downloadFileToLocal(remotePath, localPath);
    co_await downloading;
    // The awaited call returns no result that is looked at here, so success is read from the
    // session having no error message.
    if (self && session && !session->errorMessage())
        self->toast(QStringLiteral("文件已保存到本机。"), OrvexToastTone::Success);
}

void CodeWorkspacePanelState::downloadDirectory(const QString &remotePath, const QUrl &localFolder)
{
    if (!session_ || localFolder.isEmpty())
        return;
    // The local target is settled here from the chosen folder and the remote folder's name, before
    // the coroutine starts.
    runDownloadDirectory(remotePath, codeAvailableLocalDownloadPath(localPathOf(localFolder), nameOf(remotePath)));
}

// Follows the rules of runDownloadFile: a busy or unready session ends it without a message, and
// the toast depends on the session having no error afterwards.
QCoro::Task<> CodeWorkspacePanelState::runDownloadDirectory(QString remotePath, QString target)
{
    QPointer<CodeWorkspacePanelState> self(this);
    QPointer<CodeWorkspaceSession> session = session_.get();
    if (session->busy() || session->stage() != CodeWorkspaceStage::ready)
        co_return;
    auto downloading = session->downloadDirectoryToLocal(remotePath, target);
    co_await downloading;
    if (self && session && !session->errorMessage())
        self->toast(QStringLiteral("文件夹已保存到本机。"), OrvexToastTone::Success);
}

void CodeWorkspacePanelState::openRoot(const QString &path)
{
    if (session_)
        session_->openRoot(path);
}

void CodeWorkspacePanelState::uploadFiles(const QList<QUrl> &files)
{
    if (!session_)
        return;
    QList<CodeLocalImportFile> picked;
    QStringList names;
    for (const QUrl &url : files) {
        const QString path = localPathOf(url);
        // An empty URL has no path and is skipped; if no file is left, no import starts.
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        picked.append(CodeLocalImportFile{path, info.fileName(), info.size()});
        names.append(info.fileName());
    }
    if (picked.isEmpty())
        return;
    // The step owns a copy of the list and lives in runImport's frame, so it stays valid after
    // this function returns.
    ImportStep step = [picked](CodeWorkspaceImporter &importer, CodeUploadConflictPolicy policy,
                               const QString &destination) {
        return importer.importLocalFiles(policy, picked, destination);
    };
    // The destination is fixed now: selecting another folder while the conflict question is open
    // doesn't redirect the upload.
    runImport(step, names, creationParent());
}

void CodeWorkspacePanelState::importDropped(const QList<QUrl> &urls)
{
    // A drop during other session work or another import is ignored without a message.
    if (!session_ || session_->busy() || importing_ || urls.isEmpty())
        return;
    QList<CodeDroppedItem> items;
    QStringList names;
    for (const QUrl &url : urls) {
        CodeDroppedItem item;
        item.localPath = localPathOf(url);
        item.name = QFileInfo(item.localPath).fileName();
        item.reportedAsFolder = QFileInfo(item.localPath).isDir();
        // The name for the conflict check comes from the importer's own function, not from the
        // field set above.
        names.append(CodeWorkspaceImporter::droppedItemName(item));
        items.append(item);
    }
    ImportStep step = [items](CodeWorkspaceImporter &importer, CodeUploadConflictPolicy policy,
                              const QString &destination) {
        return importer.importDroppedItems(policy, items, destination);
    };
    runImport(step, names, creationParent());
}

// Runs one import from the conflict check to the closing toast. The arguments are taken by value
// because the caller has returned by the time the coroutine resumes.
QCoro::Task<> CodeWorkspacePanelState::runImport(ImportStep step, QStringList names, QString destination)
{
    if (importing_ || !session_)
        co_return;
    QPointer<CodeWorkspacePanelState> self(this);
    QPointer<CodeWorkspaceSession> session = session_.get();
    // Set before the first wait, which makes the test above refuse a second import started
    // meanwhile.
    importing_ = true;
    importStatus_ = QStringLiteral("正在检查目标目录");
    Q_EMIT importChanged();
    try {
        // A failure to list the destination is thrown at the await below, inside the try block,
        // and ends in the same toasts as a failed upload.
        auto choosing = self->chooseConflictPolicy(destination, names);
        const std::optional<CodeUploadConflictPolicy> policy = co_await choosing;
        // No policy: the question was cancelled, which ends the import without a word.
        if (self && session && policy) {
            // The callback tests the panel itself, because the importer can still report progress
            // after the panel has gone.
            CodeWorkspaceImporter importer(*session, [self](const QString &status) {
                if (self)
                    self->setImportStatus(status);
            });
            auto running = step(importer, *policy, destination);
            const CodeWorkspaceImportSummary summary = co_await running;
            if (self)
                self->toast(importSummaryText(summary), importSummaryTone(summary), kImportToastMs);
        }
    } catch (const CodeWorkspaceException &error) {
        // These two exception types bring a message to show; anything else gets the fixed text of
        // the last handler.
        if (self)
            self->toast(QStringLiteral("无法上传：") + error.message(), OrvexToastTone::Error);
    } catch (const FileSystemException &error) {
        if (self)
            self->toast(QStringLiteral("无法上传：") + error.message(), OrvexToastTone::Error);
    } catch (...) {
        if (self)
            self->toast(QStringLiteral("无法上传：读取或传输未完成"), OrvexToastTone::Error);
    }
    if (!self)
        co_return;
    // Reached after success, cancellation and failure alike. If importing_ stayed set, each later
    // import would be refused.
    self->importing_ = false;
    self->importStatus_.reset();
    Q_EMIT self->importChanged();
}

// Gives reject when nothing clashes, otherwise the policy the user picked, or nullopt for a
// cancelled question or a panel that has gone. It uses session_ without a test: runImport has
// tested it and calls this before its first wait.
QCoro::Task<std::optional<CodeUploadConflictPolicy>>
CodeWorkspacePanelState::chooseConflictPolicy(QString destination, QStringList names)
{
    QPointer<CodeWorkspacePanelState> self(this);
    auto inspecting = session_->inspectDirectory(destination);
    const QList<CodeWorkspaceEntry> existing = co_await inspecting;
    if (!self)
        co_return std::nullopt;
    QSet<QString> taken;
    for (const CodeWorkspaceEntry &entry : existing)
        taken.insert(entry.name);
    // A name conflicts with the folder's entries and with itself when it comes twice.
    QStringList conflicts;
    // With "a" in the folder and "a", "b", "b" incoming, the conflicts are "a" and "b", and the
    // question counts 2.
    for (const QString &name : names)
        if ((taken.contains(name) || names.count(name) >= 2) && !conflicts.contains(name))
            conflicts.append(name);
    if (conflicts.isEmpty())
        co_return CodeUploadConflictPolicy::reject;
    const QString message =
        conflicts.size() == 1
            ? QStringLiteral("“") + conflicts.first() + QStringLiteral("”已存在。替换会更新同名文件，并合并同名文件夹。")
            : QStringLiteral("有 %1 个同名项目。替换会更新同名文件，并合并同名文件夹。").arg(conflicts.size());
    // Reset before the question, so that an earlier import's choice can't be taken for this one's;
    // -1 falls to the default case below.
    conflictAnswer_ = -1;
    // The wait begins after this signal's handlers have returned, so the answer has to come later
    // than they do.
    Q_EMIT importConflict(message);
    co_await nextSignal(this, &CodeWorkspacePanelState::conflictAnswered);
    if (!self)
        co_return std::nullopt;
    switch (conflictAnswer_) {
    case 1: co_return CodeUploadConflictPolicy::keepBoth;
    case 2: co_return CodeUploadConflictPolicy::replace;
    default: co_return std::nullopt;
    }
}

void CodeWorkspacePanelState::answerConflict(int choice)
{
    // Stored before the signal, since the waiting coroutine reads it when it wakes. 1 keeps both,
    // 2 replaces, and any other value cancels the import.
    conflictAnswer_ = choice;
    Q_EMIT conflictAnswered();
}

void CodeWorkspacePanelState::setImportStatus(const QString &status)
{
    importStatus_ = status;
    Q_EMIT importChanged();
}

// Gives the same text as CodeImportMessages::summaryText for the same summary, so a change of
// wording in one makes the two differ.
QString CodeWorkspacePanelState::importSummaryText(const CodeWorkspaceImportSummary &summary)
{
    QStringList parts;
    const auto add = [&parts](int count, const QString &pattern) {
        // Zero counts leave no part: 2 files and 1 failure give "已上传 2 个文件，失败 1 项。".
        if (count > 0)
            parts.append(pattern.arg(count));
    };
    add(summary.files, QStringLiteral("已上传 %1 个文件"));
    add(summary.directories, QStringLiteral("处理 %1 个文件夹"));
    add(summary.replaced, QStringLiteral("替换 %1 项"));
    add(summary.merged, QStringLiteral("合并 %1 个文件夹"));
    add(summary.nameAdjusted, QStringLiteral("自动重命名 %1 项"));
    add(summary.skipped, QStringLiteral("跳过 %1 项"));
    add(summary.failed, QStringLiteral("失败 %1 项"));
    QString text = parts.isEmpty() ? QStringLiteral("没有可上传的内容") : parts.join(QStringLiteral("，")) + u'。';
    // Only the first two details are added, which keeps the toast short however many there are.
    if (!summary.details.isEmpty())
        text += u'\n' + summary.details.mid(0, 2).join(QStringLiteral("；"));
    return text;
}

int CodeWorkspacePanelState::importSummaryTone(const CodeWorkspaceImportSummary &summary)
{
    // A failure outweighs the uploads that worked; an import that only skipped items ends up
    // neutral.
    if (summary.failed >= 1)
        return OrvexToastTone::Warning;
    if (summary.files + summary.directories >= 1)
        return OrvexToastTone::Success;
    return OrvexToastTone::Neutral;
}

void CodeWorkspacePanelState::toast(const QString &message, int tone, int durationMs) const
{
    // A negative duration selects the default one; 0 is passed on as 0.
    showOrvexToast(message, tone, durationMs < 0 ? OrvexToasts::kDefaultDurationMs : durationMs);
}
