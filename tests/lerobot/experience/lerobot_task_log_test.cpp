// The task log a person reads on the ports step: a long task's output is drawn row by
// row as it is scrolled to, so its very first line is still there after thousands more.
#include "lerobot/experience/lerobot_experience_state.h"

#include "lerobot_runtime_experience_test.h"
#include "support/quick_scene_driver.h"

#include <gtest/gtest.h>

namespace {

const char *const kScene = R"(
import QtQuick
import OrvexDeck
Rectangle {
    required property var state
    color: OrvexTheme.palette.canvas
    LeRobotPortsStep {
        anchors.fill: parent
        view: parent.state.portsStep
        task: parent.state.task
    }
}
)";

// The log rows built at the moment (inSight: only those in the list's viewport), by
// their line text, top to bottom.
QStringList builtRows(QQuickItem *list, bool inSight = false)
{
    const qreal top = list->property("contentY").toReal();
    const qreal bottom = top + list->height();
    QList<QQuickItem *> rows;
    for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (row->objectName() != QLatin1String("product-log-line") || !row->isVisible())
            continue;
        if (!inSight || (row->y() + row->height() > top && row->y() < bottom))
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    QStringList texts;
    for (QQuickItem *row : rows)
        texts.append(row->property("text").toString());
    return texts;
}

} // namespace

TEST(LeRobotTaskLogModel, ALineCutBetweenOutputChunksIsOneRowAndTheScreensOwnLinesStandAlone)
{
    struct Piece {
        bool output;
        const char *text;
    };
    struct Case {
        const char *name;
        QList<Piece> pieces;
        QStringList rows;
    };
    const Case cases[] = {
        {"a line cut in two", {{true, "第 1"}, {true, " 行\n第 2 行\n"}}, {"第 1 行", "第 2 行"}},
        {"a line cut in three", {{true, "a"}, {true, "b"}, {true, "c\nd"}}, {"abc", "d"}},
        {"a status after a cut line", {{true, "partial"}, {false, "已停止。"}, {true, "next\n"}},
         {"partial", "已停止。", "next"}},
        {"statuses are never continued", {{false, "任务 已提交。"}, {true, "out\n"}}, {"任务 已提交。", "out"}},
        {"a blank break ends a cut line", {{true, "left"}, {true, "\n"}, {true, "right\n"}}, {"left", "right"}},
        {"a status of two lines", {{false, "标题\n处理建议"}}, {"标题", "处理建议"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LeRobotTaskLogModel model;
        for (const Piece &piece : c.pieces) {
            const QString text = QString::fromUtf8(piece.text);
            if (!piece.output)
                model.appendLine(text);
            else if (text.trimmed().isEmpty())
                model.closeOutputLine();
            else
                model.appendOutput(text);
            model.announce(); // announced between pieces too: a shown row grows in place
        }
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.append(model.index(row, 0).data().toString());
        EXPECT_EQ(rows, c.rows);
    }
}

class LeRobotTaskLogTest : public LeRobotRuntimeExperienceTest {};

TEST_F(LeRobotTaskLogTest, ALongLogIsScrolledBackToItsFirstLine)
{
    auto state = start(boundProfile(leader(), follower()));
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition, 30000); }};
    ASSERT_TRUE(scene.loadScene(kScene, QStringLiteral("LeRobotTaskLogTest.qml"),
                                {{QStringLiteral("state"), QVariant::fromValue(state.get())}}, QSize(1200, 900)));
    QQuickItem *panel = scene.shown(QStringLiteral("lerobot-ports-log"));
    ASSERT_NE(panel, nullptr);
    panel->setProperty("expanded", true);

    // 30,000 lines, which reach the log in a few large chunks cut mid-line.
    constexpr int kLines = 30000;
    const std::optional<LeRobotCommandResult> done = awaitTask(state->task()->run(
        shellTask(QStringLiteral("runtime.info"), QStringLiteral("检查运行环境"),
                  QStringLiteral("seq -f '第 %g 行' 1 %1").arg(kLines))));
    ASSERT_TRUE(done.has_value());
    ASSERT_EQ(done->exitCode, 0);
    QAbstractItemModel *log = state->task()->shownLog();
    const auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < log->rowCount(); ++row)
            texts.append(log->index(row, 0).data().toString());
        return texts;
    };
    ASSERT_TRUE(spinUntil([&] { return rows().contains("检查运行环境 已完成"); }, 10000));
    QStringList output;
    for (int i = 1; i <= kLines; ++i)
        output.append(QStringLiteral("第 %1 行").arg(i));
    const QStringList all = rows();
    EXPECT_EQ(all.value(0), "检查运行环境 已提交。");
    // Every line, once, in order.
    ASSERT_EQ(all.size(), kLines + 2);
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(all.at(i + 1), output.at(i)) << "line " << i + 1;
    EXPECT_EQ(all.last(), "检查运行环境 已完成");

    // The person scrolls down to the end and then all the way back up.
    QQuickItem *list = scene.shown(QStringLiteral("product-log-scroller"));
    ASSERT_NE(list, nullptr);
    // The view lays out rows the model has already announced in its next polish.
    EXPECT_TRUE(spinUntil([&] { return list->property("interactive").toBool(); }, 10000));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(spinUntil([&] { return builtRows(list, true).contains("检查运行环境 已完成"); }, 10000));
    EXPECT_FALSE(builtRows(list, true).contains("检查运行环境 已提交。"));
    EXPECT_LT(builtRows(list).size(), 200) << "only the rows near sight are built";
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    ASSERT_TRUE(spinUntil([&] { return builtRows(list, true).value(0) == "检查运行环境 已提交。"; }, 10000))
        << builtRows(list, true).mid(0, 3).join(" | ").toStdString();
    EXPECT_EQ(builtRows(list, true).mid(0, 3), (QStringList{"检查运行环境 已提交。", "第 1 行", "第 2 行"}));
    EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal());

    // Navigation while nothing runs empties the log and its view.
    state->showConfigOverview();
    EXPECT_EQ(log->rowCount(), 0);
    scene.unload();
}
