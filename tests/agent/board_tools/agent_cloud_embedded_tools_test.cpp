/*
 * Tests the cloud tool executor against a loopback HTTP server, with its mirror and local firmware
 * store in a temporary folder. The fixture builds the executor with a flash callback that records
 * image bytes instead of writing to a board. A test routes canned answers, runs a tool or calls
 * the executor directly, then inspects the result, the recorded requests or the files on disk.
 * Tool calls report service failures as unsuccessful results, whereas the workspace calls throw.
 * The last test feeds path-like ids and names through loading, downloading, flashing and deleting,
 * and compares the folder before and after.
 */
#include "agent/board_tools/agent_cloud_embedded_tools.h"

#include "agent/board_tools/agent_cloud_workspace_exception.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Response = LoopbackHttpServer::Response;

Response json(int status, const Json &body)
{
    Response response;
    response.status = status;
    response.body = QByteArray::fromStdString(body.dump());
    response.contentType = "application/json";
    return response;
}

Response bytes(QByteArray body)
{
    Response response;
    response.body = std::move(body);
    return response;
}

// Builds a firmware entry as the service and the local manifest spell it. With two images the
// offsets are 0x1000 and 0x2000 and the names 0_x.bin and 1_x.bin, so files written by a test must
// use those names to be found. The total of 10 bytes is fixed and does not follow the image
// contents.
Json record(const char *id, const char *label, qint64 createdAt, int images)
{
    Json artifacts = Json::array();
    for (int position = 0; position < images; ++position)
        artifacts.push_back(Json{{"offset", 0x1000 * (position + 1)}, {"role", "app"}, {"name", std::to_string(position) + "_x.bin"}});
    return Json{{"id", id}, {"label", label}, {"createdAt", createdAt}, {"totalBytes", 10}, {"artifacts", artifacts}};
}

