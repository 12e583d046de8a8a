/*
 * Checks how a flat list of chat messages becomes what the views read. Grouping sets prompts apart
 * from the agent's work, each group is cut into process runs and standalone messages, and two list
 * models present these as timeline rows and as the steps inside one run. The builders below give
 * messages fixed times, so cases can be written as tables with the expected outcome beside the
 * input. Several tests feed one AgentTimelineModel repeatedly, because what it keeps from the
 * previous call matters as much as what it shows.
 */
#include "agent/panel/agent_process_items_model.h"
#include "agent/panel/agent_reasoning_titles.h"
#include "agent/panel/agent_timeline_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// The timeline's segments and reasoning titles, and the list models the views read.
namespace {

using Json = AgentChatMessage::Json;

// Offsets count from one fixed instant, so expected times never depend on the clock. at(5) is
// 1'700'000'005 seconds; the widening to qint64 comes before the multiplication because the
// microsecond value would not fit in an int.
AgentDateTime at(int second)
{
    return AgentDateTime::fromMicrosecondsSinceEpoch(qint64(1'700'000'000 + second) * 1'000'000);
}

AgentChatMessage message(const QString &id, AgentMessageRole role, int second, const QString &toolName = {})
{
    AgentChatMessage m;
    m.id = id;
    m.role = role;
    m.createdAt = at(second);
    m.content = id;
    // An empty name is not stored, which is how the segment cases get a tool message without a
    // name.
    if (!toolName.isEmpty())
        m.toolName = toolName;
    return m;
}

AgentChatMessage reasoning(const QString &id, int second) { return message(id, AgentMessageRole::reasoning, second); }
AgentChatMessage tool(const QString &id, int second, const QString &name = QStringLiteral("run_command"))
{
    return message(id, AgentMessageRole::tool, second, name);
}
AgentChatMessage assistant(const QString &id, int second) { return message(id, AgentMessageRole::assistant, second); }
AgentChatMessage user(const QString &id, int second) { return message(id, AgentMessageRole::user, second); }

// "p[a,b](live)" for a process segment, "s[a]" for a standalone one.
QString shapeOf(const QList<AgentTimelineSegment> &segments)
{
    QStringList parts;
    for (const AgentTimelineSegment &segment : segments) {
        QStringList ids;
        for (const AgentChatMessage &m : segment.messages)
            ids << m.id;
        const bool process = segment.kind == AgentTimelineSegment::Kind::process;
        parts << (process ? QStringLiteral("p[") : QStringLiteral("s[")) + ids.join(u',') + u']'
                     + (segment.live ? QStringLiteral("(live)") : QString());
    }
    return parts.join(u' ');
}

TEST(AgentTimelineModelSegments, CutsRunsOfProcessMessagesOutOfAGroup)
{
    struct Case {
        const char *name;
        QList<AgentChatMessage> group;
        bool live;
        const char *shape;
    };
    // Neighbouring process messages form one run and a standalone message ends it. With r1, img,
    // r2 the picture closes p[r1], so r2 has to open a new run. In a live group a run is marked
    // only if it reaches the group's end, so r1 followed by a reply stays unmarked.
    const QList<Case> cases{
        {"a user message alone", {user("u", 0)}, false, "s[u]"},
        {"two reasonings and three tools before a reply",
         {reasoning("r1", 1), reasoning("r2", 2), tool("t1", 3), tool("t2", 4), tool("t3", 5), assistant("a", 9)},
         false, "p[r1,r2,t1,t2,t3] s[a]"},
        {"a live group ending in tools", {reasoning("r1", 1), tool("t1", 2)}, true, "p[r1,t1](live)"},
        {"a live group ending in a reply", {reasoning("r1", 1), assistant("a", 2)}, true, "p[r1] s[a]"},
        {"image generation (capitals, underscore) splits two reasonings",
         {reasoning("r1", 1), tool("img", 2, QStringLiteral("Image_Generation")), reasoning("r2", 3)}, false,
         "p[r1] s[img] p[r2]"},
        {"a tool without a name is a process step", {message("t", AgentMessageRole::tool, 1)}, false, "p[t]"},
        {"system notices stand alone", {reasoning("r", 1), message("n", AgentMessageRole::system, 2)}, false,
         "p[r] s[n]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shapeOf(groupAgentTimelineMessages(c.group, c.live, std::nullopt, std::nullopt)).toStdString(), c.shape)
            << c.name;
}

TEST(AgentTimelineModelSegments, TimesARunFromTheMessageBeforeItToTheMessageAfterIt)
{
    // Every time differs, so each assertion shows which message or argument a boundary came from.
    // The reply at 20 cuts the group into r1 with t1, the reply, and t2.
    const QList<AgentChatMessage> group{reasoning("r1", 10), tool("t1", 12), assistant("a", 20), tool("t2", 25)};
    // The third argument is the time the group finished, the fourth the time its turn started.
    const auto finished = groupAgentTimelineMessages(group, false, at(40), at(5));
    ASSERT_EQ(finished.size(), 3);
    EXPECT_EQ(finished[0].startedAt, at(5)) << "the first run starts with the turn";
    EXPECT_EQ(finished[0].endedAt, at(20)) << "and ends when the reply is written";
    // A segment takes the id of its first message, which is also the key passed to processItems()
    // further down.
    EXPECT_EQ(finished[0].id, QStringLiteral("r1"));
    EXPECT_EQ(finished[2].startedAt, at(20)) << "a later run starts with the message before it";
    EXPECT_EQ(finished[2].endedAt, at(40)) << "the group's end";

    const auto live = groupAgentTimelineMessages(group, true, std::nullopt, at(5));
    EXPECT_TRUE(live[2].live);
    EXPECT_FALSE(live[2].endedAt.has_value());
    EXPECT_FALSE(live[0].live) << "only the run reaching the end is live";

    const auto unknownStart = groupAgentTimelineMessages({reasoning("r", 7)}, false, std::nullopt, std::nullopt);
    EXPECT_EQ(unknownStart[0].startedAt, at(7)) << "no known turn start: its own first message";
    EXPECT_EQ(unknownStart[0].endedAt, at(7)) << "no finish time: its last message";
}

TEST(AgentTimelineModelSegments, GroupsAndTurnStartsSkipQueuedPrompts)
{
    AgentChatMessage queued = user("q", 3);
    queued.queuedMidRun = true;
    // The groups are u, q, r with a, and u2. Going back from group 2, the search has to pass q and
    // stop at u, which gives at(1); taking q for a turn start would give at(3).
    const auto groups = groupAgentMessages({user("u", 1), queued, reasoning("r", 4), assistant("a", 5), user("u2", 9)});
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[2].size(), 2);
    EXPECT_EQ(agentTurnStartOf(groups, 2), at(1)) << "a prompt queued into the run does not start a turn";
    EXPECT_FALSE(agentTurnStartOf(groups, 0).has_value());
    EXPECT_FALSE(agentTurnStartOf(groups, 3).has_value()) << "a user group";
}

TEST(AgentTimelineModelTitles, FollowTheEcmaScriptPatternsOnEveryEdge)
{
    struct Case {
        const char *name;
        QString text;
        QStringList titles;
    };
    const QString longSpan = QStringLiteral("**") + QString(121, u'x') + QStringLiteral("**");
    // 61 emoji: 61 code points for PCRE2, 122 UTF-16 units for ECMAScript.
    const QString emoji = QStringLiteral("😀").repeated(61);
    // Where no bold span or heading gives a title, the first line with visible text is used,
    // without its edge markers. The emoji case shows which path was taken: a bold title would be
    // the 61 emoji alone, while the first-line path strips the leading asterisks and keeps "**
    // tail". A span broken by a line feed falls back the same way, from "**a" to "a".
    const QList<Case> cases{
        {"two bold spans on separate lines", QStringLiteral("**Plan** the work\nthen **Check it**"),
         {QStringLiteral("Plan"), QStringLiteral("Check it")}},
        {"bold spans are trimmed; blank ones dropped; duplicates kept",
         QStringLiteral("** A ** ** ** **A**"), {QStringLiteral("A"), QStringLiteral("A")}},
        {"a level-two heading", QStringLiteral("## Reading the config\nmore"), {QStringLiteral("Reading the config")}},
        {"a heading marker with an ideographic space", QStringLiteral("##\u3000标题"), {QStringLiteral("标题")}},
        {"a code fence is skipped", QStringLiteral("```python\nprint(1)\n```"), {QStringLiteral("print(1)")}},
        {"emphasis around the first line", QStringLiteral("_*`Looking*_`\nnext"), {QStringLiteral("Looking")}},
        {"only an HTML comment", QStringLiteral("<!-- plan: secret -->"), {}},
        {"a comment across lines, then text", QStringLiteral("<!-- a\nb -->\nVisible"), {QStringLiteral("Visible")}},
        {"text after an unterminated comment", QStringLiteral("Before? no: <!-- open\nstill open"), {QStringLiteral("Before? no:")}},
        {"an unterminated comment ending in a line feed", QStringLiteral("<!-- open\n"), {}},
        {"a bold span longer than 120 units", longSpan, {QString(121, u'x')}},
        {"a bold span across a line break", QStringLiteral("**a\nb**"), {QStringLiteral("a")}},
        {"61 emoji are 122 UTF-16 units: no bold title", QStringLiteral("**") + emoji + QStringLiteral("** tail\nx"),
         {emoji + QStringLiteral("** tail")}},
        {"carriage returns split lines", QStringLiteral("\r\n\r\n  Title line  \r\nx"), {QStringLiteral("Title line")}},
        {"a BOM is white space to ECMAScript", QStringLiteral("\uFEFFTitle"), {QStringLiteral("Title")}},
        {"nothing but markers", QStringLiteral("###\n***\n```"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgentReasoningTitles::titles(c.text), c.titles) << c.name;
}

TEST(AgentTimelineModelTitles, StripsCommentsLikeTheEcmaScriptPatterns)
{
    EXPECT_EQ(AgentReasoningTitles::stripComments(QStringLiteral(" a<!--x-->b<!--y-->c ")), QStringLiteral("abc"));
    // A comment that is never closed takes everything up to the end of the text with it.
    EXPECT_EQ(AgentReasoningTitles::stripComments(QStringLiteral("a<!--x-->b<!--open")), QStringLiteral("ab"));
    EXPECT_EQ(AgentReasoningTitles::stripComments(QStringLiteral("<!--x--><!--")), QString());
}

TEST(AgentTimelineModelRows, ReportsOnlyTheRowsThatChangedWhileAReplyStreams)
{
    AgentTimelineModel model;
    // r and t fold into one run, so four messages make three rows: the prompt, the run and the
    // reply.
    QList<AgentChatMessage> messages{user("u", 0), reasoning("r", 1), tool("t", 2), assistant("a", 3)};
    model.setMessages(messages, true);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(1), AgentTimelineModel::KindRole).toString(), QStringLiteral("process"));
    EXPECT_FALSE(model.data(model.index(1), AgentTimelineModel::LiveRole).toBool()) << "the run is followed by the reply";
    EXPECT_TRUE(model.tailShown());

    // The spies are attached after the first fill, so they count only what the next setMessages
    // call reports.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Only the text grows; ids and order stay the same. A model reset, or removing and inserting
    // the row, would make views rebuild it and would fail the checks below.
    messages.last().content += QStringLiteral(" more");
    model.setMessages(messages, true);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2) << "only the streaming reply";
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_TRUE(removed.isEmpty());

    // Steps models are looked up by segment id, here the run's first message. The pointer is kept
    // to show that a later update hands out the same object, which a view may still hold.
    QObject *items = model.processItems(QStringLiteral("r"));
    ASSERT_NE(items, nullptr);
    // t2 comes after the reply and cannot join the first run, so it opens a fourth row that
    // reaches the group's end.
    messages.append(tool("t2", 4));
    model.setMessages(messages, true);
    EXPECT_EQ(model.rowCount(), 4) << "a new run after the reply";
    EXPECT_EQ(model.processItems(QStringLiteral("r")), items) << "the earlier run's steps model stays";
    EXPECT_TRUE(model.data(model.index(3), AgentTimelineModel::LiveRole).toBool());

    model.setMessages({user("u", 0)}, false);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.tailShown()) << "after a prompt with no turn running";
}

// Regrouping keeps the unchanged leading groups and always agrees with grouping afresh;
// the model fed step by step shows what a fresh model shows.
TEST(AgentTimelineModelRows, RegroupingKeepsOnlyTheUnchangedLeadingGroups)
{
    const QList<AgentChatMessage> base{user("u1", 0), reasoning("r1", 1), assistant("a1", 2), user("u2", 3),
                                       assistant("a2", 4)};
    AgentChatMessage grown = assistant("a2", 4);
    grown.content += QStringLiteral(" more");
    AgentChatMessage edited = assistant("a1", 2);
    edited.content = QStringLiteral("edited");
    struct Case {
        const char *name;
        QList<AgentChatMessage> messages;
        qsizetype reused;
    };
    // The base makes four groups: u1, r1 with a1, u2, and a2. Counting stops at the first group
    // that differs, and the last old group is not counted even when it is the same, since it can
    // still gain messages; unchanged input therefore gives 3. Editing a1 changes the second group
    // and leaves only u1, which gives 1 although u2 is unchanged.
    const QList<Case> cases{
        {"the same messages", base, 3},
        {"the last reply grows", {base[0], base[1], base[2], base[3], grown}, 3},
        {"a step joins the last group", base + QList<AgentChatMessage>{tool("t1", 5)}, 3},
        {"a new prompt", base + QList<AgentChatMessage>{user("u3", 6)}, 3},
        {"an earlier reply changes", {base[0], base[1], edited, base[3], base[4]}, 1},
        {"an earlier group gains a step", {base[0], base[1], base[2], tool("t0", 2), base[3], base[4]}, 1},
        {"another conversation", {user("v1", 0), assistant("b1", 1)}, 0},
        {"the conversation shrinks to its first prompt", {base[0]}, 1},
        {"nothing", {}, 0},
    };
    for (const Case &c : cases) {
        // No case expects -1, so a call that did not write the count would fail.
        qsizetype reused = -1;
        const QList<QList<AgentChatMessage>> groups = regroupAgentMessages(groupAgentMessages(base), c.messages, reused);
        EXPECT_EQ(groups, groupAgentMessages(c.messages)) << c.name;
        EXPECT_EQ(reused, c.reused) << c.name;

        for (const bool running : {false, true}) {
            // The model passes through base, then base with t1, then the case's messages. The
            // middle step makes it drop a row it has just added in the cases without t1, and any
            // state left behind would differ from the fresh model.
            AgentTimelineModel stepped;
            stepped.setMessages(base, running);
            stepped.setMessages(base + QList<AgentChatMessage>{tool("t1", 5)}, running);
            stepped.setMessages(c.messages, running);
            AgentTimelineModel fresh;
            fresh.setMessages(c.messages, running);
            ASSERT_EQ(stepped.rowCount(), fresh.rowCount()) << c.name;
            // Roles are walked as numbers from SegmentIdRole to DraftingRole, so a role numbered
            // outside that range is not compared.
            for (int row = 0; row < fresh.rowCount(); ++row)
                for (int role = AgentTimelineModel::SegmentIdRole; role <= AgentTimelineModel::DraftingRole; ++role)
                    EXPECT_EQ(stepped.data(stepped.index(row), role), fresh.data(fresh.index(row), role))
                        << c.name << " row " << row << " role " << role << (running ? " running" : "");
        }
    }
}

// A plan is a reply written in plan mode; it is still being drafted only while the
// running turn writes its group and nothing follows it there.
TEST(AgentTimelineModelRows, MarksPlansAndWhetherTheTurnIsStillDraftingThem)
{
    const auto plan = [](const QString &id, int second) {
        AgentChatMessage m = assistant(id, second);
        m.planMode = true;
        return m;
    };
    struct Case {
        const char *name;
        QList<AgentChatMessage> messages;
        bool running;
        int row; // the plan's row
        bool planMode;
        bool drafting;
    };
    // In the first case p ends the live group and counts as being drafted. A tool after it, or a
    // later prompt that starts new groups, takes it away from that end, and both give false.
    // Drafting does not depend on plan mode: the plain reply has it true with planMode false.
    const QList<Case> cases{
        {"streaming as the group's last message", {user("u", 0), plan("p", 1)}, true, 1, true, true},
        {"followed by a step in the same live group", {user("u", 0), plan("p", 1), tool("t", 2)}, true, 1, true, false},
        {"after the turn ended", {user("u", 0), plan("p", 1)}, false, 1, true, false},
        {"in an earlier group while a later turn runs", {user("u", 0), plan("p", 1), user("u2", 2), assistant("a", 3)},
         true, 1, true, false},
        {"a reply outside plan mode", {user("u", 0), assistant("a", 1)}, true, 1, false, true},
        {"a prompt written in plan mode is no plan", {[&] { AgentChatMessage m = user("u", 0); m.planMode = true; return m; }()},
         false, 0, false, false},
    };
    for (const Case &c : cases) {
        AgentTimelineModel model;
        model.setMessages(c.messages, c.running);
        const QModelIndex index = model.index(c.row);
        EXPECT_EQ(model.data(index, AgentTimelineModel::PlanModeRole).toBool(), c.planMode) << c.name;
        EXPECT_EQ(model.data(index, AgentTimelineModel::DraftingRole).toBool(), c.drafting) << c.name;
    }
}

TEST(AgentTimelineModelRows, FoldsConsecutiveReadsInAProcessRun)
{
    AgentProcessItemsModel items;
    AgentChatMessage waiting = tool("w", 5, QStringLiteral("Read"));
    waiting.toolStatus = AgentToolStatus::awaitingApproval;
    // Case, hyphen and underscore in the names do not matter for a read. c, w and d are neighbours
    // and would fold into readGroup:3 if the waiting w did not break the run; as it is, each of
    // them keeps a row of its own.
    items.setMessages({tool("a", 1, QStringLiteral("Read")), tool("b", 2, QStringLiteral("read-file")),
                       tool("e", 3, QStringLiteral("edit_file")), tool("c", 4, QStringLiteral("READ_FILE")), waiting,
                       tool("d", 6, QStringLiteral("Read"))});
    // Each row is written as kind:count, so one comparison checks what was folded and how many
    // messages each row holds.
    QStringList kinds;
    for (int row = 0; row < items.rowCount(); ++row)
        kinds << items.data(items.index(row), AgentProcessItemsModel::KindRole).toString() + u':'
                     + QString::number(items.data(items.index(row), AgentProcessItemsModel::MessagesRole).toList().size());
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("readGroup:2"), QStringLiteral("message:1"), QStringLiteral("message:1"),
                                  QStringLiteral("message:1"), QStringLiteral("message:1")}))
        << "read, read, edit, read: a group of two, the edit, a single read; a waiting read breaks a run";
}

} // namespace
