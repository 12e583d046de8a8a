/*
 * Keeps the session list of one product in a JSON file, along with the removal of the folders that
 * belong to its sessions. Each public operation that touches the disk is queued on a chain shared
 * by the stores of the same file, and runs there as one uninterrupted read, change and write, so
 * two stores cannot overwrite each other's changes. The list is read afresh from disk in each
 * turn; no copy is kept in memory. Failures inside a turn are carried back and thrown to the
 * caller that awaits the operation.
 */
#include "embedded/experience/agent/embedded_agent_session_store.h"

#include "agent/board_tools/agent_embedded_workspace.h"
#include "agent/stores/agent_file_registry.h"
#include "common/atomic_json_file.h"
#include "common/file_system_exception.h"
#include "common/invalid_argument_exception.h"
#include "common/save_chain.h"

#include <QDir>

#include <algorithm>
#include <exception>
#include <functional>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The one chain of every store object over one "sessions.json".
class EmbeddedAgentSessionFile {
public:
    explicit EmbeddedAgentSessionFile(const QString &) {}
    SaveChain chain;
};

namespace {

// Runs the operation in the file's turn and hands its result or failure to the caller
// (the chain itself swallows failures).
template<typename Result, typename Operation>
QCoro::Task<Result> inTurn(std::shared_ptr<EmbeddedAgentSessionFile> file, Operation operation)
{
    // The file (and its chain) stays while the operation waits, also without its store.
    auto outcome = std::make_shared<std::optional<Result>>();
    // Shared with the queued job, which writes these two slots while this coroutine is suspended.
    auto failure = std::make_shared<std::exception_ptr>();
    SaveChain::Job job = [outcome, failure, operation]() -> QCoro::Task<> {
        try {
            // The operation is a plain call without a suspension point, so a read and the write
            // that follows it stay within one turn.
            outcome->emplace(operation());
        } catch (...) {
            *failure = std::current_exception();
        }
        // Makes the lambda a coroutine; nothing else in its body would.
        co_return;
    };
    auto queued = file->chain.enqueue(std::move(job));
    co_await std::move(queued);
    if (*failure)
        std::rethrow_exception(*failure);
    // Reached only without a failure, when the job has filled the outcome.
    co_return std::move(**outcome);
}

// Goes through UTF-16 because a narrow string would be read in the system code page on Windows,
// which breaks non-ASCII folder names.
fs::path sessionFsPath(const QString &path) { return fs::path(path.toStdU16String()); }

void sortNewestFirst(QList<EmbeddedAgentSession> &sessions)
{
    // Stable, so sessions with equal times keep their file order: times 5, 9, 5 become 9, then the
    // two fives as they stood.
    std::stable_sort(sessions.begin(), sessions.end(), [](const EmbeddedAgentSession &a, const EmbeddedAgentSession &b) {
        return a.lastOpenedAt > b.lastOpenedAt;
    });
}

// Removes a session's folder, or only the link when one stands in its place.
void removeFolder(const QString &path)
{
    std::error_code error;
    // Looks at the entry itself without following a link. An absent folder ends here quietly, so a
    // session that has no folder can still be deleted.
    const fs::file_status status = fs::symlink_status(sessionFsPath(path), error);
    if (error || !fs::exists(status))
        return;
    if (fs::is_symlink(status))
        fs::remove(sessionFsPath(path), error);
    else
        fs::remove_all(sessionFsPath(path), error);
    if (error)
        throw FileSystemException(QStringLiteral("无法删除会话文件夹 %1。").arg(path), path,
                                  QString::fromStdString(error.message()));
}

// The result of operations that return nothing: inTurn keeps its result in a std::optional, which
// cannot hold void.
struct StoreDone {};

// Where one product's sessions live; copied into every queued operation, so an
// operation still runs when the store object that queued it is gone.
struct SessionPlace {
    QString productId;
    QString root;

