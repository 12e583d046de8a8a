/*
 * Builds the lists behind the phone's humanoid controls as QML-ready maps. Names, labels and
 * action rows come from the shared catalog, while the captions and hints are written here. The
 * hint also decides membership: a function without one is left out of the vision list.
 */
#include "mobile/product_controls/mobile_dovrel_catalog.h"

#include "dovrel/dovrel_catalog.h"

#include <QVariantMap>

namespace {

QString mobileDovrelCaption(DovrelActionCategory category)
{
    // There is no default label, so a compiler that warns about switches can point out a new
    // category without a caption. The return after the switch covers values outside the
    // enumerators.
    switch (category) {
    case DovrelActionCategory::move: return QStringLiteral("移动");
    case DovrelActionCategory::posture: return QStringLiteral("姿态");
    case DovrelActionCategory::perform: return QStringLiteral("表演");
    case DovrelActionCategory::combat: return QStringLiteral("格斗");
    }
    return {};
}

// The line under a function's title; none for those the phone does not list.
QString mobileDovrelFunctionHint(DovrelFunction function)
{
    switch (function) {
    case DovrelFunction::kickBall: return QStringLiteral("识别球体并自动射门");
    case DovrelFunction::gestureControl: return QStringLiteral("识别手势并执行指令");
    case DovrelFunction::visualPatrol: return QStringLiteral("沿地面线路自动行走");
    case DovrelFunction::colorTrack: return QStringLiteral("追踪并锁定指定颜色目标");
    case DovrelFunction::faceDetect: return QStringLiteral("检测画面中的人脸");
    case DovrelFunction::apriltagDetect: return QStringLiteral("识别 AprilTag 标签");
    case DovrelFunction::transport: return QStringLiteral("识别并搬运色块");
    case DovrelFunction::hurdles: return QStringLiteral("自动跨越前方障碍");
    case DovrelFunction::stairway: return QStringLiteral("识别并上下台阶");
    case DovrelFunction::colorClassify: return QStringLiteral("按颜色分类码垛");
    // An empty hint is what keeps these two out of visionFunctions(); giving either a text would
    // list it.
    case DovrelFunction::remoteControl:
    case DovrelFunction::labAdjust: return {};
    }
    return {};
}

} // namespace

MobileDovrelCatalog::MobileDovrelCatalog(QObject *parent) : QObject(parent) {}

QVariantList MobileDovrelCatalog::actionGroups() const
{
    QVariantList groups;
    // The order written here is the order of the groups, and a category missing from this list is
    // not shown even if it has a caption.
    for (DovrelActionCategory category : {DovrelActionCategory::move, DovrelActionCategory::posture,
                                          DovrelActionCategory::perform, DovrelActionCategory::combat}) {
        groups << QVariantMap{{QStringLiteral("category"), int(category)},
                              {QStringLiteral("caption"), mobileDovrelCaption(category)},
                              {QStringLiteral("actions"), dovrelActionRows(category)}};
    }
    return groups;
}

QVariantList MobileDovrelCatalog::visionFunctions() const
{
    QVariantList functions;
    // The cast relies on the enumerators running without gaps from 0 to kDovrelFunctionCount - 1;
    // the list keeps that order.
    for (int i = 0; i < kDovrelFunctionCount; ++i) {
        const auto function = DovrelFunction(i);
        const QString hint = mobileDovrelFunctionHint(function);
        if (hint.isEmpty())
            continue;
        functions << QVariantMap{{QStringLiteral("name"), dovrelFunctionName(function)},
                                 {QStringLiteral("title"), dovrelFunctionLabel(function)},
                                 {QStringLiteral("subtitle"), hint}};
    }
    return functions;
}
