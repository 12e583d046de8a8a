// The board agent's surface over a real chat session, the fake model service and a
// stand-in of the build service: where the session's firmware is kept, the titles it
// reports, what leaving it does, and how a host keeps or replaces it.
#include "board_surface_test_support.h"

#include "agent/board_tools/agent_workspace_exception.h"
#include "agent/panel/agent_flash_progress_scope.h"

namespace {

using namespace ModelAnswers;

using AgentBoardSurfaceTest = BoardSurfaceTestBase;

// Objects handed to deleteLater go only when an event loop runs them; the test's waits
// process events without one.
bool deferredDeletesDone()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

TEST_F(AgentBoardSurfaceTest, KeepsTheSessionsFirmwareUnderItsProductAndIdAndRefusesIdsThatAreNoFolderName)
{
    AgentEmbeddedSurface *surface = showAndConnect(inputs());
    ASSERT_TRUE(surface->session()->isBoardSession());
    EXPECT_EQ(surface->session()->embeddedTools()->localFirmwareDirectory(),
              QDir(scratch.path()).canonicalPath() + QStringLiteral("/.orvexdeck/embedded/workspaces/p1/s1/.orvexdeck-firmwares"));
    EXPECT_EQ(surface->key(), mirror_->root() + QStringLiteral("|embedded:p1:s1"));

    // A session id that would climb out of the product's folder, or name two folders,
    // never becomes part of a path: the surface is not made and the shown one stays.
    for (const char *id : {"..", "a/b", "", "."}) {
        EXPECT_THROW(holder_.show(inputs(QStringLiteral("embedded:p1:x"), QString::fromLatin1(id))), AgentWorkspaceException)
            << id;
        EXPECT_EQ(holder_.surface(), surface);
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(scratch.path()).filePath(QStringLiteral(".orvexdeck/embedded/workspaces/p1/a"))));
}

TEST_F(AgentBoardSurfaceTest, ReportsEachRealTitleOnceAndNeverThePlaceholderOfANewConversation)
{
    model.script(kChatPath, {text("好的"), text("再看")});
    AgentEmbeddedSurface *surface = showAndConnect(inputs());
    EXPECT_EQ(surface->session()->activeConversationTitle(), QStringLiteral("新对话"));
    EXPECT_TRUE(titles_.isEmpty());

    awaitTask(surface->session()->send(QStringLiteral("检查串口波特率")), 60000);
    ASSERT_TRUE(spinUntil([&] { return !titles_.isEmpty(); }));
    // Many changes of the session later (a second turn streams), the same title once.
    awaitTask(surface->session()->send(QStringLiteral("再看看")), 60000);
    EXPECT_EQ(titles_, QStringList{QStringLiteral("检查串口波特率")});

    // A new conversation's placeholder title is not reported.
    awaitTask(surface->session()->createConversation());
    EXPECT_EQ(titles_, QStringList{QStringLiteral("检查串口波特率")});
}

TEST_F(AgentBoardSurfaceTest, LeavingAConnectedEmptyConversationDiscardsTheBoardSessionAndOnlyThat)
{
    // Connected and never written to: discarded.
    showAndConnect(inputs());
    holder_.clear();
    EXPECT_EQ(discards_, 1);

    // Still connecting: kept (a stored conversation may yet come).
    holder_.show(inputs(QStringLiteral("embedded:p1:s2")));
    ASSERT_NE(holder_.surface()->session()->connectionStage(), AgentConnectionStage::connected);
    holder_.clear();
    EXPECT_EQ(discards_, 1);

    // With a message: kept, and its session is disposed of all the same.
    model.script(kChatPath, {text("好的")});
    AgentEmbeddedSurface *surface = showAndConnect(inputs(QStringLiteral("embedded:p1:s3")));
    awaitTask(surface->session()->send(QStringLiteral("你好")), 60000);
    QPointer<AgentChatSession> session = surface->session();
    holder_.clear();
    EXPECT_EQ(discards_, 1);
    EXPECT_TRUE(spinUntil([&] { return deferredDeletesDone() && session.isNull(); }));
}

