/*
 * A scripted session stands in for the conversation, and the panel controller is driven through
 * its public calls. Tests change the session's fields and call notify(), after which the panel
 * works out its state again. What the panel asks of the session is recorded as strings in calls,
 * where "initialize" comes first once a session is set. What it asks of the view is counted with
 * signal spies. Several tests reuse one panel through a table of cases, so the order of those
 * steps is part of the test.
 */
#include "scripted_panel_session.h"

#include "agent/panel/agent_conversation_find.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_panel_texts.h"
#include "agent/panel/agent_question_card_state.h"
#include "agent/panel/agent_timeline_segments.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The agent panel's state over a scripted conversation: grouping, find, following the
// newest output, the lifecycle across sessions, the question card, the strips and the
// panel's words and measures.
namespace {

using Json = AgentChatMessage::Json;

// Content that is left out becomes the id, so that no message is blank by accident. The creation
// time is a constant, which keeps the messages the same from run to run.
AgentChatMessage message(const QString &id, AgentMessageRole role, const QString &content = {})
{
    AgentChatMessage m;
    m.id = id;
    m.role = role;
    m.content = content.isEmpty() ? id : content;
    m.createdAt = AgentDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL);
    return m;
}

AgentChatMessage user(const QString &id, const QString &content = {}) { return message(id, AgentMessageRole::user, content); }
AgentChatMessage reply(const QString &id, const QString &content = {})
{
    return message(id, AgentMessageRole::assistant, content);
}

// The content is a fixed "ok", which is therefore also the first line of a tool group's search
// text.
AgentChatMessage toolStep(const QString &id, const QString &name, const Json &arguments)
{
    AgentChatMessage m = message(id, AgentMessageRole::tool, QStringLiteral("ok"));
    m.toolName = name;
    m.toolArguments = arguments;
    return m;
}

// Flattens the groups to one string each, with ids joined by commas, so a whole grouping can be
// compared at once: "a,s,b" is one group of three.
QStringList groupShape(const QList<AgentChatMessage> &messages)
{
    QStringList shape;
    for (const QList<AgentChatMessage> &group : groupAgentMessages(messages)) {
        QStringList ids;
        for (const AgentChatMessage &m : group)
            ids << m.id;
        shape << ids.join(u',');
    }
    return shape;
}

