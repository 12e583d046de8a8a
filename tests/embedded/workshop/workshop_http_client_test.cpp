#include "common/invalid_argument_exception.h"
#include "embedded/workshop/workshop_network_exception.h"
#include "workshop_test_support.h"

#include "support/json_fixture_text.h"
#include "support/task_outcome.h"

#include <algorithm>
#include <limits>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Expected whenever an error answer has no usable message of its own, and also when a publish
// answer holds no readable firmware.
const QString kUnavailable = QStringLiteral("创意工坊服务暂时不可用，请稍后重试。");
// Expected when a payload did arrive but is not strict base64, disagrees with the declared size,
// or exceeds the answer limit.
const QString kCorrupt = QStringLiteral("固件内容损坏，请联系发布者重新上传。");
// Expected when a successful download answer has no payload text at all: the field is absent,
// empty or not a string.
const QString kPayloadMissing = QStringLiteral("固件内容获取失败，请稍后重试。");
const QString kFirmwaresPath = QStringLiteral("/api/workshop/firmwares");

// The length is passed explicitly, so the bytes match the dumped text exactly. The dump is
// compact, without spaces, and the progress test relies on that when it predicts an answer's
// length.
QByteArray bytesOf(const Json &json)
{
    const std::string text = json.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Id, name and chip as texts are enough for a record to be kept by the list test; leaving one out
// or giving it another type is how the tests make a record unreadable.
Json firmwareRecord(const char *id, const char *chip = "esp32")
{
    return Json{{"id", id}, {"name", std::string("固件 ") + id}, {"chip", chip}};
}

// Fills the optional fields as well, so the publish test can check the complete set of JSON keys.
// The 5000-byte payload is the size the server is later expected to report, and the pictures carry
// different bytes so that mixing them up would show.
WorkshopPublishRequest publication()
{
    WorkshopPublishRequest request;
    request.name = QStringLiteral("点灯");
    request.description = QStringLiteral("闪烁 LED");
    request.chip = EmbeddedChipFamily::esp32s3;
    request.offset = 0x10000;
    request.erase = true;
    request.productIds = {QStringLiteral("zennic-uno")};
    request.payload = QByteArray(5000, '\xa5');
    request.cover = WorkshopImageUpload{QStringLiteral("image/jpeg"), QByteArray("cover-bytes")};
    request.images = {WorkshopImageUpload{QStringLiteral("image/png"), QByteArray("first")},
                      WorkshopImageUpload{QStringLiteral("image/webp"), QByteArray("second")}};
    return request;
}


// Awaits a call for its effect only (the result is checked elsewhere).
template<typename T>
QCoro::Task<> discard(QCoro::Task<T> task)
{
    // The task is a by-value parameter and so lives in this coroutine's frame until it is done. An
    // exception from the call passes through the co_await, which lets failureOf see it on a
    // discarded call too.
    co_await task;
}

// Records a download's progress reports in two lists that grow together, so entry i of both
// belongs to the same report.
struct ProgressLog {
    QList<qint64> received;
    QList<std::optional<qint64>> totals;

    // The returned function points back at this log, so the log has to stay in place and outlive
    // the download it is handed to.
    WorkshopApi::DownloadProgress callback()
    {
        return [this](qint64 count, std::optional<qint64> total) {
            received.append(count);
            totals.append(total);
        };
    }
};

// A loopback port whose accept queue is full and never drained: the kernel drops
// further connection requests, so a client's connect neither succeeds nor fails.
class FullBacklogPort {
public:
    FullBacklogPort()
    {
        // The port is left at 0 in the zeroed address, so the kernel picks a free one at bind;
        // getsockname then writes the chosen port back into the same address, which the filler
        // connects reuse.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        // With a backlog of 0, Linux still queues one finished connection, so three attempts are
        // more than enough to fill the queue. The sockets are non-blocking because a connect that
        // is left unanswered would otherwise hang this constructor.
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            // Kept open for the lifetime of the object: a closed filler would no longer be holding
            // the queue full.
            fillers_.push_back(filler);
        }
    }
    // The object has to outlive the client's attempt. Once the listener is closed, a connect is
    // refused at once instead of being left waiting.
    ~FullBacklogPort()
    {
        for (int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    // A loopback address, because the client refuses plain HTTP to other hosts before it tries to
    // connect.
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

private:
    int listener_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

} // namespace

// The list is read leniently: an entry that is unreadable is skipped and the rest keep their
// order, and a body without a usable list counts as an empty list, not as a failure.
TEST_F(WorkshopServiceTest, ListKeepsTheObjectsThatReadAsFirmware)
{
    struct Case {
        const char *name;
        QByteArray body;
        QStringList ids;
    };
    // Of the five entries, b has no chip, the third has a number as its id and the fourth is a
    // plain string, which leaves a and c.
    const Json mixed = Json{{"firmwares",
                             Json::array({firmwareRecord("a"), Json{{"id", "b"}, {"name", "无芯片"}},
                                          Json{{"id", 3}, {"name", "数字编号"}, {"chip", "avr"}}, "not an object",
                                          firmwareRecord("c")})}};
    const std::vector<Case> cases = {
        {"mixed list", bytesOf(mixed), {"a", "c"}},
        {"not a list", R"({"firmwares": {"a": 1}})", {}},
        {"missing", R"({"ok": true})", {}},
        {"empty body", "", {}},
        {"not JSON", "<html>ok</html>", {}},
        {"a JSON list, not an object", "[1, 2]", {}},
    };
    for (const Case &c : cases) {
        service.script("GET", kFirmwaresPath, 200, c.body);
        QStringList ids;
        for (const WorkshopFirmware &firmware : awaitTask(client->listFirmwares(token)))
            ids.append(firmware.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// Runs the operations one by one against a seeded firmware and compares the recorded request with
// the expected row. The rows share that firmware and run in order, so the one that deletes it has
// to stay last.
TEST_F(WorkshopServiceTest, EveryOperationSendsItsMethodPathAndHeaders)
{
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), QByteArray("image"), QStringLiteral("ada"));
    service.setWorkshopMedia(id, QStringLiteral("m1"), QByteArray("\x89PNG"));
    // Posted before the table is built, because the comment's id becomes part of the path expected
    // from the delete comment row.
    const QString comment = awaitTask(client->postComment(QStringLiteral("好用"), id, token)).id;

    struct Case {
        const char *name;
        // Stored as a function rather than a task, since a QCoro task starts running as soon as it
        // is created. The request is thus sent inside the loop, after the recorder was cleared.
        std::function<QCoro::Task<>()> call;
        QByteArray method;
        QString path;
        // False for the media request, which is expected to send no content type; a missing header
        // reads as an empty byte array.
        bool jsonContentType;
    };
    const std::vector<Case> cases = {
        {"list", [&] { return discard(client->listFirmwares(token)); }, "GET", kFirmwaresPath, true},
        {"media", [&] { return discard(client->fetchMedia(id, QStringLiteral("m1"), 600, token)); }, "GET",
         kFirmwaresPath + "/fw1/media/m1", false},
        {"comments", [&] { return discard(client->listComments(id, token)); }, "GET", kFirmwaresPath + "/fw1/comments",
         true},
        {"comment", [&] { return discard(client->postComment(QStringLiteral("再来"), id, token)); }, "POST",
         kFirmwaresPath + "/fw1/comments", true},
        {"delete comment", [&] { return client->deleteComment(comment, token); }, "DELETE",
         "/api/workshop/comments/" + comment, true},
        {"like", [&] { return discard(client->setLike(id, true, token)); }, "PUT", kFirmwaresPath + "/fw1/like", true},
        {"unlike", [&] { return discard(client->setLike(id, false, token)); }, "DELETE", kFirmwaresPath + "/fw1/like",
         true},
        {"download", [&] { return discard(client->download(id, 0, {}, token)); }, "GET", kFirmwaresPath + "/fw1/payload",
         true},
        {"publish", [&] { return discard(client->publish(publication(), token)); }, "POST", kFirmwaresPath, true},
        {"delete", [&] { return client->deleteFirmware(id, token); }, "DELETE", kFirmwaresPath + "/fw1", true},
    };
    for (const Case &c : cases) {
        service.clearRequests();
        awaitTask(c.call());
        // Asserted rather than expected, because front() on an empty list is invalid. It also
        // shows that an operation costs exactly one request.
        ASSERT_EQ(service.requests().size(), 1) << c.name;
        const FakeAccountService::Recorded &sent = service.requests().front();
        EXPECT_EQ(sent.method, c.method) << c.name;
        EXPECT_EQ(sent.path, c.path) << c.name;
        EXPECT_EQ(sent.headers.value("authorization"), "Bearer " + token.toUtf8()) << c.name;
        EXPECT_EQ(sent.headers.value("content-type"),
                  c.jsonContentType ? QByteArray("application/json; charset=utf-8") : QByteArray())
            << c.name;
    }
}

// Follows one firmware through its life with two users: token belongs to ada, who publishes, and
// bobToken to bob. Later steps build on the state the earlier ones left in the service.
TEST_F(WorkshopServiceTest, PublishedFirmwareIsLikedCommentedDownloadedAndDeleted)
{
    const WorkshopPublishRequest request = publication();
    const WorkshopFirmware published = awaitTask(client->publish(request, token));
    // The latest request to this path is the publish itself. The key list is compared in order, so
    // adding, dropping or moving a field in the request body fails here.
    const Json sent = service.requestsTo(kFirmwaresPath).back().json();
    EXPECT_EQ(keysOf(sent), (std::vector<std::string>{"name", "description", "chip", "offset", "erase", "productIds",
                                                      "payload", "cover", "images"}));
    EXPECT_EQ(sent["chip"], "esp32s3");
    EXPECT_EQ(sent["payload"], request.payload.toBase64().toStdString());
    EXPECT_EQ(published.username, "ada");
    EXPECT_EQ(published.status, "pending");
    EXPECT_EQ(published.size, 5000);
    EXPECT_EQ(published.chipFamily(), EmbeddedChipFamily::esp32s3);
    ASSERT_TRUE(published.cover);
    // Asserted because the next step takes the picture at index 1, the second one published.
    ASSERT_EQ(published.images.size(), 2);

    // Pictures come back as the bytes that were published, asked for at their width.
    EXPECT_EQ(awaitTask(client->fetchMedia(published.id, published.images.at(1).id, 600, token)), "second");
    EXPECT_EQ(service.requests().back().query.queryItemValue(QStringLiteral("w")), "600");

    const QList<WorkshopFirmware> listed = awaitTask(client->listFirmwares(token));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front(), published);

    // The flag belongs to the caller and the count to the firmware: bob's like makes 1, ada's
    // makes 2, and when bob takes his back he gets false with the 1 that is still ada's.
    EXPECT_EQ(awaitTask(client->setLike(published.id, true, bobToken)), (WorkshopLikeState{true, 1}));
    EXPECT_EQ(awaitTask(client->setLike(published.id, true, token)), (WorkshopLikeState{true, 2}));
    EXPECT_EQ(awaitTask(client->setLike(published.id, false, bobToken)), (WorkshopLikeState{false, 1}));
    // Listing as ada must agree with the like answers: her own like is the one remaining.
    const WorkshopFirmware mine = awaitTask(client->listFirmwares(token)).front();
    EXPECT_TRUE(mine.likedByMe);
    EXPECT_EQ(mine.likes, 1);

    const WorkshopComment posted = awaitTask(client->postComment(QStringLiteral("好用！"), published.id, bobToken));
    EXPECT_EQ(posted.username, "bob");
    EXPECT_EQ(posted.body, "好用！");
    EXPECT_FALSE(posted.id.isEmpty()); // the fake's ids are numbers: read as decimal text
    EXPECT_EQ(awaitTask(client->listComments(published.id, token)), QList<WorkshopComment>{posted});
    // Ada owns the firmware but not the comment, and that is not enough to delete it. The server's
    // own message and code reach the caller.
    const auto notMine = failureOf<AuthClientException>(client->deleteComment(posted.id, token));
    ASSERT_TRUE(notMine);
    EXPECT_EQ(notMine->message(), "只能删除自己的评论。");
    EXPECT_EQ(notMine->code(), "forbidden");
    awaitTask(client->deleteComment(posted.id, bobToken));
    EXPECT_TRUE(awaitTask(client->listComments(published.id, token)).isEmpty());

    // Passing the published size turns on the length check, so this compares the decoded 5000
    // bytes as well as their count.
    EXPECT_EQ(awaitTask(client->download(published.id, published.size, {}, bobToken)), request.payload);

    const auto notBobs = failureOf<AuthClientException>(client->deleteFirmware(published.id, bobToken));
    ASSERT_TRUE(notBobs);
    EXPECT_EQ(notBobs->code(), "forbidden");
    awaitTask(client->deleteFirmware(published.id, token)); // answered 204 without a body
    EXPECT_FALSE(service.hasWorkshopFirmware(published.id));
    EXPECT_TRUE(awaitTask(client->listFirmwares(token)).isEmpty());
}

// Crosses four operations with five error answers, to show that the same rules apply to JSON
// calls, pictures and downloads. Message and code are judged separately: an empty message falls
// back to the general text while the code "bad" is still kept.
TEST_F(WorkshopServiceTest, RefusalsCarryTheServersMessageAndCodeOrTheGeneralText)
{
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), QByteArray("image"), QStringLiteral("ada"));
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QByteArray contentType;
        QString message;
        // Empty when the answer has no code in text form; the number 7 in the fourth row is
        // dropped, not turned into text.
        std::optional<QString> code;
    };
    const std::vector<Case> cases = {
        {"message and code", 409, R"({"error":"duplicate","message":"同名固件已存在。"})", "application/json",
         QStringLiteral("同名固件已存在。"), QStringLiteral("duplicate")},
        {"HTML 500", 500, "<html><body>Internal Server Error</body></html>", "text/html", kUnavailable, std::nullopt},
        {"empty message", 400, R"({"error":"bad","message":""})", "application/json", kUnavailable,
         QStringLiteral("bad")},
        {"message not a text", 400, R"({"message":["x"],"error":7})", "application/json", kUnavailable, std::nullopt},
        {"empty 503", 503, "", "", kUnavailable, std::nullopt},
    };
    const auto operations = std::vector<std::pair<const char *, std::function<QCoro::Task<>()>>>{
        {"list", [&] { return discard(client->listFirmwares(token)); }},
        {"media", [&] { return discard(client->fetchMedia(id, QStringLiteral("m1"), 600, token)); }},
        {"delete", [&] { return client->deleteFirmware(id, token); }},
        {"download", [&] { return discard(client->download(id, 5, {}, token)); }},
    };
    // Runs parallel to operations: entry i is the route that operation i requests. A new operation
    // needs its route at the same position, or the script would cover the wrong path.
    const std::vector<std::pair<QByteArray, QString>> routes = {{"GET", kFirmwaresPath},
                                                                {"GET", kFirmwaresPath + "/fw1/media/m1"},
                                                                {"DELETE", kFirmwaresPath + "/fw1"},
                                                                {"GET", kFirmwaresPath + "/fw1/payload"}};
    for (std::size_t i = 0; i < operations.size(); ++i) {
        for (const Case &c : cases) {
            service.clearScripts();
            service.script(routes[i].first, routes[i].second, c.status, c.body, c.contentType);
            const auto failure = failureOf<AuthClientException>(operations[i].second());
            ASSERT_TRUE(failure) << operations[i].first << ": " << c.name;
            EXPECT_EQ(failure->message(), c.message) << operations[i].first << ": " << c.name;
            EXPECT_EQ(failure->code(), c.code) << operations[i].first << ": " << c.name;
        }
    }

    // With the scripts gone the service answers by itself, and a token it does not know yields its
    // sign-in message and the unauthorized code.
    service.clearScripts();
    const auto signedOut = failureOf<AuthClientException>(client->listFirmwares(QStringLiteral("stale-token")));
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->code(), "unauthorized");
    EXPECT_EQ(signedOut->message(), "登录已过期，请重新登录。");
}