    QString indexPath() const { return QDir(root).filePath(productId + QStringLiteral("/sessions.json")); }
    QString sessionFolder(const QString &sessionId) const
    {
        return QDir(root).filePath(productId + QLatin1Char('/') + sessionId);
    }
};

QList<EmbeddedAgentSession> readSessions(const SessionPlace &place)
{
    // An unusable product id reads as an empty list before any path is built from it;
    // writeSessions throws for the same id instead.
    if (!AgentEmbeddedWorkspace::isSafeComponent(place.productId))
        return {};
    // A file that cannot be read is set aside by the load, one that holds no list here:
    // the next write must not replace the only record of the session folders.
    const QString path = place.indexPath();
    const AtomicJsonFile::LoadResult loaded = AtomicJsonFile::load(path);
    if (loaded.status != AtomicJsonFile::LoadStatus::Loaded)
        return {};
    if (!loaded.value.is_array()) {
        AtomicJsonFile::setAside(path);
        return {};
    }
    // One time for the whole pass: items without readable times tie with each other, and the
    // stable sort leaves them in file order.
    const AgentDateTime readingTime = AgentDateTime::now();
    QList<EmbeddedAgentSession> sessions;
    for (const auto &item : loaded.value) {
        // Items skipped here or refused by tryParse also vanish from the file at the next write,
        // since writers save the list they have read.
        if (!item.is_object())
            continue;
        if (std::optional<EmbeddedAgentSession> session = EmbeddedAgentSession::tryParse(item, readingTime))
            sessions.append(std::move(*session));
    }
    sortNewestFirst(sessions);
    return sessions;
}

void writeSessions(const SessionPlace &place, const QList<EmbeddedAgentSession> &sessions)
{
    if (!AgentEmbeddedWorkspace::isSafeComponent(place.productId))
        throw InvalidArgumentException(QStringLiteral("产品编号“%1”不能用作文件夹名。").arg(place.productId));
    EmbeddedAgentSession::Json list = EmbeddedAgentSession::Json::array();
    for (const EmbeddedAgentSession &session : sessions)
        list.push_back(session.toJson());
    const std::string text = list.dump(2);
    const QString path = place.indexPath();
    // A failed save becomes an exception, so a caller does not take a change for stored when it is
    // not.
    if (!AtomicJsonFile::saveBytes(path, QByteArray::fromStdString(text)))
        throw FileSystemException(QStringLiteral("无法保存会话列表 %1。").arg(path), path);
}

void removeSessionFolders(const SessionPlace &place, const QString &sessionId)
{
    // Only ids of the store's own shape name folders, so nothing outside the product's
    // folder is reached.
    if (!EmbeddedAgentSession::isWellFormedId(sessionId) || !AgentEmbeddedWorkspace::isSafeComponent(place.productId))
        return;
    removeFolder(place.sessionFolder(sessionId));
    // A session may own two sibling folders: for "s1a" these are "s1a" and "cloud-s1a". The id
    // pattern has no hyphen, so the second name cannot be another session's id.
    removeFolder(place.sessionFolder(QStringLiteral("cloud-") + sessionId));
}

// Replaces the first session with the id by what change makes of it, and writes the
// list in its order; writes nothing when there is no such session or change gives none.
void replaceSession(const SessionPlace &place, const QString &sessionId,
                    const std::function<std::optional<EmbeddedAgentSession>(const EmbeddedAgentSession &)> &change)
{
    QList<EmbeddedAgentSession> sessions = readSessions(place);
    const auto found = std::find_if(sessions.begin(), sessions.end(),
                                    [&](const EmbeddedAgentSession &session) { return session.id == sessionId; });
    if (found == sessions.end())
        return;
    // The list is still in the order of the old times here. A touched session is therefore written
    // in its old place and moves forward when readSessions sorts the next time.
    std::optional<EmbeddedAgentSession> changed = change(*found);
    if (!changed)
        return;
    *found = std::move(*changed);
    writeSessions(place, sessions);
}

} // namespace

// indexPath() reads productId_ and root_, so both must stay declared before file_ in the class:
// members are initialised in declaration order.
EmbeddedAgentSessionStore::EmbeddedAgentSessionStore(QString productId, QString root)
    : productId_(std::move(productId)), root_(std::move(root)),
      file_(agentObjectForFile<EmbeddedAgentSessionFile>(indexPath()))
{
}

EmbeddedAgentSessionStore::~EmbeddedAgentSessionStore() = default;