TEST(AgentMessageListGrouping, EachUserMessageStandsAloneAndEverythingAfterItJoins)
{
    // A user message closes the group before it and stands alone, so two prompts in a row give two
    // groups. Messages before the first prompt form a group of their own, and an empty
    // conversation gives no group instead of an empty one.
    const struct {
        const char *name;
        QList<AgentChatMessage> messages;
        QStringList shape;
    } cases[] = {
        {"a prompt and three answers", {user("u"), reply("a"), message("s", AgentMessageRole::system), reply("b")},
         {"u", "a,s,b"}},
        {"two prompts in a row", {user("u1"), user("u2")}, {"u1", "u2"}},
        {"answers before any prompt", {reply("a"), message("r", AgentMessageRole::reasoning), user("u")}, {"a,r", "u"}},
        {"nothing", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(groupShape(c.messages), c.shape) << c.name;
}

TEST(AgentMessageListGrouping, FollowsTheBottomUntilTheUserScrollsMoreThan80PixelsUp)
{
    ScriptedPanelSession session;
    AgentPanelController panel;
    panel.setSession(&session);
    // The limit is inclusive: 80 still follows and 80.5 does not. A negative distance, as when the
    // list is pulled past its end, counts as the bottom. The last entry leaves the panel not
    // following, which the next part relies on.
    const struct {
        double distance;
        bool follows;
    } scrolls[] = {{0, true}, {80, true}, {80.5, false}, {400, false}, {-12, true}, {81, false}};
    for (const auto &s : scrolls) {
        panel.userScrolled(s.distance);
        EXPECT_EQ(panel.followBottom(), s.follows) << s.distance;
    }

    // Away from the bottom, new output does not move the list; sending brings it back.
    QSignalSpy scrolled(&panel, &AgentPanelController::scrollToBottomRequested);
    session.messageList = {user("u1"), reply("a1")};
    session.notify();
    EXPECT_EQ(scrolled.count(), 0);
    // Sending turns following on and asks for the scroll at once, before the session has reported
    // anything. The later notification then adds the second request.
    panel.send(QStringLiteral("继续"));
    EXPECT_TRUE(panel.followBottom());
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(session.calls.last(), QStringLiteral("send:继续"));
    session.notify();
    EXPECT_EQ(scrolled.count(), 2) << "following again";
}

TEST(AgentMessageListGrouping, WaitsForTheFirstReplyOnlyWhileTheTurnHasWrittenNothing)
{
    ScriptedPanelSession session;
    AgentPanelController panel;
    panel.setSession(&session);
    // The cases run in turn on the same panel, so the flag has to be worked out anew at each
    // notification. A system notice does not count as a reply, and a compaction in progress ends
    // the waiting state even though the prompt is still the last message.
    const struct {
        const char *name;
        QList<AgentChatMessage> messages;
        bool running;
        QString compaction;
        bool awaiting;
    } cases[] = {
        {"the prompt is the last word", {user("u")}, true, {}, true},
        {"a notice after the prompt", {user("u"), message("s", AgentMessageRole::system)}, true, {}, true},
        {"the reply has begun", {user("u"), reply("a")}, true, {}, false},
        {"compacting the context", {user("u")}, true, QStringLiteral("s"), false},
        {"no turn runs", {user("u")}, false, {}, false},
    };
    for (const auto &c : cases) {
        session.messageList = c.messages;
        session.running = c.running;
        session.compactionNote = c.compaction;
        session.notify();
        EXPECT_EQ(panel.awaitingFirstReply(), c.awaiting) << c.name;
    }
}

// A conversation of four groups: u1 | a1 (run_command "ls /opt/Robot") | u2 (an
// attachment "Plan.PDF") | a2.
QList<AgentChatMessage> searchableConversation()
{
    // The attachment's name appears nowhere in the message text, so a search that finds "plan.pdf"
    // must have looked at the attachments.
    AgentChatMessage withFile = user("u2", QStringLiteral("看看这个"));
    AgentAttachment file;
    file.id = QStringLiteral("f1");
    file.name = QStringLiteral("Plan.PDF");
    withFile.attachments = {file};
    // The tool name has spaces around it on purpose: the search text is expected to contain it
    // trimmed.
    return {user("u1", QStringLiteral("检查 LED")), toolStep("a1", QStringLiteral(" run_command "), Json{{"command", "ls /opt/Robot"}}),
            withFile, reply("a2", QStringLiteral("LED 在 GPIO 2"))};
}

TEST(AgentFindBarSearch, LooksInContentsToolNamesArgumentsAndAttachmentNamesInAnyCase)
{
    const auto groups = groupAgentMessages(searchableConversation());
    // The parts are joined by line breaks in the order content, tool name, arguments. All of it is
    // in lower case, so "/opt/Robot" is stored as "/opt/robot" and a query has to be lowered in
    // the same way.
    EXPECT_EQ(agentMessageGroupSearchText(groups[1]), QStringLiteral("ok\nrun_command\n{\"command\":\"ls /opt/robot\"}"));
    const struct {
        const char *query;
        QList<int> groups;
    } cases[] = {
        {"led", {0, 3}},        {"  LeD ", {0, 3}}, {"RUN_COMMAND", {1}}, {"/opt/robot", {1}},
        {"plan.pdf", {2}},      {"   ", {}},        {"", {}},             {"nowhere", {}},
    };
    // "  LeD " is trimmed and lowered to "led", which occurs in groups 0 and 3. A query of spaces
    // is empty after trimming and matches nothing, although an empty string is contained in any
    // text.
    for (const auto &c : cases) {
        QList<int> found;
        for (const AgentSearchMatch &match : agentSearchMatches(groups, QString::fromUtf8(c.query))) {
            found << match.groupIndex;
            EXPECT_EQ(match.groupCount, 4);
            // A match is identified by the id of its group's first message, which stays the same
            // when groups are added elsewhere and the index alone would not tell.
            EXPECT_EQ(match.messageId, groups[match.groupIndex].first().id);
        }
        EXPECT_EQ(found, c.groups) << c.query;
    }
}

// Four groups, of which 0, 2 and 3 contain "led", so a step between matches is not the same as a
// step between groups. The session is declared before the panel and is therefore destroyed after
// it.
class AgentFindBarPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.messageList = {user("u1", QStringLiteral("led 一")), reply("a1", QStringLiteral("无关")),
                               user("u2", QStringLiteral("led 二")), reply("a2", QStringLiteral("led 三"))};
        panel.setSession(&session);
    }
    void find(const QString &query)
    {
        // The bar has to be open before the query is set, as in use. A failed assertion here
        // leaves this helper only, and the test that called it goes on.
        ASSERT_TRUE(panel.openSearch());
        panel.searchQuery()->setText(query);
    }

    ScriptedPanelSession session;
    AgentPanelController panel;
};

