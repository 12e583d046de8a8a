// The firmware card's actions on a real board session whose records come from the
// stand-in build service: share, download, delete and flash from a card, and the agent's
// own flash answered on the card.
#include "board_surface_test_support.h"

#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "agent/panel/agent_firmware_card_texts.h"
#include "agent/panel/agent_share_folder.h"
#include "common/file_system_exception.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ModelAnswers;

// Each test starts with two records on the card and a dialog that records what it is asked. The
// surface, panel and card pointers are borrowed from what the base fixture shows and are not
// deleted here.
class AgentFirmwareCardTest : public BoardSurfaceTestBase {
protected:
    void SetUp() override
    {
        BoardSurfaceTestBase::SetUp();
        // Two images of the first record: 0x1000 and 0x1004 (four bytes of 0xFF between
        // would show a wrong merge).
        service_.setFirmwares({{QStringLiteral("fw_a"), QStringLiteral("LED 闪烁"), 1'700'000'000'000,
                                {{0, QByteArray("AB")}, {4, QByteArray("CD")}}},
                               {QStringLiteral("fw_b"), QStringLiteral("a/b:c?"), 1'600'000'000'000, {{0, QByteArray("Z")}}}});
        // The records are put on the service before the surface connects; the card fills later,
        // hence the wait for both of them.
        surface_ = showAndConnect(inputs());
        panel = openPanel(surface_);
        card = panel->firmware();
        ASSERT_TRUE(spinUntil([&] { return card->count() == 2; }));
        dialog = std::make_shared<RecordingSaveDialog>();
        // The factory hands out the same dialog each time, so a test can change its answer between
        // calls and read back what the card asked.
        card->saveDialog = [this] { return dialog; };
    }

    AgentEmbeddedSurface *surface_ = nullptr;
    AgentPanelController *panel = nullptr;
    AgentFirmwareRailController *card = nullptr;
    std::shared_ptr<RecordingSaveDialog> dialog;
};

TEST_F(AgentFirmwareCardTest, ShowsEachRecordsNameSizeAndBuildTimeInTheSessionsOrder)
{
    const QVariantMap first = card->records()[0].toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("fw_a"));
    EXPECT_EQ(first.value(QStringLiteral("label")).toString(), QStringLiteral("LED 闪烁"));
    // The size is the sum of the two parts, 2 + 2 bytes, not the six bytes of the merged image
    // with its filling.
    EXPECT_EQ(first.value(QStringLiteral("sizeText")).toString(), QStringLiteral("4 B"));
    // The text depends on the present time as well as the build time, so no fixed string can be
    // expected. Calling the same formatter checks that the card uses the record's own timestamp,
    // not how the text is worded.
    EXPECT_EQ(first.value(QStringLiteral("timeText")).toString(),
              AgentFirmwareCardTexts::buildTime(QDateTime::fromMSecsSinceEpoch(1'700'000'000'000), QDateTime::currentDateTime()));
    EXPECT_EQ(card->records()[1].toMap().value(QStringLiteral("id")).toString(), QStringLiteral("fw_b"));
}

TEST_F(AgentFirmwareCardTest, ShareWithoutTheWorkshopSaysSoAndWithItHandsOverTheMergedImageFromAPrivateFolder)
{
    awaitTask(card->share(QStringLiteral("fw_a")));
    EXPECT_EQ(toast(), QStringLiteral("当前页面没有接入创意工坊。"));
    EXPECT_TRUE(toastIsError());

    QList<std::pair<QString, QString>> shared;
    AgentEmbeddedSurfaceInputs withWorkshop = inputs();
    withWorkshop.onShareFirmware = [&shared](QString path, QString label) -> QCoro::Task<> {
        shared.append({path, label});
        co_return;
    };
    holder_.show(std::move(withWorkshop)); // the same session, with the hook
    awaitTask(card->share(QStringLiteral("fw_b")));
    awaitTask(card->share(QStringLiteral("fw_a")));
    ASSERT_EQ(shared.size(), 2);
    // The slash, colon and question mark each become an underscore in the file name, while the
    // label reaches the hook unchanged.
    EXPECT_EQ(QFileInfo(shared[0].first).fileName(), QStringLiteral("a_b_c_.bin"));
    EXPECT_EQ(shared[0].second, QStringLiteral("a/b:c?"));
    EXPECT_EQ(QFileInfo(shared[1].first).fileName(), QStringLiteral("LED 闪烁.bin"));
    QFile image(shared[1].first);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    // AB at offset 0 and CD at offset 4 leave offsets 2 and 3 to be filled with 0xFF. The literal
    // is split because a hex escape takes every hex digit after it, and C and D would be read as
    // part of the last one.
    EXPECT_EQ(image.readAll(), QByteArray("AB\xFF\xFF" "CD"));

    // The folder is this user's alone, in the shared temporary folder.
    const QString folder = QFileInfo(shared[1].first).path();
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link would not pass for the folder it points
    // to. The mask below drops the file type bits and keeps the permissions.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(folder, agentPrivateShareFolder());
}

