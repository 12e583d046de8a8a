// The board code agent's session list: the exact "sessions.json" it writes, how it reads
// what others (or a crash) left, the order of its operations, and which folders a
// deletion may touch.
#include "embedded/experience/agent/embedded_agent_session_store.h"

#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Used both as the store's product and by the second store object below, which must name the same
// product to share the file.
const QString kStoreProduct = QStringLiteral("orvex-s3");

// The folder is declared before the store because the store's initializer reads its path; members
// are built in this order and destroyed in reverse.
struct StoreRig {
    QTemporaryDir root;
    EmbeddedAgentSessionStore store{kStoreProduct, root.path()};

    QString index() const { return store.indexPath(); }
    // A missing file gives empty bytes, which differs from "[]", the text the store writes for an
    // empty list.
    QByteArray fileBytes() const
    {
        QFile file(index());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Makes the folder itself, since the store creates it only when it first writes. A failed
    // ASSERT here leaves just this helper; the test goes on.
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(index()).absolutePath());
        QFile file(index());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The ids in the order the store lists them, the last opened first.
    QStringList ids()
    {
        QStringList listed;
        for (const EmbeddedAgentSession &session : awaitTask(store.list()))
            listed.append(session.id);
        return listed;
    }
    // Files beside the index that hold an earlier, unusable list.
    QStringList setAside() const
    {
        // The wildcard leaves the rest of the name open, so tests count these files and do not
        // rely on how they are named.
        return QDir(QFileInfo(index()).absolutePath()).entryList({QStringLiteral("sessions.json.unreadable-*")}, QDir::Files);
    }
};

// Builds one item byte for byte as the store writes it, with its member order and indentation. The
// arguments are pasted in without escaping, so they must not need any. Callers add the brackets
// and join items with a comma and a line break.
QByteArray storedSession(const char *id, const char *title, const char *package, const char *created, const char *opened)
{
    return QByteArray("  {\n    \"id\": \"") + id + "\",\n    \"title\": \"" + title + "\",\n    \"packageId\": \"" + package
           + "\",\n    \"createdAt\": \"" + created + "\",\n    \"lastOpenedAt\": \"" + opened + "\"\n  }";
}

TEST(EmbeddedAgentSessionStore, WithoutAFileTheListIsEmptyAndTheFirstWritesMakeTheFolderAndFile)
{
    StoreRig rig;
    EXPECT_TRUE(awaitTask(rig.store.list()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(rig.index()).absolutePath())) << "reading creates nothing";

    // No such session exists, yet the folder and an empty list are written.
    awaitTask(rig.store.deleteSession(QStringLiteral("s1")));
    EXPECT_EQ(rig.fileBytes(), QByteArray("[]")) << "a delete always writes";

    const EmbeddedAgentSession created = awaitTask(rig.store.create(QStringLiteral("pkg-a"), QStringLiteral("会话 1")));
    EXPECT_TRUE(EmbeddedAgentSession::isWellFormedId(created.id)) << created.id.toStdString();
    // The id is derived from the creation time, so the two can be checked against each other
    // without knowing the clock.
    EXPECT_EQ(created.id, EmbeddedAgentSession::idFor(created.createdAt));
    EXPECT_EQ(created.createdAt, created.lastOpenedAt);
    // The clock decides this text, so the expected file is built from the returned session; both
    // stored times are equal for a new one.
    const QByteArray time = EmbeddedAgentSession::timeText(created.createdAt).toUtf8();
    EXPECT_EQ(rig.fileBytes(), "[\n" + storedSession(created.id.toUtf8(), "会话 1", "pkg-a", time, time) + "\n]")
        << "two-space indentation, text not escaped, no newline at the end";
    EXPECT_EQ(awaitTask(rig.store.list()), QList<EmbeddedAgentSession>{created});
}

