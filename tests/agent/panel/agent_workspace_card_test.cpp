// The board agent's workspace card on a real board session over the stand-in build
// service: the listing as it loads and fails, a preview whose read ends after the user
// went back, and "保存工程" (busy, cancelled, a title with slashes, a failed archive that
// leaves the saved file whole).
#include "board_surface_test_support.h"

#include "agent/panel/agent_workspace_preview.h"
#include "agent/panel/agent_workspace_rail_controller.h"

#include <QFile>
#include <QTest>

namespace {

using namespace ModelAnswers;

LoopbackHttpServer::Response slowly(QByteArray body, const QByteArray &type)
{
    LoopbackHttpServer::Response response;
    response.body = std::move(body);
    response.contentType = type;
    response.chunkSize = std::max<int>(1, int(response.body.size()) / 2);
    response.chunkInterval = std::chrono::milliseconds(600);
    return response;
}

class AgentWorkspaceTreeCardTest : public BoardSurfaceTestBase {
protected:
    void SetUp() override
    {
        BoardSurfaceTestBase::SetUp();
        service_.setFiles({{QStringLiteral("src/main.cpp"), 1536}, {QStringLiteral("README.md"), 12}});
        surface_ = showAndConnect(inputs());
        panel = openPanel(surface_);
        card = panel->workspace();
        card->clock = [] { return QDateTime(QDate(2026, 5, 20), QTime(9, 5)); };
        dialog = std::make_shared<RecordingSaveDialog>();
        card->saveDialog = [this] { return dialog; };
    }

    AgentEmbeddedSurface *surface_ = nullptr;
    AgentPanelController *panel = nullptr;
    AgentWorkspaceRailController *card = nullptr;
    std::shared_ptr<RecordingSaveDialog> dialog;
};

TEST_F(AgentWorkspaceTreeCardTest, TheListingShowsLoadingThenTheFilesAndAFailureGivesItsTextAndAnEmptyTree)
{
    RunningTask first(card->load());
    EXPECT_TRUE(card->loading());
    first.finish();
    EXPECT_FALSE(card->loading());
    EXPECT_EQ(card->fileCount(), 2);
    EXPECT_TRUE(card->error().isEmpty());

    // Reopened: the old list is not shown while the new one loads.
    LoopbackHttpServer::Response refused = FakeBuildService::json(Json{{"error", "会话不存在"}}, 404);
    service_.setFilesAnswer(refused);
    RunningTask again(card->load());
    EXPECT_TRUE(card->loading());
    EXPECT_EQ(card->fileCount(), 0);
    again.finish();
    EXPECT_FALSE(card->loading());
    EXPECT_EQ(card->fileCount(), 0);
    EXPECT_FALSE(card->error().isEmpty());
}

TEST_F(AgentWorkspaceTreeCardTest, GoingBackWhileAFileIsReadDropsItsText)
{
    service_.setTool(QStringLiteral("read_file"),
                     slowly(QByteArray::fromStdString(Json{{"success", true}, {"content", "void setup() {}\n"}}.dump()),
                            "application/json"));
    AgentWorkspacePreview preview;
    preview.setSource(card);
    RunningTask reading(preview.open(QStringLiteral("src/main.cpp"), QStringLiteral("1.5 KB")));
    EXPECT_TRUE(preview.shown());
    EXPECT_FALSE(preview.hasText());
    preview.clear(); // back to the tree before the answer
    reading.finish();
    EXPECT_FALSE(preview.shown());
    EXPECT_FALSE(preview.hasText());
    EXPECT_EQ(preview.rowCount(), 0);

    // Opened again and left to finish: the text shows.
    service_.setFileContent(QStringLiteral("a\nb\nc\n"));
    awaitTask(preview.open(QStringLiteral("README.md"), QStringLiteral("12 B")));
    EXPECT_TRUE(preview.hasText());
    ASSERT_TRUE(spinUntil([&] { return preview.rowCount() == 4; })) << "three lines ending in a line break show four";
}

TEST_F(AgentWorkspaceTreeCardTest, SavingTheProjectAsksWhereIsBusyMeanwhileAndKeepsTheSavedFileWholeOnAFailure)
{
    const QString target = scratch.filePath(QStringLiteral("工程.zip"));
    // The conversation takes its first message as its title.
    model.script(kChatPath, {text("好的")});
    awaitTask(surface_->session()->send(QStringLiteral("Blink a/b:c")), 60000);
    ASSERT_TRUE(spinUntil([&] { return surface_->session()->activeConversationTitle() == QStringLiteral("Blink a/b:c"); }))
        << surface_->session()->activeConversationTitle().toStdString();

    // Cancelled: no busy state is left behind, nothing is said.
    awaitTask(card->downloadArchive());
    ASSERT_EQ(dialog->asked.size(), 1);
    EXPECT_EQ(dialog->asked.first(), QStringLiteral("保存工程|Blink a_b_c-20260520-0905.zip|zip"));
    EXPECT_FALSE(card->archiveBusy());
    EXPECT_TRUE(toast().isEmpty());

    // Saved: busy while the archive comes, a second press meanwhile does nothing.
    const QByteArray archive = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    service_.setArchiveAnswer(slowly(archive, "application/zip"));
    dialog->answer = target;
    RunningTask saving(card->downloadArchive());
    ASSERT_TRUE(spinUntil([&] { return card->archiveBusy(); }));
    awaitTask(card->downloadArchive());
    EXPECT_EQ(dialog->asked.size(), 2) << "no second dialog while one archive is saved";
    saving.finish();
    EXPECT_FALSE(card->archiveBusy());
    EXPECT_EQ(toast(), QStringLiteral("工程已保存：") + target);
    EXPECT_FALSE(toastIsError());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), archive);
    saved.close();

    // The service fails: the notice says so and the file saved before stays as it was.
    service_.setArchiveAnswer(FakeBuildService::json(Json{{"error", "打包超时"}}, 500));
    awaitTask(card->downloadArchive());
    EXPECT_TRUE(toast().startsWith(QStringLiteral("打包失败："))) << toast().toStdString();
    EXPECT_TRUE(toastIsError());
    EXPECT_FALSE(card->archiveBusy());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), archive);
}

} // namespace
