/*
 * Holds the working state for one device: the connection, a cached directory tree, the open
 * documents and their auto-save timers. start() has to reach the ready stage before remote actions
 * are accepted. Actions passed to guard() then run one at a time, with their failure turned into
 * errorMessage_ and listeners told through changed(). Since the session may be deleted while a
 * coroutine waits, they watch a QPointer to it, and inner steps throw SessionGone so that the
 * outer one returns without touching members. dispose() hands waiting edits and the connection to
 * coroutines that don't need the session.
 */
#include "code/code_workspace_session.h"

#include "code/code_atomic_upload.h"
#include "code/code_remote_paths.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session_gone.h"
#include "workbench/session/workbench_connection_rule.h"

#include <QStringDecoder>
#include <QTimer>

#include <algorithm>

using CodeWorkspaceSessionDetail::SessionGone;

namespace {

// Applies only to a connection the session opens itself, not to a shared one.
constexpr std::chrono::milliseconds kOwnConnectTimeout{12000};

const QString kRootGoneNotice = QStringLiteral("上次打开的目录已不存在，已返回设备主目录。");

// Closes what a start no longer needs, without holding up the caller.
QCoro::Task<> closeInBackground(std::shared_ptr<SftpConnection> sftp, std::shared_ptr<SshConnection> owned)
{
    // The SFTP channel closes before the SSH connection that carries it. A null owned means the
    // connection is shared and must stay open.
    if (sftp)
        sftp->close();
    if (owned) {
        auto closing = owned->close();
        co_await closing;
    }
}

// Writes the edits still waiting for their auto-save, then closes: leaving a device
// must not silently drop what the user typed.
QCoro::Task<> flushThenClose(std::shared_ptr<SftpConnection> sftp, std::shared_ptr<SshConnection> owned,
                             QList<std::pair<QString, QByteArray>> pending)
{
    // The arguments are held by value in this frame and no session member is used, so the writes
    // go on after the session is destroyed. A failed file doesn't stop the next one.
    for (auto &[path, bytes] : pending) {
        try {
            auto writing = CodeAtomicUpload::writeFile(sftp, path, bytes);
            co_await writing;
        } catch (...) {
            // Best effort: the device may already be gone.
        }
    }
    auto closing = closeInBackground(sftp, owned);
    co_await closing;
}

} // namespace

CodeWorkspaceSession::CodeWorkspaceSession(WorkbenchDeviceLogin login, QString preferenceKey, Options options,
                                           QObject *parent)
    : QObject(parent),
      login_(std::move(login)),
      preferenceKey_(std::move(preferenceKey)),
      store_(options.storePath)
{
    openConnection_ = options.openConnection ? std::move(options.openConnection) : defaultOpener();
}

CodeWorkspaceSession::~CodeWorkspaceSession() { dispose(); }

// Tries an SFTP channel on the shared connection first and opens an own connection only if there
// is none or it yields no channel. The lambda captures a copy of the login and not the session, so
// it can finish after the session has gone.
CodeWorkspaceSession::ConnectionOpener CodeWorkspaceSession::defaultOpener() const
{
    const WorkbenchDeviceLogin login = login_;
    return [login]() -> QCoro::Task<Connection> {
        if (auto shared = WorkbenchConnectionRule::sharedClientConnection(login)) {
            std::shared_ptr<SftpConnection> sftp;
            try {
                auto opening = shared->openSftp();
                sftp = co_await opening;
            } catch (...) {
                // The shared connection refused a channel: this attempt opens its own.
            }
            if (sftp)
                co_return Connection{shared, sftp, false};
        }
        auto connecting = WorkbenchConnectionRule::openOwnConnection(
            login, kOwnConnectTimeout,
            std::make_exception_ptr(CodeWorkspaceException(QStringLiteral("当前 SSH 组件不支持远端文件。"))));
        std::shared_ptr<ClientSshConnection> own = co_await connecting;
        std::shared_ptr<SftpConnection> sftp;
        std::exception_ptr failure;
        try {
            auto opening = own->openSftp();
            sftp = co_await opening;
        } catch (...) {
            // co_await isn't allowed inside a catch handler, so the exception is stored here and
            // the connection closed below before it is rethrown.
            failure = std::current_exception();
        }
        if (failure) {
            auto closing = closeInBackground(nullptr, own);
            co_await closing;
            std::rethrow_exception(failure);
        }
        // The true marks the connection as owned, which later lets takeConnection() hand it over
        // for closing.
        co_return Connection{own, sftp, true};
    };
}