// The executor of session "s1" against a loopback stand-in of the build service; the
// mirror and the session's earlier local store live in a scratch folder.
class AgentCloudEmbeddedToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.isValid());
        // The canonical form matters because the last test compares resolved file paths with paths
        // built from this base.
        base_ = QDir(scratch_.path()).canonicalPath();
        mirror_ = awaitTask(openCloudMirror(QStringLiteral("p1"), QStringLiteral("s1"), base_));
        // Only the path is set here. The folder comes into being when a test calls writeLocal, so
        // the other tests run without a local store.
        localStore_ = base_ + QStringLiteral("/p1/s1/.orvexdeck-firmwares");
        // Gives record loading a valid empty list by default; tests that need firmware replace
        // this route.
        server_.route(QStringLiteral("/v1/sessions/s1/firmwares"), json(200, Json{{"firmwares", Json::array()}}));
        tools_ = makeTools({});
    }

    // Tests call this again to swap in an executor with shorter limits. The new one shares the
    // mirror, server and local store with the old one, and its callbacks write to the same
    // flashed_ and changes_ members.
    std::unique_ptr<AgentCloudEmbeddedTools> makeTools(AgentCloudEmbeddedTools::Limits limits)
    {
        auto flash = [this](QList<AgentBuildArtifact> artifacts) -> QCoro::Task<QString> {
            QList<QByteArray> contents;
            for (const AgentBuildArtifact &artifact : artifacts) {
                QFile file(artifact.file);
                // The marker makes an absent image show up as a content mismatch instead of
                // passing for an empty file.
                contents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>"));
            }
            // One entry is added per flash, holding the image contents in the order they were
            // handed over, so a test can check both the number of flashes and their bytes.
            flashed_.append(contents);
            co_return QStringLiteral("烧录完成");
        };
        QUrl address = server_.baseUrl();
        // A base address with surplus slashes must still produce requests such as
        // /v1/sessions/s1/firmwares, because the routes match that exact form.
        address.setPath(QStringLiteral("///"));
        auto tools = std::make_unique<AgentCloudEmbeddedTools>(address, QStringLiteral("ESP32"), localStore_, *mirror_, flash,
                                                               QStringLiteral("s1"), QStringLiteral("tok-1"), limits);
        tools->onFirmwareRecordsChanged = [this] { ++changes_; };
        return tools;
    }

    AgentToolResult run(const char *name, Json arguments = Json::object(),
                        std::shared_ptr<CancelSignal> cancelSignal = nullptr)
    {
        // The fixed call id is what the first test expects to find again in the result and in the
        // request header.
        return awaitTask(tools_->execute(AgentToolCall{QStringLiteral("call-7"), QString::fromLatin1(name), std::move(arguments)},
                                         std::move(cancelSignal)));
    }

    void writeLocal(const QString &relative, const QByteArray &bytes)
    {
        // Opening a file for writing does not create its parent folders, so they are made first.
        QDir().mkpath(QFileInfo(localStore_ + QLatin1Char('/') + relative).path());
        QFile file(localStore_ + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QStringList labels() const
    {
        QStringList names;
        for (const AgentFirmwareRecord &record : tools_->firmwareRecords())
            names << record.label;
        return names;
    }

    QTemporaryDir scratch_;
    QString base_;
    QString localStore_;
    std::optional<AgentEmbeddedWorkspace> mirror_;
    LoopbackHttpServer server_;
    // Declared after the scratch folder, the mirror and the server, so the executor is destroyed
    // before them.
    std::unique_ptr<AgentCloudEmbeddedTools> tools_;
    QList<QList<QByteArray>> flashed_;
    int changes_ = 0;
};

TEST_F(AgentCloudEmbeddedToolsTest, SessionToolsAnswerFromTheServiceWithEveryFailureSpelledOut)
{
    const QString tool = QStringLiteral("/v1/sessions/s1/tools/read_file");
    // Success requires a JSON true: a missing flag and the string "true" both count as failure,
    // though the content is still passed on, and the number 12 becomes the text "12". A 409 is
    // turned into a busy message with the build id or a placeholder for it. The last four bodies
    // are malformed JSON, a bare string instead of an object, a byte that is not valid UTF-8, and
    // HTML; they share one message.
    const std::tuple<Response, const char *, bool> cases[] = {
        {json(200, Json{{"success", true}, {"content", "int x;"}}), "int x;", true},
        {json(200, Json{{"content", "partial"}}), "partial", false},
        {json(200, Json{{"success", "true"}, {"content", 12}}), "12", false},
        {json(409, Json{{"buildId", "b-42"}}), "该会话正在编译中（buildId b-42），请等它结束。", false},
        {json(409, Json::object()), "该会话正在编译中（buildId 未知），请等它结束。", false},
        {json(500, Json{{"error", "磁盘已满"}}), "构建服务返回 500：磁盘已满", false},
        {bytes("not json"), "构建服务返回了无法解析的内容。", false},
        {bytes("\"a string\""), "构建服务返回了无法解析的内容。", false},
        {bytes("{\"content\":\"\xff\"}"), "构建服务返回了无法解析的内容。", false},
        {bytes("<html>"), "构建服务返回了无法解析的内容。", false},
    };
    for (const auto &[response, output, success] : cases) {
        // Routing the same path again replaces the previous answer, so the cases run one after
        // another on a single executor.
        server_.route(tool, response, "POST");
        const AgentToolResult result = run("read_file", Json{{"path", "a.ino"}});
        EXPECT_EQ(result.output, QString::fromUtf8(output));
        EXPECT_EQ(result.success, success) << output;
        EXPECT_EQ(result.call.id, QStringLiteral("call-7"));
    }
    const LoopbackHttpServer::Recorded &last = server_.requests().last();
    EXPECT_EQ(last.path, tool);
    EXPECT_EQ(last.headers.value("authorization"), "Bearer tok-1");
    EXPECT_EQ(last.headers.value("content-type"), "application/json");
    EXPECT_EQ(last.headers.value("x-tool-call-id"), "call-7");

    // Not capped: the service's text arrives whole.
    server_.route(tool, json(200, Json{{"success", true}, {"content", std::string(100000, 'a')}}), "POST");
    EXPECT_EQ(run("read_file", Json{{"path", "a.ino"}}).output.size(), 100000);

    server_.removeRoute(tool, "POST");
    // With the route gone the server answers 404 without an error text the executor can use, so
    // the message ends after the colon.
    EXPECT_EQ(run("read_file", Json{{"path", "a.ino"}}).output, QStringLiteral("构建服务返回 404："));
}

TEST_F(AgentCloudEmbeddedToolsTest, UnreachableSlowAndStoppedRequests)
{
    // The server accepts these requests but sends no answer, which leaves a timeout or a cancel as
    // the way out.
    Response silent;
    silent.neverAnswer = true;
    server_.route(QStringLiteral("/v1/sessions/s1/tools/build"), silent, "POST");
    server_.route(QStringLiteral("/v1/sessions/s1/tools/list_sketches"), silent, "POST");
    AgentCloudEmbeddedTools::Limits limits;
    // Short enough to keep the test quick; it bounds the list_sketches call below.
    limits.tool = std::chrono::milliseconds(300);
    tools_ = makeTools(limits);
    EXPECT_EQ(run("list_sketches").output, QStringLiteral("无法联系构建服务：请求超时。"));

    // The turn's stop ends a build request that would otherwise wait for minutes.
    auto stop = std::make_shared<CancelSignal>();
    QTimer watch;
    // Polls every 5 ms and fires the stop once the server has seen the build request. Firing
    // earlier would test a call cancelled before it was sent, not one waiting for its answer.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (server_.requestCount(QStringLiteral("/v1/sessions/s1/tools/build")) > 0)
            stop->fire();
    });
    watch.start(5);
    EXPECT_THROW(run("build", Json{{"name", "x"}}, stop), AgentOperationCancelled);
    // The signal has already fired, so flash must end with the same exception and not with an
    // ordinary failed result.
    EXPECT_THROW(run("flash", Json::object(), stop), AgentOperationCancelled);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening briefly obtains a port that was free, and closing it makes a connection there
    // fail. The number has to be read before close(), since a server that is not listening reports
    // port 0.
    QUrl nowhere = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    // The flash callback is left empty, which is acceptable because neither call made on this
    // executor flashes anything.
    AgentCloudEmbeddedTools offline(nowhere, QString(), localStore_, *mirror_, {}, QStringLiteral("s1"), QString());
    const AgentToolResult refused =
        awaitTask(offline.execute(AgentToolCall{QStringLiteral("c"), QStringLiteral("find_files"), Json{{"pattern", "a"}}}));
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.output.startsWith(QStringLiteral("无法联系构建服务："))) << refused.output.toStdString();
    // The same lost connection surfaces differently here: a tool call returns it as text, while
    // the file listing has no result to carry it and throws.
    EXPECT_THROW(awaitTask(offline.listWorkspaceFiles()), AgentCloudWorkspaceException);
}

