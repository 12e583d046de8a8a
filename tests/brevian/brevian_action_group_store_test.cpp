/*
 * Checks how the group store saves, reads, lists and erases frame files over SSH, looking both at
 * what it returns and at what remains on the server's disk and among its connections. The cases on
 * names and contents share one server and reset its home, while the folder and cut-off cases start
 * a server each, because they rearrange the home or replace tools on it. The store learns its
 * folder from the robot, so folder() is read only after an operation has run. The parsing of
 * printed rows is tested by itself, with no server.
 */
#include "brevian_robot_computer.h"
#include "brevian_robot_home.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "support/await_task.h"
#include "support/tcp_connection_count.h"

#include "brevian/brevian_action_group_commands.h"
#include "brevian/brevian_action_group_exception.h"
#include "brevian/brevian_action_group_store.h"

#include "device_tools/ssh/ssh_exceptions.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The arm's action groups against a private sshd whose user runs Debian's python3: each
// operation on its own connection, names that reach neither shell nor interpreter, the
// folder search, and saved files read back with the sqlite3 tool.
namespace {

using brevian_robot::Login;

// The refused name follows this prefix exactly as typed, surrounding spaces included.
const QString kIllegalName = QStringLiteral("动作组名称非法：");

// Turns an outcome into text, so one comparison covers both its kind and its message: a store
// exception gives its bare message, other errors of the application get their class name in front,
// and success gives "(no failure)". Exceptions of further types pass through and fail the test.
QString storeFailureOf(QCoro::Task<> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const BrevianActionGroupException &error) {
        return error.message();
    } catch (const OrvexException &error) {
        return error.className() + u':' + error.message();
    }
    return QStringLiteral("(no failure)");
}

// Drops the rows, so that a read fits the Task<> that storeFailureOf takes. The name is held by
// value and so lives as long as the coroutine; the store is a reference and must outlive the task.
QCoro::Task<> readGroupOnly(BrevianActionGroupStore &store, QString name)
{
    auto reading = store.read(std::move(name));
    co_await reading;
}

// Contains values that a careless round trip would lose: a time of 0, pulses at both ends of the
// range, 0 and 1000, and a last row of six different pulses that would reveal swapped columns.
QList<BrevianActionRow> storeSampleRows()
{
    return {{1000, {500, 400, 300, 200, 100, 200}}, {0, {0, 1000, 999, 1, 500, 700}}, {833, {10, 20, 30, 40, 50, 60}}};
}

// Every case starts from an empty ~/ActionGroups on the shared server.
class BrevianActionGroupStoreOnRobot : public SshdTestSuite {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        brevian_home::reset(*sshd_);
        folder = brevian_home::plantFolder(*sshd_, QStringLiteral("ActionGroups"));
        login = std::make_unique<Login>(*sshd_);
        // Built anew for each case, so a folder found in one case cannot answer for the next.
        store = std::make_unique<BrevianActionGroupStore>(login->login);
    }

    // The operation's connection came and went: none is left to the server.
    void expectNoConnectionLeft(int loginsBefore)
    {
        // The login count has to rise first, since having no open connection would also be true of
        // an operation that never connected. The closing may lag behind the end of the task, so it
        // is polled for up to 10 seconds.
        EXPECT_GT(brevian_robot::acceptedLogins(*sshd_), loginsBefore) << "the operation logged in";
        EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshd_->port()) == 0; }, 10000))
            << "a connection was left open";
    }

    QString folder;
    std::unique_ptr<Login> login;
    std::unique_ptr<BrevianActionGroupStore> store;
};

