/*
 * These tests run provider-picture downloads against a local HTTP server, then check the naming
 * and sizing helpers and drive an image tile through copy and save. The download tests turn a
 * failed fetch into its message text, so a refusal, an exceeded cap and a timeout can be compared
 * as strings. The tile tests share a fixture that gives the process-wide toast object an overlay
 * and replaces the save dialog with a scripted one. The tile's work is asynchronous, so they wait
 * for its busy flag to clear before reading the toast or the disk.
 */
#include "agent/panel/agent_image_fetch.h"
#include "agent/panel/agent_image_save_dialog.h"
#include "agent/panel/agent_provider_image_names.h"
#include "agent/panel/agent_provider_image_tile.h"
#include "agent/timeline/agent_chat_message.h"
#include "fixtures/http/loopback_http_server.h"
#include "support/await_task.h"
#include "ui/feedback/orvex_toasts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Provider pictures: the capped download (against the loopback server), the names a
// saved picture gets, the gallery's widths, and the tile's copy and save notices.
namespace {

using namespace std::chrono_literals;

// The same address goes into both the source text and the uri, so the artifact is consistent
// whichever of the two is read. The capital letters in the title's suffix matter for the naming
// checks, where the saved name ends in a lower-case one.
AgentProviderImageArtifact addressed(const QUrl &url)
{
    AgentProviderImageArtifact artifact;
    artifact.source = url.toString();
    artifact.title = QStringLiteral("Sunset over the bay.PNG");
    artifact.mimeType = QStringLiteral("image/png");
    artifact.uri = url;
    return artifact;
}

// Peak resident memory of this process, in bytes.
qint64 peakResidentBytes()
{
    // The kernel writes the high-water mark as a "VmHWM:" line counted in kB. The prefix is six
    // characters long, so the number is parsed from position 6 and multiplied by 1024.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    // Reached when no such line was read, for example where /proc does not exist. Two calls then
    // both give 0, and so does their difference.
    return 0;
}

// Runs the fetch to its end, waiting up to 30 seconds, and returns the exception's message. A
// fetch that succeeds gives a fixed marker text instead, so a test expecting an error shows a
// readable mismatch. Other exception types are not caught and fail the test by themselves.
QString fetchFailure(const AgentProviderImageArtifact &artifact, AgentImageFetchLimits limits = {})
{
    try {
        awaitTask(fetchAgentProviderImageBytes(artifact, limits), 30000);
    } catch (const AgentImageFetchException &failure) {
        return failure.message();
    }
    return QStringLiteral("(no failure)");
}

TEST(AgentImageFetch, RefusesWhatCannotBeAnImage)
{
    LoopbackHttpServer server;
    // No route was registered for this path, so the server answers 404. Only the start of the
    // message is compared, which leaves the rest of its wording free.
    EXPECT_TRUE(fetchFailure(addressed(server.url(QStringLiteral("/missing.png"))))
                    .startsWith(QStringLiteral("Image request failed: 404")));

    LoopbackHttpServer::Response declared;
    declared.body = QByteArray(1024, 'x');
    // The header promises 30,000,000 bytes while the body holds 1024. An error about the size can
    // therefore come from the declared length alone, since the bytes themselves stay far below the
    // cap.
    declared.declaredLength = 30 * 1000 * 1000;
    declared.stallAfter = 0;
    server.route(QStringLiteral("/declared.png"), declared);
    EXPECT_EQ(fetchFailure(addressed(server.url(QStringLiteral("/declared.png")))), QStringLiteral("Image exceeds 20 MB."))
        << "refused on the declared length, before any body byte was sent";

    AgentProviderImageArtifact nowhere;
    nowhere.source = QStringLiteral("file:///etc/passwd");
    nowhere.uri = QUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(fetchFailure(nowhere), QStringLiteral("Image source is unavailable.")) << "only web addresses are fetched";
}

TEST(AgentImageFetch, StopsAnUndeclaredBodyAtTheCapWithBoundedMemory)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response endless;
    // Without a declared length the client cannot refuse early and has to count what arrives. The
    // 160 MiB of filler is far above the cap, so reading it to the end would show in both
    // measurements below.
    endless.omitLength = true;
    endless.fillerBytes = 160LL * 1024 * 1024;
    server.route(QStringLiteral("/endless.png"), endless);
    // The peak can only rise during the life of the process, so it is taken before the fetch and
    // subtracted afterwards. Memory used by earlier tests is then not charged to this one.
    const qint64 before = peakResidentBytes();
    EXPECT_EQ(fetchFailure(addressed(server.url(QStringLiteral("/endless.png")))), QStringLiteral("Image exceeds 20 MB."));
    const qint64 grown = peakResidentBytes() - before;
    // The limit lies well above 20 MB because the server can have handed over bytes that the
    // client has not read yet. It is still less than a third of the full answer, so a client that
    // kept reading would exceed it.
    EXPECT_LT(server.fillerSent(), 48LL * 1024 * 1024) << "the client stopped reading soon after the cap";
    EXPECT_LT(grown, 72LL * 1024 * 1024) << "memory follows the cap, not the 160 MiB answer";
}