TEST_F(AgentFindBarPanel, StepsThroughTheMatchesWithWrapAroundAndRevealsEach)
{
    QSignalSpy revealed(&panel, &AgentPanelController::revealRequested);
    // Setting the query already selects the first match and asks the view to show it, without a
    // press of Enter.
    find(QStringLiteral("LED"));
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("1/3"));
    ASSERT_EQ(revealed.count(), 1);
    EXPECT_EQ(revealed.last().at(0).toInt(), 0);

    // Stepping back from the first of three wraps to the last, and stepping on from there returns
    // to the first. The group numbers jump from 0 to 2 because group 1 does not match.
    const struct {
        int delta;
        const char *counter;
        int group;
    } steps[] = {{-1, "3/3", 3}, {1, "1/3", 0}, {1, "2/3", 2}, {1, "3/3", 3}, {1, "1/3", 0}};
    for (const auto &step : steps) {
        panel.moveSearchMatch(step.delta);
        EXPECT_EQ(panel.searchCounter(), QString::fromUtf8(step.counter));
        EXPECT_EQ(panel.currentMatchGroup(), step.group);
        EXPECT_EQ(revealed.last().at(0).toInt(), step.group);
    }
    panel.submitSearch();
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("2/3")) << "Enter goes to the next match";
}

TEST_F(AgentFindBarPanel, WithoutMatchesCountsZeroOfZeroAndEnterDoesNothing)
{
    QSignalSpy revealed(&panel, &AgentPanelController::revealRequested);
    find(QStringLiteral("不存在"));
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("0/0"));
    EXPECT_EQ(panel.matchCount(), 0);
    // Wrapping over zero matches has to be ruled out before any index is calculated. Both ways of
    // moving leave the group at -1 and reveal nothing.
    panel.submitSearch();
    panel.moveSearchMatch(-1);
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("0/0"));
    EXPECT_EQ(panel.currentMatchGroup(), -1);
    EXPECT_EQ(revealed.count(), 0);
}

TEST_F(AgentFindBarPanel, KeepsTheCurrentMatchWhileTheReplyStreamsAndFallsBackToTheFirstWhenItGoes)
{
    find(QStringLiteral("led"));
    // One step from the first match leads to u2, the second of three. The spy is created after
    // this, so that it counts only what streaming causes.
    panel.moveSearchMatch(1);
    ASSERT_EQ(panel.currentMatchId(), QStringLiteral("u2"));
    QSignalSpy revealed(&panel, &AgentPanelController::revealRequested);

    // More output that also matches: the current match stays, the view does not move.
    session.messageList.append(reply("a2b", QStringLiteral("LED 四")));
    // The appended reply a2b joins the group of a2, which matched before, so it adds no match.
    // Only u3 raises the count from 3 to 4, and u2 keeps its place as the second.
    session.messageList.append(user("u3", QStringLiteral("led 五")));
    session.notify();
    EXPECT_EQ(panel.currentMatchId(), QStringLiteral("u2"));
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("2/4"));
    EXPECT_EQ(revealed.count(), 0);

    // The matched group no longer matches: the first match becomes current and is shown.
    session.messageList[2].content = QStringLiteral("已改");
    // The groups of u1, a2 and u3 remain. As the current match is gone, the view is asked to move,
    // which it was not while the match merely stayed in place.
    session.notify();
    EXPECT_EQ(panel.currentMatchId(), QStringLiteral("u1"));
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("1/3"));
    ASSERT_EQ(revealed.count(), 1);
    EXPECT_EQ(revealed.last().at(0).toInt(), 0);
}