// Counterpart of the malformed answers test: for likes, comment lists and deletions, a 2xx status
// decides success and an unreadable body reads as default values.
TEST_F(WorkshopServiceTest, EmptySuccessfulAnswersAreSuccessesWithNothingInThem)
{
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), QByteArray("image"), QStringLiteral("ada"));
    service.script("PUT", kFirmwaresPath + "/fw1/like", 200, "");
    EXPECT_EQ(awaitTask(client->setLike(id, true, token)), (WorkshopLikeState{false, 0}));
    // Values of the wrong type are not converted: the texts "3" and "true" leave the count at 0
    // and the flag at false.
    service.script("PUT", kFirmwaresPath + "/fw1/like", 200, R"({"likes": "3", "likedByMe": "true"})");
    EXPECT_EQ(awaitTask(client->setLike(id, true, token)), (WorkshopLikeState{false, 0}));
    service.script("GET", kFirmwaresPath + "/fw1/comments", 200, "not json");
    EXPECT_TRUE(awaitTask(client->listComments(id, token)).isEmpty());
    // No comment 5 was created here; the script supplies the answer, a 204 with neither body nor
    // content type.
    service.script("DELETE", QStringLiteral("/api/workshop/comments/5"), 204, "", "");
    awaitTask(client->deleteComment(QStringLiteral("5"), token));
    service.script("DELETE", kFirmwaresPath + "/fw1", 200, "");
    awaitTask(client->deleteFirmware(id, token));
    EXPECT_TRUE(service.hasWorkshopFirmware(id)) << "the scripted answer stood in for the server";
}