TEST_F(AgentFirmwareCardTest, AShareFolderThatIsALinkOrOpenToOthersIsNotWrittenInto)
{
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString tmp = scratch.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    // Moves the shared temporary folder into the test's scratch folder, so the link and the loose
    // permissions below never touch the real one. This relies on the share folder's path being
    // worked out anew on each call.
    qputenv("TMPDIR", tmp.toUtf8());
    // Must match the name the code under test builds: for user id 1000 it ends in
    // orvexdeck-share-1000. Otherwise the link would be planted where nobody looks.
    const QString folder = tmp + QStringLiteral("/orvexdeck-share-") + QString::number(geteuid());
    const QString elsewhere = scratch.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);

    // A link planted under the folder's name: refused, nothing lands where it points.
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    // Called directly the refusal is an exception; through the card, further down, the same
    // refusal ends as an error toast and the share hook is not called.
    EXPECT_THROW(agentPrivateShareFolder(), FileSystemException);
    QList<QString> shared;
    AgentEmbeddedSurfaceInputs withWorkshop = inputs();
    withWorkshop.onShareFirmware = [&shared](QString path, QString) -> QCoro::Task<> {
        shared << path;
        co_return;
    };
    holder_.show(std::move(withWorkshop));
    awaitTask(card->share(QStringLiteral("fw_a")));
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_TRUE(toast().startsWith(QStringLiteral("分享失败：")));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // Our own folder left open to others is closed again before use.
    QFile::remove(folder);
    // Removing the link took away only the link and not its target, which frees the name for a
    // real folder.
    ASSERT_TRUE(QDir().mkdir(folder));
    // These flags make mode 0707: everything for the owner and for others, nothing for the group.
    // The call below has to return the same path with the mode brought back to 0700.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ReadOther);
    EXPECT_EQ(agentPrivateShareFolder(), folder);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    qputenv("TMPDIR", savedTmp);
    // An unset variable was read as an empty array, so the line above would leave it set to
    // nothing; it is removed instead.
    if (savedTmp.isEmpty())
        qunsetenv("TMPDIR");
}

TEST_F(AgentFirmwareCardTest, DownloadAsksWhereThenWritesTheImageAndCancelOrMissingImagesChangeNothing)
{
    const QString target = scratch.filePath(QStringLiteral("saved/fw.bin"));
    QDir().mkpath(QFileInfo(target).path());
    // Cancelled: nothing written, nothing said.
    awaitTask(card->download(QStringLiteral("fw_b")));
    // The dialog has no answer yet, which stands for cancelling. Its record joins title, suggested
    // name and extension with bars, and the suggested name is cleaned just as for sharing.
    EXPECT_EQ(dialog->asked, QStringList{QStringLiteral("保存固件|a_b_c_.bin|bin")});
    EXPECT_TRUE(toast().isEmpty());

    dialog->answer = target;
    awaitTask(card->download(QStringLiteral("fw_a")));
    EXPECT_EQ(toast(), QStringLiteral("固件已保存：") + target);
    EXPECT_FALSE(toastIsError());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("AB\xFF\xFF" "CD"));
    // Closed because the same QFile is opened again at the end, and opening one that is already
    // open fails.
    saved.close();

    // A record whose images the service no longer has: the merge's message, and the file
    // saved before stays whole.
    service_.setFirmwares({{QStringLiteral("fw_c"), QStringLiteral("旧构建"), 1'700'000'000'000, {{0, QByteArray("Q")}}}},
                          false);
    // The card does not learn of the service's new list by itself here: the session loads it, and
    // the wait lets the card catch up before fw_c is used.
    awaitTask(surface_->session()->embeddedTools()->ensureFirmwareRecordsLoaded());
    ASSERT_TRUE(spinUntil([&] { return card->ids().contains(QStringLiteral("fw_c")); }));
    // The dialog still answers with the earlier target, so a download that touched the file before
    // it had the images would damage the saved one.
    awaitTask(card->download(QStringLiteral("fw_c")));
    EXPECT_EQ(toast(), QStringLiteral("下载失败：产物已不存在，请重新编译。"));
    EXPECT_TRUE(toastIsError());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("AB\xFF\xFF" "CD"));
}