TEST_F(AgentFindBarPanel, OpensOnlyOverMessagesAndEscapeClosesIntoTheComposer)
{
    QSignalSpy composer(&panel, &AgentPanelController::composerFocusRequested);
    QSignalSpy searchFocus(&panel, &AgentPanelController::searchFocusRequested);
    panel.closeSearchIfOpen();
    EXPECT_EQ(composer.count(), 0) << "Escape with the bar closed changes nothing";

    find(QStringLiteral("led"));
    EXPECT_EQ(searchFocus.count(), 1);
    // Closing forgets the query and its matches and hands the focus back to the composer. The
    // earlier call made no such request because the bar was not open.
    panel.closeSearchIfOpen();
    EXPECT_FALSE(panel.searchOpen());
    EXPECT_EQ(panel.searchQuery()->text(), QString()) << "the query is forgotten";
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("0/0"));
    EXPECT_EQ(composer.count(), 1);
    // The argument false asks for no focus change, and the bar is closed already, so the
    // composer's count stays at 1.
    panel.closeSearch(false);
    EXPECT_EQ(composer.count(), 1);

    // A second panel is used because the fixture's session has messages. A refused opening must
    // not request the focus either, or the keyboard would go to a bar that is not shown.
    ScriptedPanelSession empty;
    AgentPanelController emptyPanel;
    emptyPanel.setSession(&empty);
    QSignalSpy emptyFocus(&emptyPanel, &AgentPanelController::searchFocusRequested);
    EXPECT_FALSE(emptyPanel.openSearch()) << "Ctrl+F on an empty conversation";
    EXPECT_FALSE(emptyPanel.searchOpen());
    EXPECT_EQ(emptyFocus.count(), 0);
}

TEST(AgentPanelLifecycle, TheSameSessionKeepsThePanelsStateAnotherResetsTheConversationsPart)
{
    ScriptedPanelSession first;
    first.messageList = {user("u1", QStringLiteral("led"))};
    AgentPanelController panel;
    panel.setSession(&first);
    EXPECT_EQ(first.calls, QStringList{QStringLiteral("initialize")});
    ASSERT_TRUE(panel.openSearch());
    panel.searchQuery()->setText(QStringLiteral("led"));
    // A distance of 500 is above the limit, so following is off. Together with the open search and
    // the rail, this gives the panel state of both kinds: that of the conversation and that of the
    // layout.
    panel.userScrolled(500);
    panel.toggleConversationPanel();
    const QStringList order = panel.railOrder();
    ASSERT_EQ(order.first(), QStringLiteral("conversation"));

    // Setting the session that is already set is a no-op: the search, the scroll state and the
    // single "initialize" all remain.
    panel.setSession(&first);
    EXPECT_TRUE(panel.searchOpen());
    EXPECT_EQ(panel.searchCounter(), QStringLiteral("1/1"));
    EXPECT_FALSE(panel.followBottom());
    EXPECT_EQ(first.calls.size(), 1) << "not initialised again";

    // The second conversation also contains "led". A match count of 0 afterwards therefore shows
    // that the query was cleared, and not that there was nothing to find.
    ScriptedPanelSession second;
    second.messageList = {user("v1", QStringLiteral("led"))};
    panel.setSession(&second);
    EXPECT_FALSE(panel.searchOpen());
    EXPECT_EQ(panel.searchQuery()->text(), QString());
    EXPECT_EQ(panel.matchCount(), 0);
    EXPECT_TRUE(panel.followBottom());
    EXPECT_EQ(panel.groupIndexOf(QStringLiteral("u1")), -1) << "the old conversation's rows are forgotten";
    EXPECT_EQ(panel.groupIndexOf(QStringLiteral("v1")), 0);
    EXPECT_EQ(second.calls, QStringList{QStringLiteral("initialize")});
    EXPECT_TRUE(panel.conversationPanelOpen()) << "the rail keeps its layout";
    EXPECT_EQ(panel.railOrder(), order);
    EXPECT_EQ(panel.railWidth(), 288);

    // The old session no longer reaches the panel.
    QSignalSpy state(&panel, &AgentPanelController::stateChanged);
    // The first session is still alive and can notify. A connection left in place would show up as
    // a state change of a panel that now shows the other conversation.
    first.notify();
    EXPECT_EQ(state.count(), 0);
}