// These operations must hand something back, so a 2xx answer without it is a failure carrying the
// operation's own text. No code is set, since the server reported no error.
TEST_F(WorkshopServiceTest, MalformedSuccessfulAnswersFailWithTheOperationsText)
{
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), QByteArray("image"), QStringLiteral("ada"));
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        QByteArray body;
        std::function<QCoro::Task<>()> call;
        QString message;
    };
    const auto comment = [&] { return discard(client->postComment(QStringLiteral("hi"), id, token)); };
    const auto publish = [&] { return discard(client->publish(publication(), token)); };
    const auto download = [&] { return discard(client->download(id, 0, {}, token)); };
    // Declares 4 bytes while the scripted payload decodes to 3; the plain download passes 0, which
    // declares no size and skips that comparison.
    const auto downloadSized = [&] { return discard(client->download(id, 4, {}, token)); };
    const QString comments = kFirmwaresPath + "/fw1/comments";
    const QString payload = kFirmwaresPath + "/fw1/payload";
    // The base64 rows are near misses of valid text: QQ lacks its padding (QQ== would be the
    // letter A), one has a blank inside, and one uses the URL-safe minus sign. A lenient decoder
    // would accept or skip these, so they pin strict decoding.
    const std::vector<Case> cases = {
        {"comment missing", "POST", comments, R"({"ok": true})", comment, QStringLiteral("评论发布失败，请稍后重试。")},
        {"comment not an object", "POST", comments, R"({"comment": "hi"})", comment,
         QStringLiteral("评论发布失败，请稍后重试。")},
        {"firmware missing", "POST", kFirmwaresPath, R"({})", publish, kUnavailable},
        {"firmware without a chip", "POST", kFirmwaresPath, R"({"firmware": {"id": "x", "name": "n"}})", publish,
         kUnavailable},
        {"payload missing", "GET", payload, R"({})", download, kPayloadMissing},
        {"payload empty", "GET", payload, R"({"payload": ""})", download, kPayloadMissing},
        {"payload not a text", "GET", payload, R"({"payload": 12})", download, kPayloadMissing},
        {"payload unpadded", "GET", payload, R"({"payload": "QQ"})", download, kCorrupt},
        {"payload with a blank", "GET", payload, R"({"payload": "QU JD"})", download, kCorrupt},
        {"payload URL-safe", "GET", payload, R"({"payload": "QU-D"})", download, kCorrupt},
        {"payload shorter than its size", "GET", payload, R"({"payload": "QUJD"})", downloadSized, kCorrupt},
    };
    for (const Case &c : cases) {
        service.clearScripts();
        // Status 201 is used for the GET rows too, so the failures come from the body and not from
        // the status.
        service.script(c.method, c.path, 201, c.body);
        const auto failure = failureOf<AuthClientException>(c.call());
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->message(), c.message) << c.name;
        EXPECT_FALSE(failure->code()) << c.name;
    }
    service.clearScripts();
    // QUJD decodes to the 3 bytes ABC. The one script serves both downloads, as the seeded image
    // has other content.
    service.script("GET", payload, 200, R"({"payload": "QUJD"})");
    EXPECT_EQ(awaitTask(client->download(id, 3, {}, token)), "ABC");
    EXPECT_EQ(awaitTask(client->download(id, 0, {}, token)), "ABC") << "no size given: any length";
}