TEST(EmbeddedAgentSessionStore, TimesKeepTheirDigitsAndTheirZone)
{
    struct Case {
        const char *stored;
        const char *written;
    };
    // The fraction is written with three digits when it is whole milliseconds and with six
    // otherwise, so ".5" becomes ".500". An offset is converted to UTC: 09:05 at +08:00 is stored
    // as 01:05 with a Z. A time without a zone stays without one, and a bare date means midnight.
    const Case cases[] = {
        {"2025-03-07T09:05:00.000", "2025-03-07T09:05:00.000"},
        {"2025-03-07T09:05:00", "2025-03-07T09:05:00.000"},
        {"2025-03-07T09:05:00.123456", "2025-03-07T09:05:00.123456"},
        {"2025-03-07T09:05:00.123", "2025-03-07T09:05:00.123"},
        {"2025-03-07T01:05:00.5Z", "2025-03-07T01:05:00.500Z"},
        {"2025-03-07T09:05:00.000001+08:00", "2025-03-07T01:05:00.000001Z"},
        {"2025-03-07", "2025-03-07T00:00:00.000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        StoreRig rig;
        // The renamed session s2 shows that a change keeps the times, and the untouched s1 that
        // its neighbours are rewritten by the same rules.
        rig.writeFile("[\n" + storedSession("s1", "a", "p", c.stored, c.stored) + ",\n" + storedSession("s2", "b", "p", c.stored, c.stored) + "\n]");
        // A rename rewrites the whole list from what it read.
        awaitTask(rig.store.rename(QStringLiteral("s2"), QStringLiteral("  c  ")));
        const QByteArray bytes = rig.fileBytes();
        EXPECT_TRUE(bytes.contains(storedSession("s1", "a", "p", c.written, c.written))) << bytes.toStdString();
        // The title went in as "  c  " and is stored trimmed.
        EXPECT_TRUE(bytes.contains(storedSession("s2", "c", "p", c.written, c.written))) << bytes.toStdString();
    }
}

TEST(EmbeddedAgentSessionStore, ItemsAreReadByTheirRulesAndWhatIsDroppedIsGoneAfterTheNextWrite)
{
    StoreRig rig;
    // Three of eleven items survive. A missing or empty package id, an id that is no string or not
    // well formed, and a non-object cost the whole item. An unusable title or time costs only that
    // field: s7 keeps its place with the title 5, while s4 is dropped for its empty package id.
    rig.writeFile(R"([
  {"id": "s1", "title": "   ", "packageId": "p", "createdAt": "2025-01-01T00:00:00.000"},
  {"id": "s2", "title": "留下", "packageId": "p", "createdAt": "broken", "lastOpenedAt": 7},
  {"id": "", "title": "空编号", "packageId": "p"},
  {"id": "s3", "title": "无包"},
  {"id": "s4", "title": 5, "packageId": ""},
  {"id": "..", "title": "上级", "packageId": "p"},
  {"id": "a/b", "title": "斜杠", "packageId": "p"},
  {"id": "S5", "title": "大写", "packageId": "p"},
  {"id": 6, "title": "数字", "packageId": "p"},
  "not an object",
  {"id": "s7", "title": 5, "packageId": "P", "lastOpenedAt": "2025-02-01T00:00:00.000"}
])");
    // The two clock readings enclose the list call, so the time given to s2 can be checked without
    // knowing it exactly.
    const AgentDateTime before = AgentDateTime::now();
    const QList<EmbeddedAgentSession> sessions = awaitTask(rig.store.list());
    const AgentDateTime after = AgentDateTime::now();
    ASSERT_EQ(sessions.size(), 3);
    // s2 has neither time and gets the time of reading, so it is the newest.
    EXPECT_EQ(sessions.at(0).id, QStringLiteral("s2"));
    EXPECT_EQ(sessions.at(0).title, QStringLiteral("留下"));
    EXPECT_GE(sessions.at(0).createdAt, before);
    EXPECT_LE(sessions.at(0).createdAt, after);
    // Both missing times come from the same reading, as if the session had just been created.
    EXPECT_EQ(sessions.at(0).lastOpenedAt, sessions.at(0).createdAt);
    EXPECT_EQ(sessions.at(1).id, QStringLiteral("s7"));
    EXPECT_EQ(sessions.at(1).title, QStringLiteral("未命名会话"));
    EXPECT_EQ(sessions.at(2).id, QStringLiteral("s1"));
    EXPECT_EQ(sessions.at(2).title, QStringLiteral("未命名会话"));
    EXPECT_EQ(sessions.at(2).lastOpenedAt, sessions.at(2).createdAt) << "no lastOpenedAt: the creation time";

    // s1 and s2 belong to "p", s7 alone to "P".
    EXPECT_EQ(awaitTask(rig.store.listFor(QStringLiteral("p"))).size(), 2);
    EXPECT_EQ(awaitTask(rig.store.listFor(QStringLiteral("P"))).size(), 1) << "package ids compare exactly";

    // Any change rewrites the whole list, so touching s1 also makes the defaults and the dropped
    // items permanent for the others.
    awaitTask(rig.store.touch(QStringLiteral("s1")));
    const QByteArray bytes = rig.fileBytes();
    EXPECT_TRUE(bytes.contains("\"title\": \"未命名会话\"")) << "the default is stored from now on";
    for (const char *dropped : {"空编号", "无包", "上级", "斜杠", "大写", "数字"})
        EXPECT_FALSE(bytes.contains(dropped)) << dropped;
    // The write also stored the time s2 was given, so s2 no longer counts as new at each reading,
    // and s1, touched later, stays ahead.
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s7")}));
}