TEST(AgentPanelLifecycle, DisposalLeavesTheSessionRunningAndMakesNoRecogniser)
{
    // The session lives outside the inner block and so outlasts the panel. The panel only refers
    // to it and must neither stop nor dispose of it.
    ScriptedPanelSession session;
    session.messageList = {user("u1")};
    {
        AgentPanelController panel;
        panel.setSession(&session);
        QSignalSpy state(&panel, &AgentPanelController::stateChanged);
        panel.dispose();
        EXPECT_FALSE(panel.speechRecognizerCreated());
        session.notify();
        EXPECT_EQ(state.count(), 0) << "no longer listening";
        // After disposal the call is ignored, even with a null session, so the old pointer stays
        // in place.
        panel.setSession(nullptr);
        EXPECT_EQ(panel.session(), &session) << "a disposed panel takes no session";
    }
    EXPECT_EQ(session.calls, QStringList{QStringLiteral("initialize")}) << "nothing stopped or disposed";
    // The panel no longer exists at this point. The notification would call into a destroyed
    // object if the connection had survived it.
    session.notify();
}

TEST(AgentPanelDrop, FilesDraggedOverAnIdlePanelOfferToAttachUntilTheDragLeaves)
{
    ScriptedPanelSession session;
    AgentPanelController panel;
    panel.setSession(&session);
    QSignalSpy hovering(&panel, &AgentPanelController::dropHoveringChanged);
    // The second entry changes nothing, because the panel is already hovering. Three calls thus
    // give two signals, one when the offer appears and one when the drag ends.
    panel.dragEntered();
    EXPECT_TRUE(panel.dropHovering());
    panel.dragEntered();
    panel.dragEnded();
    EXPECT_FALSE(panel.dropHovering());
    EXPECT_EQ(hovering.count(), 2) << "one change in, one out";

    session.running = true;
    session.notify();
    panel.dragEntered();
    EXPECT_FALSE(panel.dropHovering()) << "no offer while a turn runs";
}

TEST(AgentPanelApproval, ARobotsPendingToolStandsAboveTheComposerUntilAnswered)
{
    ScriptedPanelSession session;
    AgentPanelController panel;
    panel.setSession(&session);
    EXPECT_FALSE(panel.approvalPending());
    // Nothing is pending, so the call does not reach the session. The one recorded entry is the
    // "initialize" from setSession.
    panel.approve();
    EXPECT_EQ(session.calls.size(), 1) << "nothing to approve";

    AgentToolApprovalRequest request;
    request.call.id = QStringLiteral("c1");
    request.prompt = QStringLiteral("重启 ROS 节点？");
    session.approval = request;
    session.notify();
    EXPECT_TRUE(panel.approvalPending());
    EXPECT_EQ(panel.approvalPrompt(), QStringLiteral("重启 ROS 节点？"));
    // The scripted session keeps its request after an answer, so both calls are passed on and can
    // be checked in order. mid(1) skips the "initialize" entry.
    panel.reject();
    panel.approve();
    EXPECT_EQ(session.calls.mid(1), (QStringList{QStringLiteral("reject"), QStringLiteral("approve")}));

    // A board's approvals stand on its cards instead.
    session.board = true;
    // The request is still set. Only the kind of device has changed, and that alone takes the
    // approval and its prompt out of the panel.
    session.notify();
    EXPECT_FALSE(panel.approvalPending());
    EXPECT_EQ(panel.approvalPrompt(), QString());
}