// Covers merging by id, ordering by creation time and the dropping of unusable entries, then
// repeats the load with a failing service.
TEST_F(AgentCloudEmbeddedToolsTest, RecordsMergeTheSessionsLocalStoreWithTheServiceNewestFirst)
{
    writeLocal(QStringLiteral("fw_a/0_x.bin"), "A");
    writeLocal(QStringLiteral("fw_b/0_x.bin"), "B");
    writeLocal(QStringLiteral("fw_gone/1_x.bin"), "only the second");
    // The record fw_gone claims two images but only 1_x.bin was written, so it must be left out
    // even though 4000 makes it the newest local entry.
    const Json local = Json::array({record("fw_a", "本地甲", 1000, 1), record("fw_b", "本地乙", 3000, 1),
                                    record("fw_gone", "缺文件", 4000, 2)});
    writeLocal(QStringLiteral("manifest.json"), QByteArray::fromStdString(local.dump()));
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares"),
                  json(200, Json{{"firmwares", Json::array({record("fw_b", "云端乙", 3000, 1), record("fw_c", "云端丙", 2000, 1),
                                                            "junk", record("..", "逃逸", 9000, 1)})}}));
    awaitTask(tools_->ensureFirmwareRecordsLoaded());
    // The service's fw_b replaces the local one with the same id. The creation times then give
    // 3000, 2000, 1000. The string entry is not a record, and the id ".." is rejected although its
    // time of 9000 would have put it first.
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("云端乙"), QStringLiteral("云端丙"), QStringLiteral("本地甲")}));
    EXPECT_EQ(tools_->firmwareRecords().last().artifacts.first().file, localStore_ + QStringLiteral("/fw_a/0_x.bin"));
    // The winning service record points into the mirror's store, even though a local copy of fw_b
    // exists on disk.
    EXPECT_EQ(tools_->firmwareRecords().first().artifacts.first().file,
              tools_->firmwareStorePath() + QStringLiteral("/fw_b/0_x.bin"));
    // A lower bound, because the test requires a notification but does not fix how many a load
    // sends.
    EXPECT_GE(changes_, 1);

    // A failing service keeps the local records.
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares"), json(503, Json{{"error", "x"}}));
    awaitTask(tools_->ensureFirmwareRecordsLoaded());
    // With no service records to merge, fw_c disappears and fw_b shows its local label again, so a
    // reload starts from the local store and does not keep the earlier merge.
    EXPECT_EQ(labels(), (QStringList{QStringLiteral("本地乙"), QStringLiteral("本地甲")}));
}

