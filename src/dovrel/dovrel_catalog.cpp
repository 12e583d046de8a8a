/*
 * Holds the fixed tables of the humanoid's functions and action groups and the lookups over them.
 * Functions convert to the robot's number, a Chinese label or a member name, and a name converts
 * back; the number and the name both rest on the enum's order. Action groups sit in one table,
 * which is filtered by category into rows for the panels.
 */
#include "dovrel/dovrel_catalog.h"

#include <QVariantMap>

int dovrelFunctionId(DovrelFunction function)
{
    // remoteControl has the value 0 and gives 1; colorClassify has 11 and gives 12.
    return int(function) + 1;
}

QString dovrelFunctionLabel(DovrelFunction function)
{
    // There is no default, so a compiler that warns about unhandled enum members can point out a
    // new one without a label. The empty string below is for values outside the enum.
    switch (function) {
    case DovrelFunction::remoteControl: return QStringLiteral("遥控驾驶");
    case DovrelFunction::kickBall: return QStringLiteral("自动踢球");
    case DovrelFunction::gestureControl: return QStringLiteral("手势控制");
    case DovrelFunction::visualPatrol: return QStringLiteral("智能巡线");
    case DovrelFunction::colorTrack: return QStringLiteral("颜色追踪");
    case DovrelFunction::faceDetect: return QStringLiteral("人脸识别");
    case DovrelFunction::apriltagDetect: return QStringLiteral("标签识别");
    case DovrelFunction::transport: return QStringLiteral("智能搬运");
    case DovrelFunction::labAdjust: return QStringLiteral("LAB 阈值调节");
    case DovrelFunction::hurdles: return QStringLiteral("跨栏避障");
    case DovrelFunction::stairway: return QStringLiteral("上下台阶");
    case DovrelFunction::colorClassify: return QStringLiteral("色块分类");
    }
    return {};
}

QString dovrelFunctionName(DovrelFunction function)
{
    // Indexed by the enum value, so the order must match the enum: colorTrack is 4 and reads
    // names[4]. A new member needs its name at the same position and a higher
    // kDovrelFunctionCount.
    static const char *const names[kDovrelFunctionCount] = {
        "remoteControl", "kickBall",       "gestureControl", "visualPatrol", "colorTrack", "faceDetect",
        "apriltagDetect", "transport",     "labAdjust",      "hurdles",      "stairway",   "colorClassify",
    };
    // There is no range check; the caller must pass a real member, as a value of 12 would read
    // past the table.
    return QString::fromLatin1(names[int(function)]);
}

std::optional<DovrelFunction> dovrelFunctionNamed(const QString &name)
{
    // Searches through dovrelFunctionName, so both directions share one table and cannot disagree.
    // The match is exact and case-sensitive: "colorTrack" is found, "colortrack" gives nullopt.
    for (int i = 0; i < kDovrelFunctionCount; ++i)
        if (dovrelFunctionName(DovrelFunction(i)) == name)
            return DovrelFunction(i);
    return std::nullopt;
}

const QList<DovrelAction> &dovrelActions()
{
    using C = DovrelActionCategory;
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const QList<DovrelAction> actions{
        {QStringLiteral("go_forward"), QStringLiteral("前进"), C::move},
        {QStringLiteral("back_fast"), QStringLiteral("后退"), C::move},
        {QStringLiteral("left_move_fast"), QStringLiteral("左移"), C::move},
        {QStringLiteral("right_move_fast"), QStringLiteral("右移"), C::move},
        {QStringLiteral("turn_left"), QStringLiteral("左转"), C::move},
        {QStringLiteral("turn_right"), QStringLiteral("右转"), C::move},
        {QStringLiteral("stepping"), QStringLiteral("原地踏步"), C::move},
        {QStringLiteral("stand"), QStringLiteral("立正"), C::posture},
        {QStringLiteral("stand_slow"), QStringLiteral("缓慢立正"), C::posture},
        {QStringLiteral("squat"), QStringLiteral("下蹲"), C::posture},
        {QStringLiteral("stand_up_front"), QStringLiteral("前跌倒起立"), C::posture},
        {QStringLiteral("stand_up_back"), QStringLiteral("后跌倒起立"), C::posture},
        {QStringLiteral("wave"), QStringLiteral("挥手"), C::perform},
        {QStringLiteral("bow"), QStringLiteral("鞠躬"), C::perform},
        {QStringLiteral("twist"), QStringLiteral("扭腰"), C::perform},
        {QStringLiteral("chest"), QStringLiteral("庆祝"), C::perform},
        {QStringLiteral("push_ups"), QStringLiteral("俯卧撑"), C::perform},
        {QStringLiteral("sit_ups"), QStringLiteral("仰卧起坐"), C::perform},
        {QStringLiteral("weightlifting"), QStringLiteral("举重"), C::perform},
        {QStringLiteral("wing_chun"), QStringLiteral("咏春"), C::combat},
        {QStringLiteral("left_shot_fast"), QStringLiteral("左脚踢"), C::combat},
        {QStringLiteral("right_shot_fast"), QStringLiteral("右脚踢"), C::combat},
        {QStringLiteral("left_kick"), QStringLiteral("左侧踢"), C::combat},
        {QStringLiteral("right_kick"), QStringLiteral("右侧踢"), C::combat},
        {QStringLiteral("left_uppercut"), QStringLiteral("左勾拳"), C::combat},
        {QStringLiteral("right_uppercut"), QStringLiteral("右勾拳"), C::combat},
    };
    return actions;
}

QVariantList dovrelActionRows(DovrelActionCategory category)
{
    // Keeps the table's order, so posture gives five rows, from "stand" to "stand_up_back". A
    // category value that no entry has gives an empty list.
    QVariantList rows;
    for (const DovrelAction &action : dovrelActions())
        if (action.category == category)
            rows << QVariantMap{{QStringLiteral("name"), action.name}, {QStringLiteral("label"), action.label}};
    return rows;
}