// Makes two questions with the same options. The second is a copy of the first with another id and
// text, and with several choices allowed, so differences in the answers come from the kind of
// question. The call id is a parameter because the card decides by it whether a request is new.
AgentQuestionRequest questions(const QString &callId)
{
    AgentQuestionRequest request;
    request.call.id = callId;
    AgentQuestion single;
    single.id = QStringLiteral("q1");
    single.header = QStringLiteral("板卡");
    single.question = QStringLiteral("哪块板？");
    single.options = {{QStringLiteral("A"), {}}, {QStringLiteral("B"), QStringLiteral("新版")}};
    AgentQuestion multi = single;
    multi.id = QStringLiteral("q2");
    multi.question = QStringLiteral("装哪些？");
    multi.multiSelect = true;
    request.questions = {single, multi};
    return request;
}

TEST(AgentQuestionCardChoices, SingleAndMultipleChoiceTypedAnswersAndTheJoin)
{
    ScriptedPanelSession session;
    session.question = questions(QStringLiteral("call-1"));
    AgentPanelController panel;
    panel.setSession(&session);
    AgentQuestionCardState *card = panel.questionCard();
    ASSERT_TRUE(card->pending());
    EXPECT_EQ(card->countText(), QStringLiteral("2 个问题"));
    EXPECT_FALSE(card->answerable());

    // For q1 the later tap replaces the earlier, and tapping B again does not take it back. For q2
    // the taps add up in the order they were made, hence B before A.
    card->choose(QStringLiteral("q1"), QStringLiteral("A"));
    card->choose(QStringLiteral("q1"), QStringLiteral("B"));
    card->choose(QStringLiteral("q1"), QStringLiteral("B"));
    card->choose(QStringLiteral("q2"), QStringLiteral("B"));
    card->choose(QStringLiteral("q2"), QStringLiteral("A"));
    EXPECT_TRUE(card->answerable());
    EXPECT_EQ(card->answers().at(0).answer, QStringLiteral("B")) << "single choice: the last tap, kept on a second tap";
    EXPECT_EQ(card->answers().at(1).answer, QStringLiteral("B、A")) << "in the order chosen";
    // With several choices a second tap removes the option, so "B、A" becomes "B".
    card->choose(QStringLiteral("q2"), QStringLiteral("A"));
    EXPECT_EQ(card->answers().at(1).answer, QStringLiteral("B"));

    // Blanks are no answer; real text wins over the chosen options; a tap clears it.
    card->choose(QStringLiteral("q2"), QStringLiteral("B"));
    // The tap on B removed the last option of q2. One question without an answer is enough to
    // block the whole card, although q1 is still answered.
    ASSERT_FALSE(card->answerable());
    card->answerField(QStringLiteral("q2"))->setText(QStringLiteral("   "));
    EXPECT_FALSE(card->answerable());
    // The typed text wins over the chosen B and is trimmed to "C 板" in the answer. The field
    // itself is not the source of the trimmed form that gets sent.
    card->answerField(QStringLiteral("q1"))->setText(QStringLiteral("  C 板  "));
    card->answerField(QStringLiteral("q2"))->setText(QStringLiteral("都装"));
    EXPECT_TRUE(card->answerable());
    EXPECT_EQ(card->answers().at(0).answer, QStringLiteral("C 板"));
    // A tap empties the field of its question. Otherwise the typed text would go on hiding the
    // option that was just chosen.
    card->choose(QStringLiteral("q1"), QStringLiteral("A"));
    EXPECT_EQ(card->answerField(QStringLiteral("q1"))->text(), QString());

    // Each question is recorded with the answer that counts for it: the option for q1, whose text
    // was cleared, and the typed text for q2, which has no option left.
    panel.submitQuestions();
    EXPECT_EQ(session.calls.mid(1), (QStringList{QStringLiteral("answer:哪块板？=A"), QStringLiteral("answer:装哪些？=都装")}));
}