TEST_F(AgentCloudEmbeddedToolsTest, FlashDownloadsTheRecordsImagesIntoTheMirrorFirst)
{
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares"),
                  json(200, Json{{"firmwares", Json::array({record("fw_new", "问候", 5000, 2), record("fw_old", "旧", 10, 1)})}}));
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares/fw_new/artifacts/0"), bytes("boot-image"));
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares/fw_new/artifacts/1"), bytes(QByteArray(70000, '\x5a')));
    // No records were loaded beforehand, so flash has to fetch the list itself before it can
    // resolve the name. The corner brackets around the name must not prevent the match with the
    // plain label.
    const AgentToolResult flashed = run("flash", Json{{"name", "「问候」"}});
    EXPECT_TRUE(flashed.success) << flashed.output.toStdString();
    ASSERT_EQ(flashed_.size(), 1);
    EXPECT_EQ(flashed_.first(), (QList<QByteArray>{"boot-image", QByteArray(70000, '\x5a')}));
    const QString folder = tools_->firmwareStorePath() + QStringLiteral("/fw_new");
    // An exact listing also proves that no temporary download file remains beside the finished
    // images.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("0_x.bin"), QStringLiteral("1_x.bin")}));

    // Already on disk: nothing is downloaded again.
    server_.clearRequests();
    run("flash", Json{{"name", "问候"}});
    EXPECT_EQ(server_.requestCount(QStringLiteral("/v1/sessions/s1/firmwares/fw_new/artifacts/0")), 0);

    // A refused image leaves nothing behind and the flash says the file is missing.
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares/fw_old/artifacts/0"), json(404, Json{{"error", "gone"}}));
    EXPECT_EQ(run("flash", Json{{"name", "旧"}}).output, QStringLiteral("固件文件已丢失，无法烧录。"));
    const QString old = tools_->firmwareStorePath() + QStringLiteral("/fw_old/0_x.bin");
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(old + QStringLiteral(".partial")));
    // The record created at time 10 sorts last, which makes it the one whose image was refused. A
    // refusal by the service gives false, unlike a transfer that breaks off, which throws in the
    // next test.
    EXPECT_FALSE(awaitTask(tools_->ensureArtifactsLocal(tools_->firmwareRecords().last())));
}

