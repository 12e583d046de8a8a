/*
 * Pins the humanoid's function numbers and action list against values written out by hand, so that
 * an edit to the catalog cannot change them unnoticed. One test compares each function's number
 * and label with a table; the other counts the actions by category and spot-checks names, labels
 * and order.
 */
#include "dovrel/dovrel_catalog.h"

#include <QSet>
#include <gtest/gtest.h>

// The humanoid's fixed vocabulary: function numbers are wire protocol, the action list is
// what the panels offer.
namespace {

TEST(DovrelCatalog, FunctionsKeepTheRobotsNumbersAndLabels)
{
    // The numbers are literals and not casts of the enum, so reordering or renumbering the
    // functions shows up here.
    const struct {
        DovrelFunction function;
        int id;
        const char *label;
    } cases[] = {
        {DovrelFunction::remoteControl, 1, "遥控驾驶"}, {DovrelFunction::kickBall, 2, "自动踢球"},
        {DovrelFunction::gestureControl, 3, "手势控制"}, {DovrelFunction::visualPatrol, 4, "智能巡线"},
        {DovrelFunction::colorTrack, 5, "颜色追踪"},    {DovrelFunction::faceDetect, 6, "人脸识别"},
        {DovrelFunction::apriltagDetect, 7, "标签识别"}, {DovrelFunction::transport, 8, "智能搬运"},
        {DovrelFunction::labAdjust, 9, "LAB 阈值调节"}, {DovrelFunction::hurdles, 10, "跨栏避障"},
        {DovrelFunction::stairway, 11, "上下台阶"},     {DovrelFunction::colorClassify, 12, "色块分类"},
    };
    // A function added to the catalog's count without a row here fails at once, so the table
    // cannot fall behind.
    ASSERT_EQ(std::size(cases), size_t(kDovrelFunctionCount));
    for (const auto &c : cases) {
        EXPECT_EQ(dovrelFunctionId(c.function), c.id);
        EXPECT_EQ(dovrelFunctionLabel(c.function), QString::fromUtf8(c.label));
    }
}

TEST(DovrelCatalog, OffersTwentySixDistinctActionsInFourCategories)
{
    const QList<DovrelAction> &actions = dovrelActions();
    ASSERT_EQ(actions.size(), 26);
    // Indexed by the category's numeric value, so the four categories have to be numbered 0 to 3.
    // The expected counts add up to the whole list: 7 + 5 + 7 + 7 = 26.
    int counts[4] = {};
    QSet<QString> names;
    for (const DovrelAction &action : actions) {
        ++counts[int(action.category)];
        names.insert(action.name);
    }
    // The set drops repeats, so a name used twice would leave 25 here although the list still has
    // 26 entries.
    EXPECT_EQ(names.size(), 26) << "every action group name once";
    EXPECT_EQ(counts[int(DovrelActionCategory::move)], 7);
    EXPECT_EQ(counts[int(DovrelActionCategory::posture)], 5);
    EXPECT_EQ(counts[int(DovrelActionCategory::perform)], 7);
    EXPECT_EQ(counts[int(DovrelActionCategory::combat)], 7);
    // An unknown name gives a default action, so a renamed entry fails the comparisons below
    // without stopping the test.
    const auto find = [&](const char *name) {
        for (const DovrelAction &action : actions)
            if (action.name == QLatin1String(name))
                return action;
        return DovrelAction{};
    };
    EXPECT_EQ(find("stand").category, DovrelActionCategory::posture);
    EXPECT_EQ(find("stand_slow").label, QStringLiteral("缓慢立正"));
    EXPECT_EQ(find("left_shot_fast").label, QStringLiteral("左脚踢"));
    EXPECT_EQ(find("left_kick").label, QStringLiteral("左侧踢"));
    EXPECT_EQ(find("left_kick").category, DovrelActionCategory::combat);
    // The two ends of the list guard its order, which the counts above do not see.
    EXPECT_EQ(actions.first().name, QStringLiteral("go_forward"));
    EXPECT_EQ(actions.last().name, QStringLiteral("right_uppercut"));
}

} // namespace