bool CodeWorkspaceSession::readyForAction() const
{
    return !disposed_ && stage_ == CodeWorkspaceStage::ready && sftp_ && connection_;
}

void CodeWorkspaceSession::notify()
{
    if (!disposed_)
        Q_EMIT changed();
}

// Returns true only if the action ran and succeeded. A refusal gives false as well but leaves
// errorMessage_ untouched. action is held by value because its lambda coroutine reads its captures
// from the closure after each suspension.
QCoro::Task<bool> CodeWorkspaceSession::guard(Action action)
{
    if (!readyForAction() || busy_)
        co_return false;
    QPointer<CodeWorkspaceSession> self(this);
    beginBusy();
    std::exception_ptr failure;
    try {
        auto running = action();
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    // A deleted session has no busy_ or errorMessage_ left to update, so this test must precede
    // both.
    if (!self)
        co_return false;
    if (failure)
        errorMessage_ = codeFailureText(failure);
    endBusy();
    co_return !failure;
}

void CodeWorkspaceSession::beginBusy()
{
    // The old error is cleared together with raising busy_, so listeners never see it beside a
    // newly started action.
    busy_ = true;
    errorMessage_.reset();
    notify();
}

// busy_ drops before notify(), so a listener can start the next action at once. Arming the
// auto-saves afterwards gives a document whose save failed, or that was edited during its upload,
// another try.
void CodeWorkspaceSession::endBusy()
{
    busy_ = false;
    notify();
    if (autoSave_)
        scheduleDirtyAutoSaves();
}

// Leaves the session without a connection and passes on what has to be closed. For a shared
// connection ssh is cleared, so the receiver closes just the SFTP channel.
CodeWorkspaceSession::Connection CodeWorkspaceSession::takeConnection()
{
    Connection taken{std::move(connection_), std::move(sftp_), ownsConnection_};
    connection_.reset();
    sftp_.reset();
    ownsConnection_ = false;
    if (!taken.owned)
        taken.ssh.reset();
    return taken;
}

// Loads the preferences, opens a connection, resolves the home directory and lists the saved root
// or, failing that, home. The stage goes from connecting to ready or failed, and a call during a
// start or once ready has no effect.
QCoro::Task<> CodeWorkspaceSession::start()
{
    if (disposed_ || stage_ == CodeWorkspaceStage::ready || starting_)
        co_return;
    QPointer<CodeWorkspaceSession> self(this);
    starting_ = true;
    stage_ = CodeWorkspaceStage::connecting;
    errorMessage_.reset();
    notice_.reset();
    notify();
    std::exception_ptr failure;
    try {
        auto loading = store_.load(preferenceKey_);
        const CodeWorkspacePreferences loaded = co_await loading;
        if (!self)
            co_return;
        preferences_ = loaded;
        autoSave_ = loaded.autoSave;
        // The opener is copied into this frame because its lambda coroutine reads the captured
        // login from the closure while it runs.
        const ConnectionOpener opener = openConnection_;
        auto opening = opener();
        Connection opened = co_await opening;
        // The session may have been disposed, though not deleted, while the connection opened.
        // Storing the connection now would leave it open, as dispose() has already done its work.
        if (!self || disposed_) {
            // Not awaited: a QCoro task starts at once and runs on when the returned object is
            // dropped, with its own shared pointers.
            closeInBackground(opened.sftp, opened.owned ? opened.ssh : nullptr);
            if (self)
                starting_ = false;
            co_return;
        }
        connection_ = opened.ssh;
        sftp_ = opened.sftp;
        ownsConnection_ = opened.owned;
        const auto sftp = sftp_;
        // An SFTP server resolves "." to the directory a login starts in, normally its home.
        auto homing = sftp->canonicalize(QStringLiteral("."));
        const QString home = co_await homing;
        if (!self)
            co_return;
        const QString saved = preferences_.rootPath.trimmed();
        bool atHome = saved.isEmpty();
        if (!atHome) {
            try {
                auto resolving = sftp->canonicalize(saved);
                const QString canonical = co_await resolving;
                if (!self)
                    co_return;
                rootPath_ = canonical;
                auto listing = loadDirectory(canonical);
                // Listing is the test that the saved root is still usable; any failure other than
                // SessionGone switches to home.
                co_await listing;
            } catch (const SessionGone &) {
                // Must come before the catch-all, which would otherwise take a deleted session for
                // a missing folder and go on to use its members.
                throw;
            } catch (...) {
                atHome = true;
            }
            if (!self)
                co_return;
            if (atHome)
                notice_ = kRootGoneNotice;
        }
        if (atHome) {
            rootPath_ = home;
            auto listing = loadDirectory(home);
            co_await listing;
        }
        if (!self)
            co_return;
        // Reached only after a listing succeeded, so a failed start leaves the saved root as it
        // was. If home stood in, home becomes the saved root.
        recordRoot(rootPath_);
        stage_ = CodeWorkspaceStage::ready;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A failure can come before or after the connection was stored; releasing works for both,
        // as null pointers are passed over.
        releaseOwnedConnection();
        stage_ = CodeWorkspaceStage::failed;
        errorMessage_ = codeFailureText(failure);
    }
    starting_ = false;
    notify();
}

void CodeWorkspaceSession::releaseOwnedConnection()
{
    const Connection taken = takeConnection();
    closeInBackground(taken.sftp, taken.ssh);
}

// The stage has to be reset first because start() returns at once while it is ready. Open
// documents and their edits are kept.
QCoro::Task<> CodeWorkspaceSession::retry()
{
    if (disposed_ || starting_)
        co_return;
    releaseOwnedConnection();
    stage_ = CodeWorkspaceStage::idle;
    auto starting = start();
    co_await starting;
}

// The order matters: waiting edits are collected while their timers still exist, then the timers
// go, and the connection is taken last. Later calls, including the destructor's, do nothing.
void CodeWorkspaceSession::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    QList<std::pair<QString, QByteArray>> pending;
    for (const CodeWorkspaceDocument &document : std::as_const(documents_)) {
        // A timer marks an edit that auto-save was about to write. Documents with an external
        // change are left out, since writing them would settle the conflict without the user's
        // choice.
        if (autoSaveTimers_.contains(document.path) && document.dirty() && !document.externalChange)
            pending.append({document.path, document.content.toUtf8()});
    }
    cancelAllAutoSaves();
    const Connection taken = takeConnection();
    if (taken.sftp && !pending.isEmpty())
        flushThenClose(taken.sftp, taken.ssh, pending);
    else
        closeInBackground(taken.sftp, taken.ssh);
}