QString EmbeddedAgentSessionStore::indexPath() const { return SessionPlace{productId_, root_}.indexPath(); }

QString EmbeddedAgentSessionStore::sessionFolder(const QString &sessionId) const
{
    return SessionPlace{productId_, root_}.sessionFolder(sessionId);
}

QCoro::Task<QList<EmbeddedAgentSession>> EmbeddedAgentSessionStore::list()
{
    // The lambda captures a copy of the place and not this, because its turn may come after the
    // store is destroyed.
    auto reading = inTurn<QList<EmbeddedAgentSession>>(file_, [place = SessionPlace{productId_, root_}] { return readSessions(place); });
    co_return co_await std::move(reading);
}

QCoro::Task<QList<EmbeddedAgentSession>> EmbeddedAgentSessionStore::listFor(QString packageId)
{
    auto reading = list();
    QList<EmbeddedAgentSession> sessions = co_await std::move(reading);
    // Filtering keeps the newest-first order. packageId is a by-value parameter because it is read
    // after the suspension, when a caller's temporary could be gone.
    sessions.removeIf([&](const EmbeddedAgentSession &session) { return session.packageId != packageId; });
    co_return sessions;
}

QCoro::Task<EmbeddedAgentSession> EmbeddedAgentSessionStore::create(QString packageId, QString title)
{
    auto creating = inTurn<EmbeddedAgentSession>(file_, [place = SessionPlace{productId_, root_}, packageId, title] {
        // One instant supplies the id and both times. It is taken when the turn comes, not when
        // create is called.
        const AgentDateTime now = AgentDateTime::now();
        EmbeddedAgentSession session{EmbeddedAgentSession::idFor(now), title, packageId, now, now};
        QList<EmbeddedAgentSession> sessions = readSessions(place);
        // Placed in front so that it also precedes sessions with an equal time after the stable
        // sort.
        sessions.prepend(session);
        writeSessions(place, sessions);
        return session;
    });
    co_return co_await std::move(creating);
}

QCoro::Task<> EmbeddedAgentSessionStore::rename(QString sessionId, QString title)
{
    const QString trimmed = title.trimmed();
    // A blank title leaves the old one in place and does not enter the queue; " Motor " is stored
    // as "Motor".
    if (trimmed.isEmpty())
        co_return;
    auto renaming = inTurn<StoreDone>(file_, [place = SessionPlace{productId_, root_}, sessionId, trimmed] {
        replaceSession(place, sessionId, [&](const EmbeddedAgentSession &found) -> std::optional<EmbeddedAgentSession> {
            // An unchanged title gives none, which spares the file a rewrite.
            if (found.title == trimmed)
                return std::nullopt;
            return found.copyWith({.title = trimmed});
        });
        return StoreDone{};
    });
    co_await std::move(renaming);
}

QCoro::Task<> EmbeddedAgentSessionStore::touch(QString sessionId)
{
    auto touching = inTurn<StoreDone>(file_, [place = SessionPlace{productId_, root_}, sessionId] {
        replaceSession(place, sessionId, [](const EmbeddedAgentSession &found) -> std::optional<EmbeddedAgentSession> {
            // The time is read inside the turn, so a touch that waited behind other work records
            // the later moment.
            return found.copyWith({.lastOpenedAt = AgentDateTime::now()});
        });
        return StoreDone{};
    });
    co_await std::move(touching);
}

QCoro::Task<> EmbeddedAgentSessionStore::deleteSession(QString sessionId)
{
    auto deleting = inTurn<StoreDone>(file_, [place = SessionPlace{productId_, root_}, sessionId] {
        QList<EmbeddedAgentSession> sessions = readSessions(place);
        // Takes out every record with this id, whereas rename and touch change the first one only.
        sessions.removeIf([&](const EmbeddedAgentSession &session) { return session.id == sessionId; });
        // The list is saved before the folders go. If the save throws, the folders are still there
        // for the listed session; if a removal throws, the session is already off the list and the
        // caller gets the error. An unknown id also rewrites the list.
        writeSessions(place, sessions);
        removeSessionFolders(place, sessionId);
        return StoreDone{};
    });
    co_await std::move(deleting);
}