TEST_F(AgentBoardSurfaceTest, TheSamePairKeepsTheSessionAndItsNewHooksAnotherPairReplacesIt)
{
    AgentEmbeddedSurface *first = showAndConnect(inputs());
    QPointer<AgentChatSession> firstSession = first->session();

    // Built again for the same working copy and key: the same session, the host's newer
    // title callback.
    QStringList later;
    AgentEmbeddedSurfaceInputs again = inputs();
    again.onTitleChanged = [&later](QString title) { later << title; };
    EXPECT_FALSE(holder_.show(std::move(again)));
    EXPECT_EQ(holder_.surface(), first);
    model.script(kChatPath, {text("好的")});
    awaitTask(first->session()->send(QStringLiteral("点亮 LED")), 60000);
    ASSERT_TRUE(spinUntil([&] { return !later.isEmpty(); }));
    EXPECT_TRUE(titles_.isEmpty());

    // Another conversation key: a new surface and session; the old one is disposed of
    // (it had a message, so its board session stays).
    EXPECT_TRUE(holder_.show(inputs(QStringLiteral("embedded:p1:s4"))));
    EXPECT_NE(holder_.surface(), first);
    EXPECT_TRUE(spinUntil([&] { return deferredDeletesDone() && firstSession.isNull(); }));
    EXPECT_EQ(discards_, 0);
}

TEST_F(AgentBoardSurfaceTest, ThePanelListsThroughTheHostAndHandsTheBoardCheckToTheSession)
{
    int listed = 0;
    AgentEmbeddedSurfaceInputs made = inputs();
    made.conversationDirectory.listSummaries = [&listed]() -> QCoro::Task<QList<AgentConversationSummary>> {
        ++listed;
        co_return QList<AgentConversationSummary>{};
    };
    AgentEmbeddedSurface *surface = showAndConnect(std::move(made));

    AgentFlashProgressScope scope;
    AgentFlashProgress progress;
    scope.setProgress(&progress);
    int checks = 0;
    scope.setFlashUnavailable([&checks]() -> QCoro::Task<std::optional<QString>> {
        ++checks;
        co_return QStringLiteral("当前烧录目标未选择或芯片不受支持");
    });

    AgentPanelController panel;
    panel.composerServices = [] { return AgentComposerServices{}; };
    panel.setSurface(surface);
    panel.setFlashScope(&scope);
    panel.setSession(surface->session());
    EXPECT_TRUE(panel.conversations()->hasDirectory());
    awaitTask(panel.conversations()->load());
    EXPECT_EQ(listed, 1);

    ASSERT_TRUE(surface->session()->flashUnavailable);
    EXPECT_EQ(awaitTask(surface->session()->flashUnavailable()), QStringLiteral("当前烧录目标未选择或芯片不受支持"));
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(AgentFlashProgressScope::maybeOf(&scope), &progress);
    EXPECT_EQ(AgentFlashProgressScope::maybeOf(nullptr), nullptr);
    panel.dispose();
}

// The scope's change rule: another progress object, or the same one with another check.
TEST(AgentFlashProgressScopeTest, NotifiesForAnotherProgressOrAnotherCheckOnly)
{
    AgentFlashProgressScope scope;
    int changes = 0;
    QObject::connect(&scope, &AgentFlashProgressScope::changed, [&changes] { ++changes; });
    AgentFlashProgress first;
    AgentFlashProgress second;
    auto check = std::make_shared<const AgentFlashUnavailable>(
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });

    scope.setProgress(&first);
    scope.setProgress(&first);
    EXPECT_EQ(changes, 1);
    scope.setFlashUnavailable(check);
    scope.setFlashUnavailable(check);
    EXPECT_EQ(changes, 2);
    scope.setProgress(&second);
    EXPECT_EQ(changes, 3);
    // A value change moves the progress, not the scope.
    first.setValue(0.5);
    second.setValue(0.25);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(AgentFlashProgressScope::maybeOf(&scope)->value(), 0.25);
}

} // namespace