TEST_F(BrevianActionGroupStoreOnRobot, RefusesBadNamesAsTypedBeforeConnecting)
{
    // Five names through three operations make 15 refused calls, and the login count taken here
    // must be the same after all of them.
    const int logins = brevian_robot::acceptedLogins(*sshd_);
    // The padded " it's " shows that the message repeats the input untrimmed. The blank and the
    // null string show that a name with nothing left after trimming is refused too.
    for (const QString &typed : {QStringLiteral("   "), QStringLiteral("a/b"), QStringLiteral(" it's "),
                                 QStringLiteral("back\\slash"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(storeFailureOf(readGroupOnly(*store, typed)), kIllegalName + typed);
        EXPECT_EQ(storeFailureOf(store->save(typed, storeSampleRows())), kIllegalName + typed);
        EXPECT_EQ(storeFailureOf(store->remove(typed)), kIllegalName + typed);
    }
    EXPECT_EQ(brevian_robot::acceptedLogins(*sshd_), logins) << "a refused name never connects";
}

TEST_F(BrevianActionGroupStoreOnRobot, NamesRoundTripAsTheirOwnFilesAndNothingRuns)
{
    // Three of these names would create a file called injected if a shell ran them. None holds a
    // slash, single quote or backslash, so they all pass the name check and reach the robot.
    const QStringList names{QStringLiteral("  wave hello  "), QStringLiteral("$(touch injected)"),
                            QStringLiteral("a; touch injected; b"), QStringLiteral("抓取 演示"),
                            QStringLiteral("`touch injected`\"x\"")};
    QStringList stored;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const int logins = brevian_robot::acceptedLogins(*sshd_);
        awaitTask(store->save(name, storeSampleRows()));
        expectNoConnectionLeft(logins);
        // The file carries the trimmed name, while the read below passes the name with its spaces
        // and still has to find the same file.
        EXPECT_TRUE(QFile::exists(folder + u'/' + name.trimmed() + QStringLiteral(".d6a")));
        EXPECT_EQ(awaitTask(store->read(name)), storeSampleRows());
        stored << name.trimmed();
    }
    // list() returns the names sorted, so the expected ones are put in the same order first.
    stored.sort();
    EXPECT_EQ(awaitTask(store->list()), stored);
    // A command that did run would leave its file in the shell's working directory, so both the
    // home and the groups' folder are searched for it.
    EXPECT_FALSE(QFile::exists(sshd_->home() + QStringLiteral("/injected")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/injected")));
    EXPECT_EQ(store->folder(), folder);

    const int logins = brevian_robot::acceptedLogins(*sshd_);
    // The padding shows that remove trims its name as well.
    awaitTask(store->remove(QStringLiteral(" $(touch injected) ")));
    expectNoConnectionLeft(logins);
    awaitTask(store->remove(QStringLiteral("never saved"))); // a missing group is no error
    stored.removeOne(QStringLiteral("$(touch injected)"));
    EXPECT_EQ(awaitTask(store->list()), stored);
    awaitTask(store->removeAll());
    EXPECT_EQ(awaitTask(store->list()), QStringList());
    EXPECT_FALSE(QFile::exists(sshd_->home() + QStringLiteral("/injected")));
}

TEST_F(BrevianActionGroupStoreOnRobot, ListsOnlyGroupFilesByCharacterCode)
{
    // Sorting by character code puts "C" (67) before "a" (97), where a sort that ignores case
    // would do the opposite. The .txt file must not be listed.
    for (const QString &file : {QStringLiteral("a.d6a"), QStringLiteral("b.txt"), QStringLiteral("C.d6a")})
        ASSERT_TRUE(brevian_home::plantFile(*sshd_, folder + u'/' + file));
    const int logins = brevian_robot::acceptedLogins(*sshd_);
    EXPECT_EQ(awaitTask(store->list()), (QStringList{QStringLiteral("C"), QStringLiteral("a")}));
    expectNoConnectionLeft(logins);
}

TEST_F(BrevianActionGroupStoreOnRobot, SavedFilesHoldExactlyTheFramesNumberedFromOne)
{
    const QString file = folder + QStringLiteral("/grab.d6a");
    awaitTask(store->save(QStringLiteral("grab"), storeSampleRows()));
    // Two frames replace three, so a row surviving from the first save would appear as an extra
    // line.
    awaitTask(store->save(QStringLiteral("grab"), {{1500, {1, 2, 3, 4, 5, 6}}, {250, {6, 5, 4, 3, 2, 1}}}));
    // Each line reads index, time and then the six servo values.
    EXPECT_EQ(brevian_home::sqliteLines(file, QStringLiteral("SELECT * FROM ActionGroup ORDER BY [Index]")),
              (QStringList{QStringLiteral("1|1500|1|2|3|4|5|6"), QStringLiteral("2|250|6|5|4|3|2|1")}))
        << "saving over a group replaces its frames and numbers them from 1 again";

    awaitTask(store->save(QStringLiteral("grab"), {}));
    EXPECT_EQ(brevian_home::sqliteLines(file, QStringLiteral("SELECT count(*) FROM ActionGroup")),
              QStringList{QStringLiteral("0")})
        << "an empty save leaves the table without rows";
    // The group still exists as a file, so reading it gives an empty list and not the failure of a
    // missing group.
    EXPECT_EQ(awaitTask(store->read(QStringLiteral("grab"))), QList<BrevianActionRow>());
}

TEST_F(BrevianActionGroupStoreOnRobot, ReadsFieldsThatAreNotNumbersAsZero)
{
    const QString file = folder + QStringLiteral("/odd.d6a");
    // The empty save creates the table, into which the sqlite3 tool can then put values that are
    // not numbers.
    awaitTask(store->save(QStringLiteral("odd"), {}));
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"),
               {file, QStringLiteral("INSERT INTO ActionGroup (Time,Servo1,Servo2,Servo3,Servo4,Servo5,Servo10) VALUES "
                                     "(1000,500,500,'x',500,500,200), (NULL,1,NULL,3,4,5,6);")});
    ASSERT_TRUE(tool.waitForFinished(10000) && tool.exitCode() == 0) << tool.readAllStandardError().toStdString();
    // The text 'x' turns into 0 at the third servo, and the NULLs into a time of 0 and a second
    // servo of 0. The fields behind them keep their places.
    EXPECT_EQ(awaitTask(store->read(QStringLiteral("odd"))),
              (QList<BrevianActionRow>{{1000, {500, 500, 0, 500, 500, 200}}, {0, {1, 0, 3, 4, 5, 6}}}));
}

TEST_F(BrevianActionGroupStoreOnRobot, AMissingGroupIsAFailedReadAndLeavesNoFile)
{
    const int logins = brevian_robot::acceptedLogins(*sshd_);
    EXPECT_EQ(storeFailureOf(readGroupOnly(*store, QStringLiteral("ghost"))), QStringLiteral("读取动作组失败，请检查设备连接后重试。"));
    expectNoConnectionLeft(logins);
    // SQLite by default creates a database that it is asked to open and cannot find. Such a
    // leftover would turn up as a group in the next listing.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/ghost.d6a")));
}

TEST(BrevianActionGroupStoreRows, SkipsShortAndBlankLinesAndIgnoresExtraFields)
{
    // A row needs seven fields, the time and six servos: a line of six is dropped, and a line of
    // nine keeps its first seven. "x" and "None", Python's text for NULL, read as 0, and spaces
    // around a number are ignored, so " 7 " gives 7.
    const struct {
        const char *output;
        QList<BrevianActionRow> rows;
    } cases[] = {
        {"1000|500|500|x|500|500|200\n", {{1000, {500, 500, 0, 500, 500, 200}}}},
        {"1000|500|500|500|500|500\n", {}},
        {"None|1|None|3|4|5|6\n", {{0, {1, 0, 3, 4, 5, 6}}}},
        {"  \n 7 | 1|2|3|4|5|6|99|x\n\n", {{7, {1, 2, 3, 4, 5, 6}}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brevianParseActionRows(QString::fromUtf8(c.output)), c.rows) << c.output;
}

// The folder search, over a server of its own per case: each plants its own home.
class BrevianActionGroupStoreFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
        // No ActionGroups folder is planted here, because each case decides where one lies or that
        // there is none.
        brevian_home::reset(sshd);
        login = std::make_unique<Login>(sshd);
    }

    // Lists through a new store at each call, so that a folder found earlier cannot stand in for
    // the search. The limit of 60 seconds allows for a search of the disk, which can take much
    // longer than a plain listing.
    QString located()
    {
        BrevianActionGroupStore store(login->login);
        awaitTask(store.list(), 60000);
        return store.folder().value_or(QStringLiteral("(none)"));
    }

    SshdFixture sshd;
    std::unique_ptr<Login> login;
};

TEST_F(BrevianActionGroupStoreFolder, HomeFolderWinsThenTheShortestBelowHome)
{
    // All three candidates exist at first, the one in the home planted last. Removing the winner
    // each time uncovers the next: the home's own, then a/ActionGroups, then the longer
    // robot/deeper/ActionGroups.
    brevian_home::plantFolder(sshd, QStringLiteral("a/ActionGroups"));
    brevian_home::plantFolder(sshd, QStringLiteral("robot/deeper/ActionGroups"));
    const QString home = brevian_home::plantFolder(sshd, QStringLiteral("ActionGroups"));
    EXPECT_EQ(located(), home);
    QDir(home).removeRecursively();
    EXPECT_EQ(located(), sshd.home() + QStringLiteral("/a/ActionGroups"));
    QDir(sshd.home() + QStringLiteral("/a")).removeRecursively();
    EXPECT_EQ(located(), sshd.home() + QStringLiteral("/robot/deeper/ActionGroups"));
}

TEST_F(BrevianActionGroupStoreFolder, MadeInTheHomeWhenTheDiskHasNone)
{
    // A listing is enough to create the folder; nothing has been saved yet.
    EXPECT_EQ(located(), sshd.home() + QStringLiteral("/ActionGroups"));
    EXPECT_TRUE(QFileInfo(sshd.home() + QStringLiteral("/ActionGroups")).isDir());
}

TEST_F(BrevianActionGroupStoreFolder, AFolderWithQuotesInItsPathIsUsedAsIsAndRunsNothing)
{
    // A group name with a single quote is refused, but a folder's path is taken as the search
    // finds it. The second parent would end a single-quoted shell word early and run the touch if
    // the path were simply pasted between quotes.
    for (const QString &parent : {QStringLiteral("it's"), QStringLiteral("it's'; touch injected; '")}) {
        SCOPED_TRACE(parent.toStdString());
        // Clears away the folder of the previous parent, which the search could otherwise find
        // instead.
        brevian_home::reset(sshd);
        const QString folder = brevian_home::plantFolder(sshd, parent + QStringLiteral("/ActionGroups"));
        ASSERT_TRUE(brevian_home::plantFile(sshd, folder + QStringLiteral("/kept.d6a")));
        ASSERT_TRUE(brevian_home::plantFile(sshd, folder + QStringLiteral("/notes.txt")));
        BrevianActionGroupStore store(login->login);
        awaitTask(store.save(QStringLiteral("wave"), storeSampleRows()));
        EXPECT_EQ(store.folder(), folder);
        EXPECT_EQ(awaitTask(store.list()), (QStringList{QStringLiteral("kept"), QStringLiteral("wave")}));
        awaitTask(store.remove(QStringLiteral("kept")));
        EXPECT_EQ(awaitTask(store.list()), QStringList{QStringLiteral("wave")});
        awaitTask(store.removeAll());
        EXPECT_EQ(awaitTask(store.list()), QStringList());
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/notes.txt"))) << "only group files are erased";
        EXPECT_FALSE(QFile::exists(sshd.home() + QStringLiteral("/injected")));
    }
}

// Tools of the robot that fail half-way, put first on the user's PATH.
class BrevianActionGroupStoreCutOff : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
        brevian_home::reset(sshd);
        folder = brevian_home::plantFolder(sshd, QStringLiteral("ActionGroups"));
        login = std::make_unique<Login>(sshd);
    }

    SshdFixture sshd;
    QString folder;
    std::unique_ptr<Login> login;
};