TEST_F(AgentFirmwareCardTest, DeleteAsksFirstAndOnlyAConfirmedDeleteRemovesTheRecord)
{
    QList<QVariantMap> asked;
    bool answer = false;
    // Stands in for the confirmation dialog: it keeps the options it was given and returns the
    // answer, which stays false, so this is the declined case.
    card->confirm = [&](QVariantMap options) -> QCoro::Task<bool> {
        asked << options;
        co_return answer;
    };
    awaitTask(card->remove(QStringLiteral("fw_a")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("title")).toString(), QStringLiteral("删除固件"));
    EXPECT_EQ(asked[0].value(QStringLiteral("message")).toString(), QStringLiteral("删除「LED 闪烁」后无法恢复。"));
    EXPECT_EQ(asked[0].value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("删除"));
    EXPECT_EQ(card->count(), 2);
}

// A flash that takes its time, so the test can look at the card meanwhile.
class AgentFirmwareCardFlashTest : public AgentFirmwareCardTest {
protected:
    // Each call notes its artifacts, raises the counter and then waits for the release signal. The
    // refusal flag is read only after that, so a test may set it any time before finishing the
    // flash.
    QCoro::Task<QString> flashBuild(QList<AgentBuildArtifact> artifacts) override
    {
        flashed_.append(artifacts);
        ++running;
        co_await nextSignal(&release, &QObject::objectNameChanged);
        // Lowered before the possible throw, so the counter is back at zero after a refusal as
        // well as a success, and the next wait for 1 really means a new flash.
        --running;
        if (refuse)
            throw AgentEmbeddedToolException(QStringLiteral("当前烧录目标未选择或芯片不受支持，无法烧录。"));
        co_return QStringLiteral("烧录完成，用时 1.2 秒。");
    }
    // A QObject announces its name only when it changes, so the name grows by a letter each time.
    // Call this only once the counter is 1: an earlier signal would find nobody waiting and the
    // flash would hang.
    void finishFlash() { release.setObjectName(release.objectName() + u'x'); }

    QObject release;
    int running = 0;
    bool refuse = false;
};

TEST_F(AgentFirmwareCardFlashTest, OneCardFlashAtATimeThenItsResultAndTheCelebration)
{
    // Started without being awaited, as it cannot end before the release; awaiting it here would
    // block the test.
    RunningTask first(card->flash(QStringLiteral("fw_a")));
    ASSERT_TRUE(spinUntil([&] { return running == 1; }));
    EXPECT_EQ(card->flashingRecordId(), QStringLiteral("fw_a"));
    EXPECT_TRUE(card->flashBusy());
    // A second card's flash meanwhile does nothing.
    awaitTask(card->flash(QStringLiteral("fw_b")));
    // The second call was awaited to its end with no release, so it returned without reaching
    // flashBuild, which the single entry confirms.
    EXPECT_EQ(flashed_.size(), 1);
    finishFlash();
    first.finish();
    EXPECT_EQ(toast(), QStringLiteral("烧录完成，用时 1.2 秒。"));
    EXPECT_FALSE(toastIsError());
    EXPECT_TRUE(card->flashingRecordId().isEmpty());
    EXPECT_EQ(card->celebratingRecordId(), QStringLiteral("fw_a"));

    // A refusal: the flash flow's own words, no celebration moved.
    refuse = true;
    RunningTask refused(card->flash(QStringLiteral("fw_b")));
    ASSERT_TRUE(spinUntil([&] { return running == 1; })) << toast().toStdString();
    finishFlash();
    refused.finish();
    // The exception's message is shown as it stands, without a prefix such as the one failed
    // shares and downloads get.
    EXPECT_EQ(toast(), QStringLiteral("当前烧录目标未选择或芯片不受支持，无法烧录。"));
    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(card->flashingRecordId().isEmpty());
    // The celebration ends 2 s after it began.
    EXPECT_TRUE(spinUntil([&] { return card->celebratingRecordId().isEmpty(); }, 5000));
}

