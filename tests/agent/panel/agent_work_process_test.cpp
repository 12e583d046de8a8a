/*
 * Checks the work-process card's calculations with times passed in as arguments, so no test waits
 * on a real clock. elapsed turns start, end, current time and paused time into a duration,
 * formatDuration puts a duration into words, and workTimerText does both from plain millisecond
 * values and adds the label. A separate test covers how read messages are folded into one item and
 * which status that item shows.
 */
#include "agent/panel/agent_timeline_texts.h"
#include "agent/panel/agent_work_process.h"

#include <gtest/gtest.h>

// The work-process card's running time: durations, paused time and odd clocks.
namespace {

using namespace std::chrono_literals;
namespace W = AgentWorkProcess;

// Gives a time ms milliseconds after a fixed base. The factor 1000 is there because the date type
// is built from microseconds.
AgentDateTime runAt(qint64 ms)
{
    return AgentDateTime::fromMicrosecondsSinceEpoch((1'700'000'000'000 + ms) * 1000);
}

// Nothing shows less than one second. Below an hour, seconds have two digits after a minute and
// vanish when zero, so 65 gives 1 分 05 秒 and 60 gives 1 分钟. From an hour on seconds are dropped:
// 3719 is 1 h 1 min 59 s and shows as 1 小时 1 分.
TEST(AgentWorkProcessTimer, FormatsDurationsFromZeroToTwoHours)
{
    struct Case {
        qint64 seconds;
        const char *text;
    };
    const QList<Case> cases{{0, "1 秒"},      {1, "1 秒"},         {59, "59 秒"},          {60, "1 分钟"},
                            {65, "1 分 05 秒"}, {599, "9 分 59 秒"},  {3599, "59 分 59 秒"},  {3600, "1 小时"},
                            {3660, "1 小时 1 分"}, {3719, "1 小时 1 分"}, {7140, "1 小时 59 分"}, {7199, "1 小时 59 分"}};
    for (const Case &c : cases)
        EXPECT_EQ(W::formatDuration(std::chrono::seconds(c.seconds)).toStdString(), c.text) << c.seconds;
    EXPECT_EQ(W::formatDuration(1999ms), QStringLiteral("1 秒")) << "whole seconds";
}

TEST(AgentWorkProcessTimer, LeavesOutPausedTimeOnlyWhileRunning)
{
    EXPECT_EQ(W::elapsed(runAt(0), std::nullopt, true, runAt(90'000), 30'000ms), 60'000ms) << "a running run leaves the wait out";
    // Once finished, only start and end matter: 90 s, whatever the current time of 500 s and the
    // 30 s pause say.
    EXPECT_EQ(W::elapsed(runAt(0), runAt(90'000), false, runAt(500'000), 30'000ms), 90'000ms)
        << "a finished run shows its whole span, waiting included";
    EXPECT_EQ(W::elapsed(runAt(10'000), std::nullopt, true, runAt(0), 0ms), 0ms) << "a start in the future";
    // 5 s have passed and 9 s are paused, so the difference of -4 s is held at 0.
    EXPECT_EQ(W::elapsed(runAt(0), std::nullopt, true, runAt(5'000), 9'000ms), 0ms) << "never negative";
    EXPECT_EQ(W::elapsed(runAt(0), std::nullopt, false, runAt(9'000), 0ms), 0ms) << "finished without an end";

    AgentTimelineTexts *texts = AgentTimelineTexts::create(nullptr, nullptr);
    const double start = 1'700'000'000'000.0;
    // The arguments after the label are start, end, running, current time and paused time, with -1
    // for no end. The start lies 10 s ahead, so the elapsed time is 0, which is worded as 1 秒.
    EXPECT_EQ(texts->workTimerText(QStringLiteral("正在思考"), start + 10'000, -1, true, start, 0), QStringLiteral("正在思考 1 秒"));
    EXPECT_EQ(texts->workTimerText(QStringLiteral("已思考"), start, -1, false, start + 60'000, 0), QStringLiteral("已思考 1 秒"));
    EXPECT_EQ(texts->workTimerText(QStringLiteral("已思考"), start, start + 65'000, false, start, 0),
              QStringLiteral("已思考 1 分 05 秒"));
    // An empty label leaves no space in front of the duration.
    EXPECT_EQ(texts->workTimerText(QString(), start, start + 12'000, false, start, 0), QStringLiteral("12 秒"));
    delete texts;
}

// The group shows the most pressing status among its reads: failed, then awaiting approval, then
// running, then completed. A read without a status counts as completed, and an error flag makes
// the group failed even when that read is marked completed.
TEST(AgentWorkProcessReads, FoldTwoOrMoreReadsAndCombineTheirStatus)
{
    const auto read = [](const QString &id, std::optional<AgentToolStatus> status = {}, bool error = false) {
        AgentChatMessage m;
        m.id = id;
        m.role = AgentMessageRole::tool;
        m.toolName = QStringLiteral("read_file");
        m.toolStatus = status;
        m.isError = error;
        return m;
    };
    struct Case {
        const char *name;
        QList<AgentChatMessage> reads;
        AgentToolStatus status;
    };
    const QList<Case> cases{
        {"all done", {read("a", AgentToolStatus::completed), read("b")}, AgentToolStatus::completed},
        {"one running", {read("a", AgentToolStatus::completed), read("b", AgentToolStatus::running)}, AgentToolStatus::running},
        {"an error flag wins", {read("a", AgentToolStatus::running), read("b", AgentToolStatus::completed, true)},
         AgentToolStatus::failed},
        {"waiting before running", {read("a", AgentToolStatus::running), read("b", AgentToolStatus::awaitingApproval)},
         AgentToolStatus::awaitingApproval},
    };
    for (const Case &c : cases)
        EXPECT_EQ(W::readGroupStatus(c.reads), c.status) << c.name;

    // Three reads in a row become one item. The size is asserted first because first() needs an
    // entry.
    const auto items = W::displayItems({read("a"), read("b"), read("c")});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().kind, W::DisplayItem::Kind::readGroup);
    EXPECT_EQ(W::displayItems({read("a")}).first().kind, W::DisplayItem::Kind::message) << "a single read stands alone";
}

} // namespace