TEST(AgentQuestionCardChoices, StartsCleanForEveryCallAndKeepsChoicesWithinOne)
{
    ScriptedPanelSession session;
    session.question = questions(QStringLiteral("call-1"));
    AgentPanelController panel;
    panel.setSession(&session);
    AgentQuestionCardState *card = panel.questionCard();
    card->choose(QStringLiteral("q1"), QStringLiteral("A"));
    card->answerField(QStringLiteral("q2"))->setText(QStringLiteral("全部"));

    // A notification arrives for many reasons while the user is still answering. The request has
    // the same call id, so the choices and the typed text stay.
    session.notify();
    EXPECT_EQ(card->answers().at(0).answer, QStringLiteral("A")) << "the same call keeps its choices";
    EXPECT_EQ(card->answers().at(1).answer, QStringLiteral("全部"));

    // The question ids q1 and q2 occur again, so state kept by question id alone would carry over
    // into the new request. The changed call id is what clears it.
    session.question = questions(QStringLiteral("call-2"));
    session.notify();
    EXPECT_EQ(card->answers().at(0).answer, QString()) << "same question ids, another call";
    EXPECT_EQ(card->answerField(QStringLiteral("q2"))->text(), QString());

    session.question.reset();
    session.notify();
    EXPECT_FALSE(card->pending());
    // Without a request both calls end in the panel, and the session still shows nothing but its
    // "initialize".
    panel.submitQuestions();
    panel.cancelQuestions();
    EXPECT_EQ(session.calls.size(), 1) << "nothing is answered or cancelled without a request";
}

TEST(AgentPanelStrips, TheToDoSummaryAndTheRunningTasks)
{
    // Only completed items count as done. An item in progress is left out of the first number,
    // which is why the first list gives 0/3.
    const auto todo = [](AgentTodoStatus status) { return AgentTodoItem{QStringLiteral("步骤"), status}; };
    EXPECT_EQ(AgentPanelTexts::todoSummary({todo(AgentTodoStatus::pending), todo(AgentTodoStatus::inProgress),
                                            todo(AgentTodoStatus::pending)}),
              QStringLiteral("已完成 0/3"));
    EXPECT_EQ(AgentPanelTexts::todoSummary({todo(AgentTodoStatus::completed), todo(AgentTodoStatus::pending)}),
              QStringLiteral("已完成 1/2"));

    ScriptedPanelSession session;
    AgentPanelController panel;
    panel.setSession(&session);
    const auto task = [](const char *id, AgentBackgroundTaskStatus status) {
        AgentBackgroundTask t;
        t.id = QString::fromUtf8(id);
        t.command = QStringLiteral("sleep 60");
        t.status = status;
        return t;
    };
    // The finished task is filtered out by its status. The title carries a number only from two
    // running tasks on, so one task gives the plain words.
    session.taskList = {task("t1", AgentBackgroundTaskStatus::running), task("t2", AgentBackgroundTaskStatus::completed)};
    session.notify();
    ASSERT_EQ(panel.runningTasks().size(), 1) << "only running tasks";
    EXPECT_EQ(panel.backgroundTaskTitle(), QStringLiteral("后台任务"));
    session.taskList.append(task("t3", AgentBackgroundTaskStatus::running));
    session.notify();
    EXPECT_EQ(panel.runningTasks().size(), 2);
    EXPECT_EQ(panel.backgroundTaskTitle(), QStringLiteral("后台任务 2"));
    panel.stopBackgroundTask(QStringLiteral("t3"));
    EXPECT_EQ(session.calls.last(), QStringLiteral("stopTask:t3"));
}

TEST(AgentPanelTexts, BubbleWidthsEmptyStatesAndLinkSchemes)
{
    // A wide space is capped at 620. Zero, negative, infinite and undefined widths give that same
    // 620, so a layout that has not been measured yet still yields a usable number.
    const struct {
        double available;
        double width;
    } widths[] = {{400, 317.34}, {1200, 620}, {0, 620}, {-5, 620}, {std::numeric_limits<double>::infinity(), 620},
                  {std::nan(""), 620}};
    for (const auto &w : widths)
        EXPECT_NEAR(AgentPanelTexts::userBubbleWidth(w.available), w.width, 1e-9) << w.available;

    EXPECT_EQ(AgentPanelTexts::emptyInvitation(false), QStringLiteral("想问设备什么？"));
    EXPECT_EQ(AgentPanelTexts::emptyHint(false), QStringLiteral("可以询问设备状态、文件和运行环境。"));
    EXPECT_EQ(AgentPanelTexts::emptyInvitation(true), QStringLiteral("想要 OrvexCode AI 帮你构建什么？"));
    EXPECT_EQ(AgentPanelTexts::emptyHint(true), QString());
    // An empty reason is replaced by general advice, and a given reason is shown unchanged.
    EXPECT_EQ(AgentPanelTexts::connectionFailureText(QString()), QStringLiteral("请检查 SSH 服务后重试。"));
    EXPECT_EQ(AgentPanelTexts::connectionFailureText(QStringLiteral("认证失败")), QStringLiteral("认证失败"));

    // Surrounding spaces are dropped and the scheme is compared without regard to case. Other
    // schemes are refused even when the address is well formed, and text without a scheme or an
    // empty string gives no URL at all.
    const struct {
        const char *text;
        bool opens;
    } links[] = {{"https://docs.example.org/a", true}, {"  HTTPS://Docs.Example.org/b ", true},
                 {"http://127.0.0.1:8080/", true},     {"ftp://files.example.org/x", false},
                 {"mailto:ada@example.org", false},    {"not a uri at all", false},
                 {"javascript:alert(1)", false},       {"", false}};
    for (const auto &link : links)
        EXPECT_EQ(AgentPanelTexts::externalLinkUrl(QString::fromUtf8(link.text)).has_value(), link.opens) << link.text;
}