TEST(EmbeddedAgentSessionStore, AFileThatHoldsNoListIsSetAsideBeforeTheNextWrite)
{
    // Valid JSON that is no list, an array cut off in the middle, and bytes that are not UTF-8 are
    // treated alike.
    for (const QByteArray &content : {QByteArray(R"({"id": "s1"})"), QByteArray("42"), QByteArray("[{\"id\": \"s1\","),
                                      QByteArray("\xff\xfe[]")}) {
        SCOPED_TRACE(content.toStdString());
        StoreRig rig;
        rig.writeFile(content);
        EXPECT_TRUE(awaitTask(rig.store.list()).isEmpty());
        // Reading alone is enough to set the file aside; no write is needed first.
        const QStringList aside = rig.setAside();
        ASSERT_EQ(aside.size(), 1) << "kept, not overwritten";
        QFile kept(QFileInfo(rig.index()).absoluteDir().filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content);
        // The store starts over with a new list, so the one session created here is all it holds.
        awaitTask(rig.store.create(QStringLiteral("p"), QStringLiteral("新")));
        EXPECT_EQ(rig.ids().size(), 1);
    }
}

TEST(EmbeddedAgentSessionStore, RenameAndTouchWriteOnlyWhenSomethingChanges)
{
    StoreRig rig;
    // Spaced differently from what the store writes: any write would show.
    const QByteArray original = R"([{"id":"s1","title":"甲","packageId":"p","createdAt":"2025-01-01T00:00:00.000","lastOpenedAt":"2025-01-02T00:00:00.000"},
{"id":"s2","title":"乙","packageId":"p","createdAt":"2025-01-01T00:00:00.000","lastOpenedAt":"2025-01-03T00:00:00.000"}])";
    rig.writeFile(original);
    struct Case {
        const char *name;
        // A function and not a task, because a QCoro task starts running when it is made; building
        // the table would otherwise start all four operations at once.
        std::function<QCoro::Task<>()> operation;
    };
    const Case unchanged[] = {
        {"rename to spaces", [&] { return rig.store.rename(QStringLiteral("s1"), QStringLiteral("   ")); }},
        {"rename an unknown id", [&] { return rig.store.rename(QStringLiteral("s9"), QStringLiteral("丙")); }},
        {"rename to the same title", [&] { return rig.store.rename(QStringLiteral("s1"), QStringLiteral(" 甲 ")); }},
        {"touch an unknown id", [&] { return rig.store.touch(QStringLiteral("s9")); }},
    };
    for (const Case &c : unchanged) {
        SCOPED_TRACE(c.name);
        awaitTask(c.operation());
        // Byte equality is stricter than comparing sessions: a rewrite with the same content would
        // still change the spacing.
        EXPECT_EQ(rig.fileBytes(), original);
    }

    // The file has s1 first, but s2 was opened a day later, so reading sorts by lastOpenedAt and
    // not by position.
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("s2"), QStringLiteral("s1")}));
    awaitTask(rig.store.touch(QStringLiteral("s1")));
    EXPECT_EQ(rig.ids(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2")})) << "touched: newest";
    // The sorting happens on reading: touch found s2 before s1 and wrote them back in that order,
    // although s1 is now the newest.
    EXPECT_LT(rig.fileBytes().indexOf("\"s2\""), rig.fileBytes().indexOf("\"s1\"")) << "written in the list's order before it";
}

TEST(EmbeddedAgentSessionStore, OperationsStartedTogetherRunOneAfterAnother)
{
    StoreRig rig;
    const EmbeddedAgentSession first = awaitTask(rig.store.create(QStringLiteral("p"), QStringLiteral("一")));
    // A second store object over the same file shares its turn.
    EmbeddedAgentSessionStore other(kStoreProduct, rig.root.path());
    // None of the three is awaited before the next is started; they have to take effect in the
    // order of the calls.
    auto renaming = rig.store.rename(first.id, QStringLiteral("改名"));
    auto touching = other.touch(first.id);
    auto creating = other.create(QStringLiteral("p"), QStringLiteral("二"));
    awaitTask(std::move(renaming));
    awaitTask(std::move(touching));
    const EmbeddedAgentSession second = awaitTask(std::move(creating));
    const QList<EmbeddedAgentSession> sessions = awaitTask(rig.store.list());
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions.at(0).id, second.id);
    // Each operation reads and rewrites the whole list. Had the touch read it before the rename
    // was written, the old title would have come back.
    EXPECT_EQ(sessions.at(1).title, QStringLiteral("改名")) << "the touch kept the rename";
    EXPECT_GT(sessions.at(1).lastOpenedAt, first.lastOpenedAt);
}