TEST_F(AgentCloudEmbeddedToolsTest, ABrokenDownloadNeverLeavesAPartialImage)
{
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares"),
                  json(200, Json{{"firmwares", Json::array({record("fw_cut", "断", 5000, 1)})}}));
    Response cut = bytes(QByteArray(50000, '\x11'));
    // The server sends 20000 of the 50000 bytes and then goes quiet, so the download has begun
    // when it stalls.
    cut.stallAfter = 20000;
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares/fw_cut/artifacts/0"), cut);
    AgentCloudEmbeddedTools::Limits limits;
    // Limits the silence during a download, which turns the stall into a failure after 400 ms.
    limits.downloadSilence = std::chrono::milliseconds(400);
    tools_ = makeTools(limits);
    // The replacement executor has not loaded any records, and first() below needs one.
    awaitTask(tools_->ensureFirmwareRecordsLoaded());
    EXPECT_THROW(awaitTask(tools_->ensureArtifactsLocal(tools_->firmwareRecords().first())), AgentCloudWorkspaceException);
    const QString folder = tools_->firmwareStorePath() + QStringLiteral("/fw_cut");
    // The listing covers temporary files as well as finished images, so the 20000 bytes received
    // must be gone under whatever name they had.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(flashed_.isEmpty());
}

TEST_F(AgentCloudEmbeddedToolsTest, FileTreeAndArchive)
{
    server_.route(QStringLiteral("/v1/sessions/s1/files"),
                  json(200, Json{{"files", Json::array({Json{{"path", "blink/blink.ino"}, {"size", 120.7}}, 5,
                                                        Json{{"path", "README.md"}}})}}));
    // A fractional size is cut down, 120.7 to 120, a missing size becomes 0, and the entry that is
    // not an object is skipped without failing the whole list.
    EXPECT_EQ(awaitTask(tools_->listWorkspaceFiles()),
              (QList<AgentWorkspaceFile>{{QStringLiteral("blink/blink.ino"), 120}, {QStringLiteral("README.md"), 0}}));
    // Turns the exception into its message so that the checks can compare texts. The marker makes
    // a call that did not throw fail the comparison visibly.
    const auto failure = [this]() -> QString {
        try {
            awaitTask(tools_->listWorkspaceFiles());
        } catch (const AgentCloudWorkspaceException &error) {
            return error.message();
        }
        return QStringLiteral("<none>");
    };
    // A bad entry inside the list is tolerated, but a value that is not a list at all is an error.
    server_.route(QStringLiteral("/v1/sessions/s1/files"), json(200, Json{{"files", "x"}}));
    EXPECT_EQ(failure(), QStringLiteral("构建服务返回了无法解析的文件列表。"));
    server_.route(QStringLiteral("/v1/sessions/s1/files"), json(403, Json{{"error", "无权访问"}}));
    EXPECT_EQ(failure(), QStringLiteral("构建服务返回 403：无权访问"));

    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(4000, '\x01');
    server_.route(QStringLiteral("/v1/sessions/s1/archive"), bytes(zip));
    // The archive has to come back byte for byte, including its non-text bytes.
    EXPECT_EQ(awaitTask(tools_->exportWorkspaceArchive()), zip);
    server_.route(QStringLiteral("/v1/sessions/s1/archive"), json(500, Json::object()));
    EXPECT_THROW(awaitTask(tools_->exportWorkspaceArchive()), AgentCloudWorkspaceException);
}