// Collects what the panel asks the system browser to open.
class OpenedLinks : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Qt calls this by its name, given as a string to setUrlHandler, so it has to stay a slot with
    // this name and a QUrl parameter. Renaming it would still compile.
    void open(const QUrl &url) { opened.append(url); }
};

TEST(AgentPanelTexts, OnlyWebLinksReachTheSystemBrowser)
{
    OpenedLinks browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    // A handler for ftp is registered as well, so a link that slipped past the panel's check would
    // land in the list and raise its size above 1.
    QDesktopServices::setUrlHandler(QStringLiteral("ftp"), &browser, "open");
    AgentPanelController panel;
    EXPECT_TRUE(panel.openExternalLink(QStringLiteral(" HTTPS://docs.example.org/led ")));
    EXPECT_FALSE(panel.openExternalLink(QStringLiteral("ftp://files.example.org/x")));
    EXPECT_FALSE(panel.openExternalLink(QStringLiteral("mailto:ada@example.org")));
    // The handlers are global and point to a local object, so they are removed before the
    // assertion that could leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("ftp"));
    ASSERT_EQ(browser.opened.size(), 1);
    // The address was given with a capital scheme and spaces around it, and arrives trimmed and in
    // normal form.
    EXPECT_EQ(browser.opened.first(), QUrl(QStringLiteral("https://docs.example.org/led")));
}

TEST(AgentPanelRestore, AFailedTurnOffersItsPromptAndPlansRunOnlyWhenIdleAndConnected)
{
    ScriptedPanelSession session;
    AgentChatMessage failure = message("e1", AgentMessageRole::system, QStringLiteral("模型服务不可用"));
    failure.isError = true;
    // The groups are u1, e1, u2 and a2. The failed message follows the prompt in a group of its
    // own, which makes its index 1.
    session.messageList = {user("u1", QStringLiteral("检查 LED")), failure, user("u2"), reply("a2")};
    // The draft is stored under the id of the error message and not under that of the prompt, as
    // the panel looks it up from the failed turn.
    session.drafts.insert(QStringLiteral("e1"), AgentPromptDraft{QStringLiteral("检查 LED"), {}});
    AgentPanelController panel;
    panel.setSession(&session);
    EXPECT_EQ(panel.restorableGroups(), (QVariantList{1})) << "only the failed turn whose prompt is known";

    // The two conditions are tried one at a time: first a running turn, then an idle session whose
    // connection has failed. Neither call may reach the session, so the list still ends with
    // "initialize".
    session.running = true;
    session.notify();
    panel.executePlan();
    session.running = false;
    session.stage = AgentConnectionStage::failed;
    session.notify();
    panel.executePlan();
    EXPECT_EQ(session.calls, QStringList{QStringLiteral("initialize")});
    session.stage = AgentConnectionStage::connected;
    session.notify();
    // Idle and connected, the same call goes through. The plan is started by sending a fixed
    // prompt as an ordinary message.
    panel.executePlan();
    EXPECT_EQ(session.calls.last(), QStringLiteral("send:请根据刚才的计划开始实施。"));
}

} // namespace

#include "agent_panel_controller_test.moc"