TEST_F(BrevianActionGroupStoreCutOff, ASaveCutOffBeforeItsCommitKeepsTheOldGroup)
{
    BrevianActionGroupStore store(login->login);
    // Saved while the robot's own base64 is still in use, so there is a complete group for the
    // second save to lose.
    awaitTask(store.save(QStringLiteral("grab"), storeSampleRows()));
    // The transfer ends after the first frame's line: the old frames are already
    // deleted in the script, the new ones not all written, the COMMIT never comes.
    ASSERT_TRUE(brevian_home::plantTool(sshd, QStringLiteral("base64"), "#!/bin/sh\n/usr/bin/base64 \"$@\" | head -n 5\n"));
    EXPECT_EQ(storeFailureOf(store.save(QStringLiteral("grab"), {{1, {1, 1, 1, 1, 1, 1}}, {2, {2, 2, 2, 2, 2, 2}}})),
              QStringLiteral("保存动作组失败，请检查设备连接后重试。"));
    // The times 1000, 0 and 833 belong to the first save. SQLite rolls back a transaction that was
    // never committed, so the deletion is undone together with the new rows.
    EXPECT_EQ(brevian_home::sqliteLines(folder + QStringLiteral("/grab.d6a"),
                                        QStringLiteral("SELECT Time FROM ActionGroup ORDER BY [Index]")),
              (QStringList{QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("833")}));
    // A failed operation has to close its connection as well.
    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshd.port()) == 0; }, 10000));
}