TEST(AgentImageFetch, TimesOutAStalledHeaderAndAcceptsAnAnswerWithinTheCap)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response silent;
    silent.neverAnswer = true;
    server.route(QStringLiteral("/silent.png"), silent);
    AgentImageFetchLimits quick;
    // Only the wait for the header is shortened, and the other limits keep their defaults. The
    // check against 5000 ms below shows that this limit ended the fetch and not the 30-second wait
    // in the helper.
    quick.header = 300ms;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(fetchFailure(addressed(server.url(QStringLiteral("/silent.png"))), quick)
                    .startsWith(QStringLiteral("Image request timed out")));
    EXPECT_LT(clock.elapsed(), 5000);

    LoopbackHttpServer::Response small;
    // 4096 bytes in pieces of 512 make eight chunks sent 5 ms apart. The result equals the body
    // only if the pieces are joined in order and none is lost.
    small.body = QByteArray(4096, 'p');
    small.chunkSize = 512;
    small.chunkInterval = 5ms;
    server.route(QStringLiteral("/small.png"), small);
    EXPECT_EQ(awaitTask(fetchAgentProviderImageBytes(addressed(server.url(QStringLiteral("/small.png"))), quick), 10000),
              small.body)
        << "the head arrived in time; the body may take longer than the head's limit";
}

TEST(AgentImageFetch, NamesSavedPicturesAndSizesGalleryTiles)
{
    namespace N = AgentProviderImageNames;
    // The title loses its own suffix, its spaces become hyphens, and the extension derived from
    // the MIME type is appended. That is how "Sunset over the bay.PNG" ends in a lower-case "png".
    EXPECT_EQ(N::fileName(QStringLiteral("Sunset over the bay.PNG"), 0, N::extension(QStringLiteral("image/png"))),
              QStringLiteral("Sunset-over-the-bay.png"));
    // With no usable title the name is built from the index, which counts from zero while the name
    // counts from one: index 0 gives "image-1". The title of symbols below keeps no character and
    // takes the same path.
    EXPECT_EQ(N::fileName(QString(), 0, QStringLiteral("png")), QStringLiteral("orvexdeck-image-1.png"));
    EXPECT_EQ(N::fileName(QStringLiteral("★☆!!"), 0, QStringLiteral("png")), QStringLiteral("orvexdeck-image-1.png"));
    // Hyphens at both ends are trimmed. Index 4 leaves no trace in the result, because the title
    // is usable.
    EXPECT_EQ(N::fileName(QStringLiteral("--a b--"), 4, QStringLiteral("jpg")), QStringLiteral("a-b.jpg"));
    // Only the last suffix is replaced, so ".tar" stays part of the name.
    EXPECT_EQ(N::fileName(QStringLiteral("archive.tar.gz"), 0, QStringLiteral("png")), QStringLiteral("archive.tar.png"));
    EXPECT_EQ(N::fileName(QStringLiteral("photo.jpeg6x"), 0, QStringLiteral("png")), QStringLiteral("photo.jpeg6x.png"))
        << "six letters are no extension";
    EXPECT_EQ(N::extension(QStringLiteral("IMAGE/JPEG")), QStringLiteral("jpg"));
    EXPECT_EQ(N::extension(QStringLiteral("image/svg+xml")), QStringLiteral("svg"));
    EXPECT_EQ(N::extension(QStringLiteral("image/webp")), QStringLiteral("webp"));
    EXPECT_EQ(N::extension(QString()), QStringLiteral("png"));

    struct Width {
        double available;
        int images;
        double tile;
    };
    // One picture takes the available width up to 480. Two pictures at 700 get (700 - 8) / 2 = 346
    // each, and at 360 they get (360 - 8) / 2 = 176. One pixel less, 359, puts them at full width,
    // and 120 shows the lower bound of 180, which may exceed the space available.
    for (const Width &w : {Width{700, 1, 480}, Width{700, 2, 346}, Width{360, 2, 176}, Width{359, 2, 359},
                           Width{120, 2, 180}, Width{300, 1, 300}})
        EXPECT_DOUBLE_EQ(N::tileWidth(w.available, w.images), w.tile) << w.available << " " << w.images;
}

// Records the suggested name and answers with a fixed path.
class ScriptedSaveDialog : public AgentImageSaveDialog {
public:
    explicit ScriptedSaveDialog(std::optional<QString> answer) : answer_(std::move(answer)) {}
    // The arguments are taken by value because a coroutine may outlive its caller's temporaries.
    // This one never suspends: it notes the question and completes with the scripted answer.
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName, QString extension) override
    {
        asked << title + u'|' + suggestedName + u'|' + extension;
        co_return answer_;
    }
    QStringList asked;

private:
    std::optional<QString> answer_;
};