// Checks progress once with an announced length and once with chunked framing, where the total has
// to stay unknown in all reports.
TEST_F(WorkshopServiceTest, DownloadReportsEveryPieceWithTheLengthOnlyWhenTheServerGaveIt)
{
    QByteArray image(96 * 1024, Qt::Uninitialized);
    // A changing byte pattern, so pieces that are lost or joined in the wrong order are likely to
    // show when the image is compared.
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), image, QStringLiteral("bob"));
    // Progress counts the bytes of the JSON answer. The 98304 image bytes become 131072 base64
    // characters, and the 14 characters of the object around them bring the answer to 131086.
    const qint64 answerLength = bytesOf(Json{{"payload", image.toBase64().toStdString()}}).size();

    for (const auto framing : {FakeAccountService::PayloadFraming::ContentLength, FakeAccountService::PayloadFraming::Chunked}) {
        const bool lengthKnown = framing == FakeAccountService::PayloadFraming::ContentLength;
        service.setPayloadFraming(framing);
        ProgressLog log;
        EXPECT_EQ(awaitTask(client->download(id, image.size(), log.callback(), token)), image);
        ASSERT_GE(log.received.size(), 2) << "several pieces, several reports";
        EXPECT_EQ(log.received.back(), answerLength) << "counts the answer, not the image";
        EXPECT_TRUE(std::is_sorted(log.received.begin(), log.received.end()));
        for (const std::optional<qint64> &total : log.totals)
            EXPECT_EQ(total, lengthKnown ? std::optional<qint64>(answerLength) : std::nullopt);
    }
}