TEST_F(BrevianActionGroupStoreCutOff, AReadWhoseInterpreterFailsAfterPrintingRowsFails)
{
    BrevianActionGroupStore store(login->login);
    awaitTask(store.save(QStringLiteral("grab"), storeSampleRows()));
    // The printed row is well formed, so the output alone looks like a group of one frame. Only
    // the exit status of 1 and the text on stderr tell that something went wrong.
    ASSERT_TRUE(brevian_home::plantTool(sshd, QStringLiteral("python3"),
                                        "#!/bin/sh\necho '1000|500|500|500|500|500|200'\necho 'disk I/O error' >&2\nexit 1\n"));
    try {
        awaitTask(store.read(QStringLiteral("grab")));
        ADD_FAILURE() << "the partial rows were taken for the group";
    } catch (const BrevianActionGroupException &error) {
        // message() keeps the plain sentence, while toString() appends in brackets what the tool
        // wrote to stderr.
        EXPECT_EQ(error.message(), QStringLiteral("读取动作组失败，请检查设备连接后重试。"));
        EXPECT_EQ(error.toString(), QStringLiteral("读取动作组失败，请检查设备连接后重试。 (disk I/O error)"));
    }
    EXPECT_TRUE(pollUntil([&] { return establishedConnectionsTo(sshd.port()) == 0; }, 10000));
}

TEST_F(BrevianActionGroupStoreCutOff, AnUnreachableRobotIsTheSshLayersFailure)
{
    SshShellLogin unreachable = login->login;
    unreachable.port = SshdFixture::freeLoopbackPort();
    BrevianActionGroupStore store(unreachable);
    // Only the SSH layer's exception is caught, so a failure rewrapped as a store exception would
    // escape and fail the test.
    try {
        awaitTask(store.list(), 30000);
        ADD_FAILURE() << "listed without a server";
    } catch (const SshConnectionException &) {
    }
    // The search never reached a disk, so no folder may be reported, not even the usual one in the
    // home.
    EXPECT_FALSE(store.folder().has_value());
}

} // namespace