// The overlay is created by the engine and declared after it, so it is destroyed first. The toast
// object and the dialog override outlive a single test, which is why they are set up and cleared
// around each one.
class AgentImageFetchTile : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nItem { width: 400; height: 300 }", QUrl());
        overlay_.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(overlay_);
        OrvexToasts::instance()->setOverlay(overlay_.get());
        AgentProviderImageTile::setFetchLimitsForTesting(std::nullopt);
    }
    void TearDown() override
    {
        // The overlay is deleted with the fixture, after this method. The toast object must let go
        // of it first, or it would keep a pointer to a deleted item.
        OrvexToasts::instance()->setOverlay(nullptr);
        AgentImageSaveDialogs::setOverride(nullptr);
    }

    // Waits up to 15 seconds for the condition and then reads the toast on show. An empty string
    // means that there is none.
    QString toastAfter(const std::function<bool()> &done)
    {
        EXPECT_TRUE(QTest::qWaitFor(done, 15000));
        QQuickItem *toast = OrvexToasts::instance()->current();
        return toast ? toast->property("message").toString() : QString();
    }

    // Builds the message as a tool result: the address and title sit under "result" in JSON text,
    // so the tile has to find the picture by parsing the content.
    static QVariantMap generated(const QString &address)
    {
        AgentChatMessage message;
        message.id = QStringLiteral("img");
        message.role = AgentMessageRole::tool;
        message.toolName = QStringLiteral("ImageGeneration");
        message.content = QString::fromStdString(
            AgentChatMessage::Json{{"result", {{"url", address.toStdString()}, {"title", "Sunset over the bay.PNG"}}}}.dump());
        return agentChatMessageValue(message);
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> overlay_;
    QTemporaryDir folder_;
};

TEST_F(AgentImageFetchTile, CopyAndSaveReportTheirFailureInTheirOwnWords)
{
    LoopbackHttpServer server;
    AgentProviderImageTile tile;
    tile.setMessage(generated(server.url(QStringLiteral("/gone.png")).toString()));
    ASSERT_FALSE(tile.label().isEmpty()) << "the artifact was found";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tile.loading(); }, 10000));
    EXPECT_FALSE(tile.hasImage()) << "a 404 shows the placeholder";

    tile.copy();
    EXPECT_EQ(toastAfter([&] { return !tile.copying(); }), QStringLiteral("复制图片失败。"));
    // The test keeps its own shared pointer to the dialog, so it can still read the recorded
    // questions after the override has taken a copy.
    auto dialog = std::make_shared<ScriptedSaveDialog>(folder_.filePath(QStringLiteral("x.png")));
    AgentImageSaveDialogs::setOverride(dialog);
    tile.save();
    EXPECT_EQ(toastAfter([&] { return !tile.saving(); }), QStringLiteral("保存图片失败。"));
    EXPECT_TRUE(dialog->asked.isEmpty()) << "no dialog for a picture that could not be fetched";
    EXPECT_FALSE(QFile::exists(folder_.filePath(QStringLiteral("x.png"))));
}

TEST_F(AgentImageFetchTile, SavesThroughTheDialogWithoutLeavingATruncatedFile)
{
    LoopbackHttpServer server;
    QByteArray png;
    {
        // The inner scope closes the buffer before the bytes are used. The same array is served by
        // the server and later compared with the saved file.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    LoopbackHttpServer::Response picture;
    picture.body = png;
    picture.contentType = "image/png";
    server.route(QStringLiteral("/sunset.png"), picture);

    AgentProviderImageTile tile;
    tile.setMessage(generated(server.url(QStringLiteral("/sunset.png")).toString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile.hasImage(); }, 10000)) << "the picture was fetched and decoded";
    EXPECT_EQ(tile.image().size(), QSize(4, 3));

    const QString target = folder_.filePath(QStringLiteral("Sunset-over-the-bay.png"));
    {
        // The file exists beforehand, so the save has to replace it. The scope closes it, which
        // flushes its text to disk before the tile writes.
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("the user's own file");
    }
    auto dialog = std::make_shared<ScriptedSaveDialog>(target);
    AgentImageSaveDialogs::setOverride(dialog);
    tile.save();
    EXPECT_EQ(toastAfter([&] { return !tile.saving(); }), QStringLiteral("图片已保存。"));
    EXPECT_EQ(dialog->asked, QStringList{QStringLiteral("保存生成图片|Sunset-over-the-bay.png|png")});
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Byte equality shows that the served data was written as it came, with nothing left of the
    // earlier text.
    EXPECT_EQ(saved.readAll(), png);
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{QStringLiteral("Sunset-over-the-bay.png")})
        << "no temporary file left beside it";

    // A folder in the way of the write fails the save and keeps what was there.
    const QString blocked = folder_.filePath(QStringLiteral("blocked"));
    // The inner folder makes "blocked" a directory that is not empty, so a file cannot take its
    // place by a rename. The tile still holds its picture, so this failure comes from the write
    // and not from the fetch.
    QDir().mkpath(blocked + QStringLiteral("/inner"));
    AgentImageSaveDialogs::setOverride(std::make_shared<ScriptedSaveDialog>(blocked));
    tile.save();
    EXPECT_EQ(toastAfter([&] { return !tile.saving(); }), QStringLiteral("保存图片失败。"));
    EXPECT_TRUE(QDir(blocked + QStringLiteral("/inner")).exists());
}

} // namespace