// Pins the largest answer a download may read for a declared size, then shows that limit stopping
// an oversized answer under both framings.
TEST_F(WorkshopServiceTest, DownloadReadsNoMoreThanTheDeclaredSizeAllows)
{
    // Zero and negative sizes count as undeclared and get the 12 MiB ceiling.
    EXPECT_EQ(WorkshopHttpClient::payloadAnswerLimit(0), 12 * 1024 * 1024);
    EXPECT_EQ(WorkshopHttpClient::payloadAnswerLimit(-5), 12 * 1024 * 1024);
    // Base64 turns 3 MiB into 4 MiB, and 64 KiB is added on top. By the same sum 9 MiB would come
    // to 12 MiB plus 64 KiB, so the ceiling cuts it off.
    EXPECT_EQ(WorkshopHttpClient::payloadAnswerLimit(3 * 1024 * 1024), 4 * 1024 * 1024 + 64 * 1024);
    EXPECT_EQ(WorkshopHttpClient::payloadAnswerLimit(9 * 1024 * 1024), 12 * 1024 * 1024);
    // The largest possible size must end at the ceiling too, without the arithmetic overflowing on
    // the way.
    EXPECT_EQ(WorkshopHttpClient::payloadAnswerLimit(std::numeric_limits<qint64>::max()), 12 * 1024 * 1024);

    // The record says 30 KiB; the server sends 300 KiB.
    const QByteArray image(300 * 1024, 'x');
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), image, QStringLiteral("bob"));
    // 30 KiB becomes 40 KiB in base64, far below the 400 KiB that the 300 KiB image needs, so the
    // answer exceeds the limit under either framing.
    const qint64 limit = WorkshopHttpClient::payloadAnswerLimit(30 * 1024);
    for (const auto framing : {FakeAccountService::PayloadFraming::ContentLength, FakeAccountService::PayloadFraming::Chunked}) {
        service.setPayloadFraming(framing);
        ProgressLog log;
        const auto failure = failureOf<AuthClientException>(client->download(id, 30 * 1024, log.callback(), token));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), kCorrupt);
        for (qint64 count : log.received)
            EXPECT_LE(count, limit);
        // With chunked framing there is no length to judge beforehand, so some reports may come
        // before the refusal, but none above the limit.
        if (framing == FakeAccountService::PayloadFraming::ContentLength) {
            EXPECT_TRUE(log.received.isEmpty()) << "the announced length alone refuses the answer";
        }
    }
    // Without a declared size the 12 MiB ceiling still holds; within it the image is taken.
    EXPECT_EQ(awaitTask(client->download(id, 0, {}, token)), image);
}