TEST(EmbeddedAgentSessionStore, DeletingRemovesTheSessionFolderAndItsCloudMirrorButNothingOutside)
{
    namespace fs = std::filesystem;
    StoreRig rig;
    // Stands for a user's folder elsewhere, with one file whose survival is checked at the end.
    QTemporaryDir outside;
    QFile precious(QDir(outside.path()).filePath(QStringLiteral("precious.txt")));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep");
    precious.close();

    const EmbeddedAgentSession kept = awaitTask(rig.store.create(QStringLiteral("p"), QStringLiteral("留")));
    const EmbeddedAgentSession gone = awaitTask(rig.store.create(QStringLiteral("p"), QStringLiteral("删")));
    const QString folder = rig.store.sessionFolder(gone.id);
    // Nested folders with a file at the bottom, so that removing only an empty folder would not
    // pass.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/src/deep")));
    QFile(folder + QStringLiteral("/src/deep/main.ino")).open(QIODevice::WriteOnly);
    // The second folder a session can own, named "cloud-" plus its id; the panel keeps the cloud
    // project there.
    ASSERT_TRUE(QDir().mkpath(rig.store.sessionFolder(QStringLiteral("cloud-") + gone.id) + QStringLiteral("/fw")));
    // The kept session's folder is a link to a folder outside the store.
    ASSERT_TRUE(QFile::link(outside.path(), rig.store.sessionFolder(kept.id)));

    awaitTask(rig.store.deleteSession(gone.id));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(rig.store.sessionFolder(QStringLiteral("cloud-") + gone.id)));
    EXPECT_EQ(rig.ids(), QStringList{kept.id});

    // Hostile ids touch nothing; a linked session folder loses the link, not its target.
    for (const QString &hostile : {QStringLiteral(".."), QStringLiteral("../.."), QStringLiteral("a/b"), QStringLiteral("."),
                                   QStringLiteral("")}) {
        awaitTask(rig.store.deleteSession(hostile));
        // The ids "." and "" would name the folder that holds the sessions, and ".." the one above
        // it; the index has to outlast each attempt.
        EXPECT_TRUE(QFileInfo::exists(rig.index())) << hostile.toStdString();
    }
    awaitTask(rig.store.deleteSession(kept.id));
    // symlink_status() looks at the link itself. An ordinary existence check follows it, and would
    // not tell a removed link from one that is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(rig.store.sessionFolder(kept.id).toStdString())));
    EXPECT_TRUE(QFileInfo::exists(precious.fileName()));
    // The file stays after the last deletion, holding an empty list.
    EXPECT_EQ(rig.fileBytes(), QByteArray("[]"));
}

TEST(EmbeddedAgentSessionStore, AProductIdThatIsNoFolderNameListsNothingAndWritesNothing)
{
    QTemporaryDir root;
    // As a folder name this id would lead out of the given root.
    EmbeddedAgentSessionStore store(QStringLiteral(".."), root.path());
    EXPECT_TRUE(awaitTask(store.list()).isEmpty());
    // Reading such a product is quiet and gives an empty list, but creating a session throws, so
    // the caller learns that nothing was stored.
    EXPECT_ANY_THROW(awaitTask(store.create(QStringLiteral("p"), QStringLiteral("x"))));
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(EmbeddedAgentSessionStore, IdsAndConversationKeysFollowTheCreationTime)
{
    const AgentDateTime time = AgentDateTime::fromMicrosecondsSinceEpoch(1296); // 36 * 36
    // The id is "s" followed by the microseconds in base 36: 1296 is 36 squared, which is written
    // 100.
    EXPECT_EQ(EmbeddedAgentSession::idFor(time), QStringLiteral("s100"));
    // A present-day value, to show that 64-bit times keep all their digits. The base 36 letters
    // are lower case, in line with the rule that refuses an id like "S5".
    EXPECT_EQ(EmbeddedAgentSession::idFor(AgentDateTime::fromMicrosecondsSinceEpoch(1741338300123456)), QStringLiteral("s")
              + QString::number(1741338300123456LL, 36));
    EmbeddedAgentSession session;
    session.id = QStringLiteral("s100");
    // The panel hands out its conversation key in this same form.
    EXPECT_EQ(session.conversationKey(QStringLiteral("orvex-s3")), QStringLiteral("embedded:orvex-s3:s100"));
}

} // namespace