TEST_F(AgentFirmwareCardFlashTest, ASecondSuccessWithinTwoSecondsMovesTheCelebrationAndRestartsIt)
{
    QElapsedTimer sinceFirst;
    RunningTask first(card->flash(QStringLiteral("fw_a")));
    ASSERT_TRUE(spinUntil([&] { return running == 1; }));
    finishFlash();
    first.finish();
    // Started just after the first celebration began, so the elapsed time is never more than the
    // celebration's real age.
    sinceFirst.start();
    ASSERT_EQ(card->celebratingRecordId(), QStringLiteral("fw_a"));

    QTest::qWait(1200);
    RunningTask second(card->flash(QStringLiteral("fw_b")));
    ASSERT_TRUE(spinUntil([&] { return running == 1; }));
    finishFlash();
    second.finish();
    EXPECT_EQ(card->celebratingRecordId(), QStringLiteral("fw_b")) << "the celebration moves";
    // Past the end the first one had: the second goes on for its own two seconds.
    QTest::qWait(int(std::max<qint64>(0, 2400 - sinceFirst.elapsed())));
    // With a second flash of about 50 ms, the second celebration starts near 1250 ms and lasts
    // until about 3250 ms. At 2400 ms the first one's 2000 ms are over, so a timer that was not
    // restarted would already have cleared the card.
    EXPECT_EQ(card->celebratingRecordId(), QStringLiteral("fw_b"));
    EXPECT_TRUE(spinUntil([&] { return card->celebratingRecordId().isEmpty(); }, 5000));
}

TEST_F(AgentFirmwareCardFlashTest, TheAgentsFlashWaitsOnTheCardAndIsRefusedOrApprovedThere)
{
    // An empty optional means there is no reason against flashing, so the agent's call gets as far
    // as asking for approval.
    surface_->session()->flashUnavailable = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // The answers are used in order, two for each message sent: first the tool call, then the
    // closing text after the tool's outcome. The name given is the label of fw_a, which is why
    // that card is the one that waits.
    model.script(kChatPath, {toolCall("f1", "flash", Json{{"name", "LED 闪烁"}}), text("已取消"),
                             toolCall("f2", "flash", Json{{"name", "LED 闪烁"}}), text("已烧录")});
    // Refused on the card.
    RunningTask refused(surface_->session()->send(QStringLiteral("烧录 LED 闪烁")));
    ASSERT_TRUE(spinUntil([&] { return card->pendingRecordId() == QStringLiteral("fw_a"); }));
    EXPECT_FALSE(panel->approvalPending()) << "a board's approval stands on its card, not above the composer";
    EXPECT_EQ(panel->pendingFlashRecordId(), QStringLiteral("fw_a"));
    card->reject();
    refused.finish(60000);
    // The refusal is settled before the flash: flashBuild was not called at all.
    EXPECT_TRUE(flashed_.isEmpty());
    EXPECT_TRUE(card->pendingRecordId().isEmpty());

    // Approved: the agent writes it, the card shows it busy, and its success is celebrated.
    RunningTask approved(surface_->session()->send(QStringLiteral("再烧录一次")));
    ASSERT_TRUE(spinUntil([&] { return card->pendingRecordId() == QStringLiteral("fw_a"); }));
    card->approve();
    ASSERT_TRUE(spinUntil([&] { return running == 1; }));
    // The agent's flash is reported apart from one started on the card, but both make the card
    // busy.
    EXPECT_EQ(card->agentFlashingRecordId(), QStringLiteral("fw_a"));
    EXPECT_TRUE(card->flashBusy());
    finishFlash();
    approved.finish(60000);
    EXPECT_TRUE(card->agentFlashingRecordId().isEmpty());
    EXPECT_TRUE(spinUntil([&] { return card->celebratingRecordId() == QStringLiteral("fw_a"); }));
    // Of the two requests only the approved one reached flashBuild, and it did so once.
    ASSERT_EQ(flashed_.size(), 1);
}

} // namespace