TEST_F(WorkshopServiceTest, AStalledOrSilentServerEndsTheCallInsteadOfHoldingItForever)
{
    // The first limit bounds connecting and the second bounds silence. Connecting gets the
    // generous 5 seconds, so the 300 ms of silence is what ends both calls below.
    client = clientFor(service.baseUrl(), WorkshopHttpExchange::Limits{5s, 300ms});
    const QString id = service.addWorkshopFirmware(firmwareRecord("fw1"), QByteArray(4096, 'x'), QStringLiteral("bob"));
    const QString idle = QStringLiteral("创意工坊服务长时间没有响应，请检查网络后重试。");

    // The server sends the start of the payload and then stops, so the idle limit has to apply in
    // the middle of an answer as well as before its first byte.
    service.setPayloadStallAfter(100);
    ProgressLog log;
    const auto stalled = failureOf<WorkshopNetworkException>(client->download(id, 4096, log.callback(), token));
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->message(), idle);
    EXPECT_FALSE(log.received.isEmpty()) << "the first bytes arrived before the stall";

    service.setNeverAnswer(true);
    const auto silent = failureOf<WorkshopNetworkException>(client->listFirmwares(token));
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->message(), idle);
}

// Reverses the limits of the previous test: 300 ms to connect and 30 seconds of silence, so the
// failure and its text must come from the connect limit.
TEST_F(WorkshopServiceTest, AConnectionThatIsNeverTakenEndsAtTheConnectLimit)
{
    FullBacklogPort port;
    ProgressLog log;
    auto unreachable = clientFor(port.baseUrl(), WorkshopHttpExchange::Limits{300ms, 30s});
    const auto failure = failureOf<WorkshopNetworkException>(unreachable->download(QStringLiteral("fw1"), 0, log.callback(), token));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "连接创意工坊服务超时，请检查网络后重试。");
    EXPECT_TRUE(log.received.isEmpty());
}