// Moves root to the front and drops its older entry: opening b with [a, b, c] stored gives [b, a,
// c]. Beyond eight entries the oldest fall off.
void CodeWorkspaceSession::recordRoot(const QString &root)
{
    QStringList recent{root};
    for (const QString &entry : std::as_const(preferences_.recentRoots)) {
        if (entry != root)
            recent.append(entry);
    }
    while (recent.size() > CodeWorkspacePreferences::kMaxRecentRoots)
        recent.removeLast();
    preferences_ = preferences_.copyWith(root, std::nullopt, recent);
    savePreferences();
}

void CodeWorkspaceSession::savePreferences()
{
    // Not awaited: the store chains its writes and swallows their failures.
    store_.save(preferenceKey_, preferences_);
}

// Switches the project root. Open documents are kept, while the tree and the search results belong
// to the old root and are dropped.
QCoro::Task<> CodeWorkspaceSession::openRoot(QString path)
{
    const QString trimmed = path.trimmed();
    if (!readyForAction() || trimmed.isEmpty())
        co_return;
    QPointer<CodeWorkspaceSession> self(this);
    Action action = [this, self, trimmed]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        // The resolved path becomes both the cache key and the prefix of the child paths, so the
        // tree walk depends on using this same form.
        auto resolving = sftp->canonicalize(trimmed);
        const QString canonical = co_await resolving;
        if (!self)
            throw SessionGone();
        rootPath_ = canonical;
        // A path that can't be resolved throws before this point, so the current tree stays.
        directoryCache_.clear();
        expanded_.clear();
        searchResults_.clear();
        searchError_.reset();
        auto listing = loadDirectory(canonical);
        co_await listing;
        if (!self)
            throw SessionGone();
        notice_.reset();
        recordRoot(canonical);
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Touches no member after its await, so it needs no check for a deleted session. Depth is left at
// 0; visibleEntries() fills it in.
QCoro::Task<QList<CodeWorkspaceEntry>> CodeWorkspaceSession::listEntries(QString dir)
{
    const auto sftp = sftp_;
    if (!sftp)
        throw SftpConnectionException(QStringLiteral("SFTP 通道已关闭。"));
    auto listing = sftp->listDirectory(dir);
    const QList<SftpEntry> listed = co_await listing;
    QList<CodeWorkspaceEntry> entries;
    entries.reserve(listed.size());
    for (const SftpEntry &item : listed)
        entries.append(CodeWorkspaceEntry{CodeRemotePaths::join(dir, item.name), item.name, item.isDirectory,
                                          item.size, 0, item.modified});
    co_return entries;
}

// The cache entry is replaced only after a successful listing; a failure reaches the caller and
// leaves any older entry in place.
QCoro::Task<> CodeWorkspaceSession::loadDirectory(QString dir)
{
    QPointer<CodeWorkspaceSession> self(this);
    auto listing = listEntries(dir);
    QList<CodeWorkspaceEntry> entries = co_await listing;
    if (!self)
        throw SessionGone();
    directoryCache_.insert(dir, std::move(entries));
}

QList<CodeWorkspaceEntry> CodeWorkspaceSession::visibleEntries() const
{
    QList<CodeWorkspaceEntry> visible;
    if (rootPath_.isEmpty())
        return visible;
    std::function<void(const QString &, int)> walk = [&](const QString &dir, int depth) {
        const auto cached = directoryCache_.constFind(dir);
        // An expanded folder that isn't cached simply shows no children.
        if (cached == directoryCache_.cend())
            return;
        for (const CodeWorkspaceEntry &child : *cached) {
            CodeWorkspaceEntry copy = child;
            copy.depth = depth;
            visible.append(copy);
            if (child.isDirectory && expanded_.contains(child.path))
                walk(child.path, depth + 1);
        }
    };
    walk(rootPath_, 0);
    return visible;
}

std::optional<CodeWorkspaceEntry> CodeWorkspaceSession::visibleEntry(const QString &path) const
{
    for (const CodeWorkspaceEntry &entry : visibleEntries())
        if (entry.path == path)
            return entry;
    return std::nullopt;
}

// Collapsing is purely local and works even while the session is busy; expanding goes through
// guard(). The listing stays cached after a collapse, so expanding again shows it without a new
// read until refresh() or openRoot() clears the cache.
QCoro::Task<> CodeWorkspaceSession::toggleDirectory(CodeWorkspaceEntry entry)
{
    if (!entry.isDirectory || !readyForAction())
        co_return;
    if (expanded_.contains(entry.path)) {
        expanded_.remove(entry.path);
        notify();
        co_return;
    }
    QPointer<CodeWorkspaceSession> self(this);
    const QString path = entry.path;
    Action action = [this, self, path]() -> QCoro::Task<> {
        if (!directoryCache_.contains(path)) {
            auto listing = loadDirectory(path);
            co_await listing;
        }
        if (!self)
            throw SessionGone();
        // Set only after the listing is in the cache, so a folder that can't be read stays
        // collapsed.
        expanded_.insert(path);
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Lists a folder without changing the tree, the busy flag or errorMessage_. Failures go to the
// caller as a CodeWorkspaceException with readable text, so callers must catch.
QCoro::Task<QList<CodeWorkspaceEntry>> CodeWorkspaceSession::inspectDirectory(QString path)
{
    if (!readyForAction())
        throw CodeWorkspaceException(QStringLiteral("设备工作区尚未连接。"));
    if (busy_)
        throw CodeWorkspaceException(QStringLiteral("工作区正在处理其它操作，请稍后重试。"));
    std::exception_ptr failure;
    QList<CodeWorkspaceEntry> entries;
    try {
        auto listing = listEntries(path);
        entries = co_await listing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw CodeWorkspaceException(codeFailureText(failure));
    co_return entries;
}

// Unlike inspectDirectory() this also works while the session is busy. It returns the resolved
// path along with the subfolders, whose paths are built on it.
QCoro::Task<CodeDirectoryListing> CodeWorkspaceSession::browseDirectory(QString path)
{
    if (!readyForAction())
        throw CodeWorkspaceException(QStringLiteral("设备工作区尚未连接。"));
    const auto sftp = sftp_;
    std::exception_ptr failure;
    CodeDirectoryListing result;
    try {
        auto resolving = sftp->canonicalize(path);
        result.path = co_await resolving;
        auto listing = sftp->listDirectory(result.path);
        const QList<SftpEntry> listed = co_await listing;
        for (const SftpEntry &item : listed) {
            if (item.isDirectory)
                result.directories.append(CodeWorkspaceEntry{CodeRemotePaths::join(result.path, item.name),
                                                             item.name, true, item.size, 0, item.modified});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw CodeWorkspaceException(codeFailureText(failure));
    co_return result;
}

// Reads the root and each expanded folder again, then compares the open documents with the device.
QCoro::Task<> CodeWorkspaceSession::refresh()
{
    if (!readyForAction())
        co_return;
    QPointer<CodeWorkspaceSession> self(this);
    Action action = [this, self]() -> QCoro::Task<> {
        QStringList paths(expanded_.begin(), expanded_.end());
        // Shorter paths first means a parent is listed before its children, such as "/p/src"
        // before "/p/src/ui". Equal lengths fall back to text order, as the set itself has none.
        std::stable_sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        // Collapsed folders lose their cached listing too, so they are read afresh when next
        // expanded.
        directoryCache_.clear();
        auto listingRoot = loadDirectory(rootPath_);
        co_await listingRoot;
        for (const QString &path : paths) {
            bool listed = true;
            try {
                auto listing = loadDirectory(path);
                co_await listing;
            } catch (const SessionGone &) {
                throw;
            } catch (...) {
                listed = false;
            }
            if (!self)
                throw SessionGone();
            // A folder that has vanished or can't be read is collapsed instead of failing the
            // whole refresh.
            if (!listed)
                expanded_.remove(path);
        }
        auto synchronizing = synchronizeOpenDocuments();
        co_await synchronizing;
    };
    auto guarded = guard(action);
    co_await guarded;
}

// An index holds only until the next await or removal, so coroutines look the path up again after
// waiting.
int CodeWorkspaceSession::documentIndex(const QString &path) const
{
    for (int i = 0; i < documents_.size(); ++i) {
        if (documents_[i].path == path)
            return i;
    }
    return -1;
}

void CodeWorkspaceSession::replaceDocument(int index, CodeWorkspaceDocument document)
{
    documents_[index] = std::move(document);
}

std::optional<CodeWorkspaceDocument> CodeWorkspaceSession::document(const QString &path) const
{
    const int index = documentIndex(path);
    if (index < 0)
        return std::nullopt;
    return documents_[index];
}

std::optional<CodeWorkspaceDocument> CodeWorkspaceSession::activeDocument() const
{
    return activePath_ ? document(*activePath_) : std::nullopt;
}

void CodeWorkspaceSession::selectDocument(const QString &path)
{
    if (documentIndex(path) < 0)
        return;
    activePath_ = path;
    notify();
}

// Looks for a NUL in the first 8192 bytes only, so one further on goes unnoticed. Plain Latin text
// in UTF-16 contains NULs and therefore counts as binary.
bool CodeWorkspaceSession::looksBinary(const QByteArray &bytes)
{
    return bytes.left(8192).contains('\0');
}

QString CodeWorkspaceSession::decodeText(const QByteArray &bytes)
{
    // A leading byte-order mark stays in the text, so a save writes the file back as read.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // Refusing invalid UTF-8 matters because the decoder puts replacement characters in its place,
    // and a save would write those over the original bytes.
    if (decoder.hasError())
        throw CodeTextFormatException();
    return text;
}

// A path that is already open is just brought to the front, even while busy. Otherwise the kind
// derived from the path decides between a message without any read and a guarded download.
QCoro::Task<> CodeWorkspaceSession::openFile(QString path, std::optional<qint64> knownSize)
{
    if (!readyForAction())
        co_return;
    if (documentIndex(path) >= 0) {
        activePath_ = path;
        notify();
        co_return;
    }
    if (busy_)
        co_return;
    const CodeWorkspaceDocumentKind kind = codeDocumentKindForPath(path);
    const qint64 previewLimit = kind == CodeWorkspaceDocumentKind::office ? CodeWorkspaceLimits::maxOfficeBytes
                                                                           : CodeWorkspaceLimits::maxPreviewBytes;
    // Only previews are judged by the known size. Text gets its own limit at the download, and an
    // unknown size leaves the decision to that step.
    const bool tooLarge = kind != CodeWorkspaceDocumentKind::text && kind != CodeWorkspaceDocumentKind::unsupported &&
                          knownSize && *knownSize > previewLimit;
    if (kind == CodeWorkspaceDocumentKind::unsupported || tooLarge) {
        errorMessage_.reset();
        // The document is added with just a message, so the panel can show a reason without a
        // download or a busy phase.
        CodeWorkspaceDocument document;
        document.path = path;
        document.kind = kind;
        document.size = knownSize.value_or(0);
        document.message = tooLarge ? QStringLiteral("文件超过 ") + QString::number(previewLimit / (1024 * 1024)) +
                                          QStringLiteral(" MB 的应用内预览上限。")
                                    : QStringLiteral("该格式需要使用系统应用打开。");
        documents_.append(document);
        activePath_ = path;
        notify();
        co_return;
    }
    QPointer<CodeWorkspaceSession> self(this);
    Action action = [this, self, path, kind, previewLimit]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        const qint64 limit = kind == CodeWorkspaceDocumentKind::text ? CodeWorkspaceLimits::maxTextBytes : previewLimit;
        auto reading = sftp->downloadBytes(path, limit);
        const QByteArray bytes = co_await reading;
        if (!self)
            throw SessionGone();
        CodeWorkspaceDocument document;
        document.path = path;
        document.kind = kind;
        // The kind came from the path alone; a NUL in the content overrules it.
        if (kind == CodeWorkspaceDocumentKind::text && looksBinary(bytes))
            document.kind = CodeWorkspaceDocumentKind::unsupported;
        // The throw ends in guard(), which stores the text as errorMessage_; no document is added
        // and the active one stays.
        if (document.kind == CodeWorkspaceDocumentKind::pdf && !bytes.startsWith("%PDF-"))
            throw CodeWorkspaceException(QStringLiteral("文件扩展名是 PDF，但内容不是有效的 PDF 文件。"));
        // Both copies start equal, so the file opens without unsaved edits.
        if (document.kind == CodeWorkspaceDocumentKind::text)
            document.content = document.savedContent = decodeText(bytes);
        if (document.kind == CodeWorkspaceDocumentKind::unsupported)
            document.message = QStringLiteral("检测到二进制内容，无法作为文本安全编辑。");
        else
            document.bytes = bytes;
        document.size = bytes.size();
        // Another open of the same path may have finished while this one read.
        if (documentIndex(path) < 0)
            documents_.append(document);
        activePath_ = path;
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Accepts edits while the session is busy too. Unchanged content is ignored, so it neither signals
// a change nor restarts the auto-save delay.
void CodeWorkspaceSession::updateDocument(const QString &path, const QString &content)
{
    const int index = documentIndex(path);
    if (index < 0 || documents_[index].content == content)
        return;
    CodeWorkspaceDocument document = documents_[index];
    document.content = content;
    replaceDocument(index, document);
    notify();
    if (autoSave_)
        scheduleAutoSave(path);
}

void CodeWorkspaceSession::scheduleAutoSave(const QString &path)
{
    if (disposed_)
        return;
    // Each edit replaces the timer, so the save comes only after a full delay without further
    // edits.
    cancelAutoSave(path);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kAutoSaveDelayMs);
    connect(timer, &QTimer::timeout, this, [this, timer, path] {
        // Only this timer's own entry is removed; a newer timer stored for the same path must
        // stay.
        if (autoSaveTimers_.value(path) == timer)
            autoSaveTimers_.remove(path);
        timer->deleteLater();
        // The entry is gone by now, so if the session is busy, saveDocument() can arm a fresh
        // timer.
        saveDocument(path);
    });
    autoSaveTimers_.insert(path, timer);
    timer->start();
}

void CodeWorkspaceSession::cancelAutoSave(const QString &path)
{
    if (QTimer *timer = autoSaveTimers_.take(path)) {
        timer->stop();
        timer->deleteLater();
    }
}

void CodeWorkspaceSession::cancelAllAutoSaves()
{
    for (QTimer *timer : std::as_const(autoSaveTimers_)) {
        timer->stop();
        timer->deleteLater();
    }
    autoSaveTimers_.clear();
}

// Documents that already have a timer are passed over, so their countdown isn't started again.
void CodeWorkspaceSession::scheduleDirtyAutoSaves()
{
    if (!autoSave_ || disposed_)
        return;
    for (const CodeWorkspaceDocument &document : std::as_const(documents_)) {
        if (document.dirty() && !autoSaveTimers_.contains(document.path))
            scheduleAutoSave(document.path);
    }
}

// Switching off drops the timers but keeps the edits unsaved; switching on arms a timer for each
// unsaved document without one.
void CodeWorkspaceSession::setAutoSave(bool value)
{
    if (value == autoSave_)
        return;
    autoSave_ = value;
    preferences_ = preferences_.copyWith(std::nullopt, value);
    savePreferences();
    notify();
    if (value)
        scheduleDirtyAutoSaves();
    else
        cancelAllAutoSaves();
}

void CodeWorkspaceSession::setLayoutMode(CodeWorkspaceLayoutMode mode)
{
    if (mode == preferences_.layoutMode)
        return;
    preferences_ = preferences_.copyWith(std::nullopt, std::nullopt, std::nullopt, mode);
    savePreferences();
    notify();
}

void CodeWorkspaceSession::clearNotice()
{
    if (!notice_)
        return;
    notice_.reset();
    notify();
}

// Without a path it saves the active document. Several conditions end it without a write: nothing
// unsaved, an unresolved external change, or a busy session.
QCoro::Task<> CodeWorkspaceSession::saveDocument(std::optional<QString> path)
{
    if (!readyForAction())
        co_return;
    const std::optional<QString> target = path ? path : activePath_;
    if (!target)
        co_return;
    // The waiting timer is dropped first, as this call takes over its work.
    cancelAutoSave(*target);
    const int index = documentIndex(*target);
    if (index < 0 || !documents_[index].dirty())
        co_return;
    // Writing now would overwrite the newer version on the device. The user first decides through
    // reloadDocumentFromRemote() or keepLocalDocumentChanges().
    if (documents_[index].externalChange) {
        notice_ = QStringLiteral("设备上的文件已更新，请先选择保留修改或重新加载。");
        notify();
        co_return;
    }
    // With auto-save on, a busy session postpones the write by another delay.
    if (busy_) {
        if (autoSave_)
            scheduleAutoSave(*target);
        co_return;
    }
    QPointer<CodeWorkspaceSession> self(this);
    // The text is fixed here because the user may go on typing during the upload.
    const QString written = documents_[index].content;
    const QString documentPath = *target;
    Action action = [this, self, written, documentPath]() -> QCoro::Task<> {
        const auto sftp = sftp_;
        auto writing = CodeAtomicUpload::writeFile(sftp, documentPath, written.toUtf8());
        co_await writing;
        if (!self)
            throw SessionGone();
        const int at = documentIndex(documentPath);
        // Marked as saved only if the text is still what was written. If "ab" is uploaded and the
        // editor already holds "abc", the document stays unsaved and endBusy() can schedule the
        // next save.
        if (at >= 0 && documents_[at].content == written) {
            CodeWorkspaceDocument document = documents_[at];
            document.savedContent = written;
            document.externalChange = false;
            replaceDocument(at, document);
        }
    };
    auto guarded = guard(action);
    co_await guarded;
}

// Returns false only when unsaved edits stand in the way and force isn't set; a path that isn't
// open counts as closed.
bool CodeWorkspaceSession::closeDocument(const QString &path, bool force)
{
    const int index = documentIndex(path);
    if (index < 0)
        return true;
    if (documents_[index].dirty() && !force)
        return false;
    cancelAutoSave(path);
    documents_.removeAt(index);
    // The document that moves into the freed place becomes active, or the last one if there is
    // none: closing index 2 of three gives min(2, 1) = 1.
    if (activePath_ == path) {
        if (documents_.isEmpty())
            activePath_.reset();
        else
            activePath_ = documents_[std::min<int>(index, documents_.size() - 1)].path;
    }
    notify();
    return true;
}

// Needs no download, because synchronizeOpenDocuments() has already put the device's text into
// savedContent. The local edits are discarded.
void CodeWorkspaceSession::reloadDocumentFromRemote(const QString &path)
{
    const int index = documentIndex(path);
    if (index < 0 || !documents_[index].externalChange)
        return;
    cancelAutoSave(path);
    CodeWorkspaceDocument document = documents_[index];
    document.content = document.savedContent;
    document.externalChange = false;
    replaceDocument(index, document);
    notice_.reset();
    notify();
}

// Only the flag is cleared. savedContent already holds the device's newer text, so the kept edits
// still count as unsaved and the next save replaces that version.
void CodeWorkspaceSession::keepLocalDocumentChanges(const QString &path)
{
    const int index = documentIndex(path);
    if (index < 0 || !documents_[index].externalChange)
        return;
    CodeWorkspaceDocument document = documents_[index];
    document.externalChange = false;
    replaceDocument(index, document);
    notice_.reset();
    notify();
    if (autoSave_ && document.dirty())
        scheduleAutoSave(path);
}

QCoro::Task<> CodeWorkspaceSession::synchronizeOpenDocuments()
{
    QPointer<CodeWorkspaceSession> self(this);
    // Works through a copy because documents_ may change during the awaits. Only path and kind are
    // taken from it; the current state is looked up again after each read.
    const QList<CodeWorkspaceDocument> snapshot = documents_;
    const auto sftp = sftp_;
    for (const CodeWorkspaceDocument &held : snapshot) {
        if (held.kind == CodeWorkspaceDocumentKind::unsupported)
            continue;
        const qint64 limit = held.kind == CodeWorkspaceDocumentKind::text     ? CodeWorkspaceLimits::maxTextBytes
                             : held.kind == CodeWorkspaceDocumentKind::office ? CodeWorkspaceLimits::maxOfficeBytes
                                                                              : CodeWorkspaceLimits::maxPreviewBytes;
        QByteArray bytes;
        bool read = true;
        try {
            auto reading = sftp->downloadBytes(held.path, limit);
            bytes = co_await reading;
        } catch (...) {
            // A file that can't be read leaves its document as it is, and the loop goes on with
            // the next.
            read = false;
        }
        if (!self)
            throw SessionGone();
        const int index = documentIndex(held.path);
        if (!read || index < 0)
            continue;
        CodeWorkspaceDocument document = documents_[index];
        if (document.kind == CodeWorkspaceDocumentKind::text) {
            // If the device's file has become binary or isn't valid UTF-8, the last readable text
            // stays in the editor.
            if (looksBinary(bytes))
                continue;
            QString remote;
            try {
                remote = decodeText(bytes);
            } catch (...) {
                continue;
            }
            // With "a" as the saved text, an unedited document takes whatever the device holds. If
            // the editor holds "b" and the device "c", that is a conflict; if the device still
            // holds "a", the edits simply stay.
            if (!document.dirty() || remote == document.content) {
                document.content = remote;
                document.savedContent = remote;
                document.externalChange = false;
            } else if (remote != document.savedContent) {
                // The pending auto-save must not settle the conflict by itself. Storing the
                // device's text in savedContent is what lets a later reload work without a
                // download.
                cancelAutoSave(document.path);
                document.savedContent = remote;
                document.externalChange = true;
            } else if (document.bytes == bytes && document.size == bytes.size()) {
                continue;
            }
            document.bytes = bytes;
            document.size = bytes.size();
        } else {
            // Content without the PDF header doesn't replace the bytes already held for the
            // preview.
            if (document.kind == CodeWorkspaceDocumentKind::pdf && !bytes.startsWith("%PDF-"))
                continue;
            if (document.bytes == bytes)
                continue;
            document.bytes = bytes;
            document.size = bytes.size();
            document.externalChange = false;
        }
        replaceDocument(index, document);
    }
}