TEST_F(AgentCloudEmbeddedToolsTest, SessionCreationSendsThePackageAndReportsTheServicesError)
{
    server_.route(QStringLiteral("/v1/sessions"), json(200, Json::object()), "POST");
    const AgentCloudSessionPackage package{QStringLiteral("https://pkg/x.zip"), QStringLiteral("abc"),
                                           QStringLiteral("arduino"), QStringLiteral("esp32:esp32:esp32")};
    awaitTask(createAgentCloudSession(tools_->service(), QStringLiteral("s1"), QStringLiteral("p1"), package));
    EXPECT_EQ(server_.requestCount(QStringLiteral("/v1/sessions")), 1);
    // The service's own error text is reported without a prefix, and the status code is used when
    // the body has none. This differs from tool calls, which put the status in front of the text.
    const std::pair<Response, const char *> failures[] = {
        {json(400, Json{{"error", "包校验失败"}}), "包校验失败"},
        {json(502, Json::object()), "服务返回 502"},
    };
    for (const auto &[response, message] : failures) {
        server_.route(QStringLiteral("/v1/sessions"), response, "POST");
        try {
            awaitTask(createAgentCloudSession(tools_->service(), QStringLiteral("s1"), QStringLiteral("p1"), package));
            // Reached when the call returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no failure for " << message;
        } catch (const AgentCloudWorkspaceException &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
}

} // namespace

namespace {

// Every file and folder under root except those below skipped, with its bytes.
QMap<QString, QByteArray> snapshot(const QString &root, const QString &skipped)
{
    // The map is sorted by path, so two snapshots compare equal whatever order the directory walk
    // used.
    QMap<QString, QByteArray> entries;
    // Hidden entries are needed because the local store's folder name starts with a dot. Links are
    // not followed, so a link to a folder is listed without its contents.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // The added slash limits the skip to the folder's own contents; a sibling whose name
        // merely starts the same way is still recorded.
        if (path == skipped || path.startsWith(skipped + QLatin1Char('/')))
            continue;
        QFile file(path);
        // Entries that are not files get a marker, so a folder that appears or vanishes also
        // changes the snapshot.
        entries.insert(path, walk.fileInfo().isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>"));
    }
    return entries;
}

// Ids and names built from pieces that mean something to paths, URLs and shells.
QStringList hostileNames(int count)
{
    const QStringList pieces{QStringLiteral(".."), QStringLiteral("."), QStringLiteral("/"), QStringLiteral("\\"),
                             QStringLiteral("%2e%2e"), QStringLiteral("%2F"), QStringLiteral("~"), QStringLiteral("$HOME"),
                             QStringLiteral(" "), QStringLiteral("outside"), QStringLiteral("escape"), QStringLiteral("fw"),
                             QStringLiteral("名"), QStringLiteral("\n"), QStringLiteral("sentinel.txt"), QStringLiteral("*"),
                             QStringLiteral("manifest.json"), QStringLiteral("-"), QStringLiteral("a"), QString(QChar(0))};
    // The fixed seed gives the same names on each run, which makes a failure repeatable.
    QRandomGenerator random(20261215);
    // These seven cases are always present, including the empty name and the link planted by the
    // test. A count of 120 therefore adds 113 random ones.
    QStringList names{QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../outside"), QStringLiteral("/tmp"),
                      QStringLiteral("escape"), QStringLiteral("escape/../.."), QString()};
    while (names.size() < count) {
        QString name;
        // Gives one to six pieces; for example "..", "/" and "outside" join into a path that
        // climbs out of its folder.
        const int length = 1 + int(random.bounded(6));
        for (int index = 0; index < length; ++index)
            name += pieces[int(random.bounded(pieces.size()))];
        names << name;
    }
    return names;
}

} // namespace

// Checks effects on disk, not messages: everything outside the mirror's store is recorded, the
// hostile records go through each operation that writes or deletes, and the recording must then
// match. The store itself is examined separately, since downloads may legitimately change it.
TEST_F(AgentCloudEmbeddedToolsTest, HostileIdsAndNamesWriteOrDeleteNothingOutsideTheStore)
{
    // Things that must survive: a folder beside the mirror, the local store, and a link
    // inside the mirror's store that leads out of it.
    const QString outside = base_ + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile sentinel(outside + QStringLiteral("/sentinel.txt"));
    ASSERT_TRUE(sentinel.open(QIODevice::WriteOnly));
    sentinel.write("keep");
    sentinel.close();
    writeLocal(QStringLiteral("fw_local/0_x.bin"), "L");
    writeLocal(QStringLiteral("manifest.json"),
               QByteArray::fromStdString(Json::array({record("fw_local", "本地", 1, 1)}).dump()));
    const QString store = tools_->firmwareStorePath();
    QDir().mkpath(store);
    // If the id "escape" were accepted and the link followed, its image would land in
    // outside/0_x.bin, where the snapshot would reveal it.
    ASSERT_TRUE(QFile::link(outside, store + QStringLiteral("/escape")));

    const QStringList names = hostileNames(120);
    Json firmwares = Json::array();
    for (qsizetype index = 0; index < names.size(); ++index) {
        const std::string hostile = names[index].toStdString();
        // Hostile ids with a plain image name, and plain ids with hostile image names.
        for (const auto &[id, image] : {std::pair{hostile, std::string("0_x.bin")},
                                        std::pair{"fw_" + std::to_string(index), hostile}}) {
            // Each name produces two records, so 120 names give 240, one testing the folder part
            // of the path and the other the file part.
            firmwares.push_back(Json{{"id", id}, {"label", "L" + std::to_string(index)}, {"createdAt", index},
                                     {"artifacts", Json::array({Json{{"offset", 0}, {"name", image}}})}});
            // Encoding the id keeps a slash within it from splitting the URL into further
            // segments. The route serves a real body, so that a record that was accepted has
            // something to write.
            server_.route(QStringLiteral("/v1/sessions/s1/firmwares/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(id)))
                              + QStringLiteral("/artifacts/0"),
                          bytes("image"));
        }
    }
    server_.route(QStringLiteral("/v1/sessions/s1/firmwares"), json(200, Json{{"firmwares", firmwares}}));
    // Taken after the sentinel, the local store and the link are in place but before any record is
    // loaded, so later differences come from the executor.
    const QMap<QString, QByteArray> before = snapshot(base_, store);

    awaitTask(tools_->ensureFirmwareRecordsLoaded());
    for (const AgentFirmwareRecord &kept : tools_->firmwareRecords()) {
        // Records that survive loading must have an id usable as a single path component, because
        // the id names a folder in the store.
        EXPECT_TRUE(AgentEmbeddedWorkspace::isSafeComponent(kept.id)) << kept.id.toStdString();
        awaitTask(tools_->ensureArtifactsLocal(kept));
    }
    // Names are also tried as user input, whether or not a record matches. The results are
    // ignored, since a refusal and a success are equally acceptable here.
    for (const QString &name : names) {
        run("flash", Json{{"name", name.toStdString()}});
        awaitTask(tools_->deleteFirmwareRecord(name));
    }
    // The deletions above used the hostile names; this pass uses the ids of the records that
    // remain.
    for (const AgentFirmwareRecord &kept : tools_->firmwareRecords())
        awaitTask(tools_->deleteFirmwareRecord(kept.id));

    // Equality catches added, removed and altered entries alike. It includes the local store,
    // whose files must survive the deletions of records.
    EXPECT_EQ(snapshot(base_, store), before);
    // Whatever was written inside the store stayed there.
    QDirIterator inside(store, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (inside.hasNext()) {
        const QString path = inside.next();
        // Resolving links shows where a file really lies. The prefix test works because the store
        // path is built on the canonical base.
        EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(store + QLatin1Char('/'))) << path.toStdString();
    }
    // Deleting must not remove the link either; isSymLink looks at the link itself, not at the
    // folder it leads to.
    EXPECT_TRUE(QFileInfo(store + QStringLiteral("/escape")).isSymLink());
}