// Transport failures have their own exception type, which lets callers tell an unreachable service
// from one that said no.
TEST_F(WorkshopServiceTest, FailuresBelowHttpAreNotServerRefusals)
{
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
    const auto refused = failureOf<WorkshopNetworkException>(clientFor(closed)->listFirmwares(token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(), "无法连接创意工坊服务，请检查网络后重试。");

    // The client goes away while its request waits: the call fails, nothing dangles.
    service.setNeverAnswer(true);
    // Started without waiting for it, because the client has to be destroyed while the call is
    // still open.
    auto pending = startTask(discard(client->listFirmwares(token)));
    // Waits until the server has recorded the request; resetting the client earlier could end the
    // call before it was ever sent.
    ASSERT_TRUE(spinUntil([&] { return !service.requests().isEmpty(); }));
    client.reset();
    ASSERT_TRUE(spinUntil([&] { return pending->finished; }));
    EXPECT_TRUE(pending->failed);
    EXPECT_EQ(pending->message, "创意工坊连接已关闭，请重新打开后再试。");
}

// The bearer token would travel in clear text over plain HTTP, so a host name, a private network
// address and a non-HTTP scheme are all refused, with a code that callers can test for.
TEST_F(WorkshopServiceTest, ThePlainHttpAddressOfAnotherHostIsRefusedBeforeSending)
{
    for (const char *address : {"http://workshop.orvexdeck.example", "http://10.0.0.8:8080", "file:///tmp/workshop"}) {
        auto insecure = clientFor(QUrl(QString::fromLatin1(address)));
        const auto failure = failureOf<AuthClientException>(insecure->deleteFirmware(QStringLiteral("fw1"), token));
        ASSERT_TRUE(failure) << address;
        EXPECT_EQ(failure->code(), "network_insecure") << address;
    }
    // Loopback by name is this machine too.
    QUrl byName = service.baseUrl();
    // Changes the host alone and keeps the port, so the request still reaches the running service.
    // The list is empty because this test seeds no firmware.
    byName.setHost(QStringLiteral("localhost"));
    EXPECT_TRUE(awaitTask(clientFor(byName)->listFirmwares(token)).isEmpty());
}

// An id is data, so its reserved characters must not shape the URL. The raw path is compared
// because a decoded one would no longer show the difference between a slash and %2F.
TEST_F(WorkshopServiceTest, IdsTravelAsOneEncodedPathSegment)
{
    // A firmware whose id holds a slash and dots is deleted, and only it.
    const QString hostile = QStringLiteral("../../auth/x/..");
    service.addWorkshopFirmware(firmwareRecord("../../auth/x/.."), QByteArray("a"), QStringLiteral("ada"));
    const QString plain = service.addWorkshopFirmware(firmwareRecord("fw2"), QByteArray("b"), QStringLiteral("ada"));
    // Unencoded, the dots would resolve the path to /api/auth/, outside the firmware routes.
    // Encoded, the whole id stays one segment and the service finds the record by it.
    awaitTask(client->deleteFirmware(hostile, token));
    EXPECT_EQ(service.requests().back().rawPath, "/api/workshop/firmwares/..%2F..%2Fauth%2Fx%2F..");
    EXPECT_FALSE(service.hasWorkshopFirmware(hostile));
    EXPECT_TRUE(service.hasWorkshopFirmware(plain));

    // Unencoded, this would resolve to /api/workshop/firmwares/fw2 and delete that firmware. The
    // answer about a missing comment shows that the request stayed on the comment route.
    const auto elsewhere = failureOf<AuthClientException>(client->deleteComment(QStringLiteral("1/../../firmwares/fw2"), token));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->message(), "评论不存在。");
    EXPECT_TRUE(service.hasWorkshopFirmware(plain));

    // A bare question mark would start the query and a bare hash the fragment, cutting the id
    // short. The call fails since there is no such firmware, but the recorded path is what
    // matters.
    EXPECT_TRUE(failureOf<AuthClientException>(client->listComments(QStringLiteral("a b?c#d"), token)));
    EXPECT_EQ(service.requests().back().rawPath, "/api/workshop/firmwares/a%20b%3Fc%23d/comments");

    // A whole segment of dots is resolved away by the URL layer whatever its encoding.
    service.clearRequests();
    // These ids are rejected with an argument error before anything is sent, for a firmware id as
    // well as a media id, as the empty request list confirms.
    for (const char *id : {".", "..", ""}) {
        EXPECT_TRUE(failureOf<InvalidArgumentException>(client->deleteFirmware(QString::fromLatin1(id), token))) << id;
        EXPECT_TRUE(failureOf<InvalidArgumentException>(
            client->fetchMedia(QStringLiteral("fw2"), QString::fromLatin1(id), 600, token)))
            << id;
    }
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(service.hasWorkshopFirmware(plain));
}
