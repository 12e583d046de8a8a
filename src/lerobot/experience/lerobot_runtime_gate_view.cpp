/*
 * Turns the gate's inputs into the texts, numbers and single action that the screen shows, without
 * keeping any state. leRobotRuntimeGateView first reduces the inputs to a few conditions (local,
 * paused, active, unconfigured), then picks title, explanation and action through ordered chains
 * in which the first match wins. leRobotRuntimeGateViewMap copies the result into a map for QML.
 * The order of the branches is therefore part of the behaviour.
 */
#include "lerobot/experience/lerobot_runtime_gate_view.h"

#include <cmath>

namespace {

using Stage = RuntimeInstallStage;

constexpr qint64 kGiB = 1073741824;
constexpr qint64 kMiB = 1048576;
// 512 MiB of spare room, added to the required space on top of the download and the unpacked
// files.
constexpr qint64 kRuntimeHeadroomBytes = 536870912;

QString stageText(const RuntimeInstallProgress &event)
{
    switch (event.stage) {
    case Stage::checkingSpace:
        return QStringLiteral("正在确认可用空间…");
    case Stage::readingBundled:
        return QStringLiteral("正在读取 SO-ARM101 支持文件…");
    case Stage::downloading:
        // A fraction of 0.426 reads 43%.
        return QStringLiteral("正在下载… %1%").arg(qRound(event.fraction() * 100));
    case Stage::verifying:
        return QStringLiteral("正在验证文件完整性…");
    case Stage::extracting:
        return QStringLiteral("正在展开文件…");
    case Stage::finalizing:
        return QStringLiteral("正在完成初始化…");
    case Stage::checkingRuntime:
        return QStringLiteral("正在确认 SO-ARM101 已就绪…");
    // Paused, ready and failed have no running text; the caller asks only for active stages.
    default:
        return QString();
    }
}

} // namespace

// Units are binary, and a decimal is kept for small values: 1610612736 bytes read 1.5 GB, 12 GiB
// read 12 GB, 50 MiB read 50.0 MB and 150 MiB read 150 MB. Zero or a negative size, meaning
// unknown, reads "-".
QString formatLeRobotRuntimeBytes(qint64 bytes)
{
    if (bytes < 1)
        return QStringLiteral("-");
    if (bytes >= kGiB) {
        const double value = double(bytes) / double(kGiB);
        return QString::number(value, 'f', value < 10 ? 1 : 0) + QStringLiteral(" GB");
    }
    const double value = double(bytes) / double(kMiB);
    return QString::number(value, 'f', value < 100 ? 1 : 0) + QStringLiteral(" MB");
}

LeRobotRuntimeGateView leRobotRuntimeGateView(const LeRobotRuntimeGateInputs &in)
{
    LeRobotRuntimeGateView view;
    const bool local = in.package && in.package->isBundled();
    const bool paused = in.progress && in.progress->stage == Stage::paused;
    // Everything but the three resting stages counts as running. A failed run keeps its progress,
    // yet must fall through to the message branches.
    const bool active = in.progress && in.progress->stage != Stage::paused && in.progress->stage != Stage::ready
        && in.progress->stage != Stage::failed;
    const bool hasMessage = in.message.has_value();
    // Loading, a pause or a running installation outranks the missing source, so its text appears
    // only when the gate is at rest.
    const bool unconfigured = in.sourceUnconfigured && hasMessage && !in.loading && !paused && !active;

    view.glyph = in.repairOffered ? 0xE6E3 : (local ? 0xE129 : 0xE089);

    // Loading and paused come before the message, and the unconfigured case before the general
    // failure titles, which would otherwise hide it.
    if (in.loading)
        view.title = QStringLiteral("正在检查 SO-ARM101");
    else if (paused)
        view.title = in.isUpdate ? QStringLiteral("SO-ARM101 更新已暂停") : QStringLiteral("SO-ARM101 准备已暂停");
    else if (unconfigured)
        view.title = QStringLiteral("未配置 SO-ARM101 支持文件来源");
    else if (hasMessage)
        view.title = local || in.repairOffered ? QStringLiteral("SO-ARM101 初始化未完成")
            : in.isUpdate                      ? QStringLiteral("SO-ARM101 更新未完成")
                                               : QStringLiteral("SO-ARM101 准备未完成");
    else if (active)
        view.title = local ? QStringLiteral("正在初始化 SO-ARM101")
            : in.isUpdate  ? QStringLiteral("正在更新 SO-ARM101")
                           : QStringLiteral("正在准备 SO-ARM101");
    else
        view.title = local ? QStringLiteral("正在初始化 SO-ARM101")
            : in.isUpdate  ? QStringLiteral("更新 SO-ARM101")
                           : QStringLiteral("准备 SO-ARM101");

    // While something runs, the stage or spinner text speaks for itself and the explanation stays
    // unset.
    if (!active && !in.loading) {
        if (paused)
            view.explanation = QStringLiteral("已保留当前下载进度。继续后会从中断位置恢复，不需要重新开始。");
        else if (unconfigured)
            view.explanation = QStringLiteral("此版本没有随附 SO-ARM101 支持文件，也没有配置获取它的服务器，"
                                              "OrvexDeck 无法自动准备；检查网络不能解决这个问题。");
        else if (hasMessage && in.continueOffered)
            view.explanation = in.repairOffered
                ? QStringLiteral("SO-ARM101 更新未完成，但当前版本仍可正常使用。可以继续体验，也可以联网修复后再继续。")
                : QStringLiteral("SO-ARM101 更新未完成，但当前版本仍可正常使用，可以继续体验。");
        else if (hasMessage && in.repairOffered)
            view.explanation = local ? QStringLiteral("OrvexDeck 无法读取随软件提供的 SO-ARM101 支持文件。"
                                                      "联网修复会自动获取并校验对应版本，无需安装任何其它软件。")
                                     : QStringLiteral("OrvexDeck 暂时无法获取当前系统的 SO-ARM101 支持文件。"
                                                      "在线修复会重新读取并校验对应版本，无需安装任何其它软件。");
        else if (hasMessage)
            view.explanation = in.isUpdate
                ? QStringLiteral("OrvexDeck 无法完成 SO-ARM101 更新，请按下方提示处理后重试。")
                : QStringLiteral("OrvexDeck 无法完成 SO-ARM101 准备，请按下方提示处理后重试。");
        else if (in.isUpdate)
            view.explanation = local ? QStringLiteral("OrvexDeck 正在使用安装包内的文件自动完成更新，无需联网或安装其它软件。")
                                     : QStringLiteral("检测到 SO-ARM101 支持文件需要更新。OrvexDeck "
                                                      "会自动完成替换，无需安装或配置其它软件。");
        else
            view.explanation = local ? QStringLiteral("OrvexDeck 正在使用安装包内的文件自动完成初始化，无需联网或安装其它软件。")
                                     : QStringLiteral("此版本需要联网获取 SO-ARM101 支持文件。OrvexDeck "
                                                      "会自动完成下载和初始化，无需安装其它软件。");
    }

    // Sizes matter only for a package that has to be downloaded, and only before or between runs.
    if (in.package && !local && !active) {
        view.showsSummary = true;
        view.summaryDownload = formatLeRobotRuntimeBytes(in.package->size);
        view.summaryInstalled = formatLeRobotRuntimeBytes(in.package->installedSize);
        // Without an installed size the unpacked files are estimated at four times the download: a
        // 1 GiB package requires 1 + 4 + 0.5 = 5.5 GB. With a known 6 GiB, a 2 GiB package
        // requires 8.5 GB.
        const qint64 unpacked = in.package->installedSize >= 1 ? in.package->installedSize : 4 * in.package->size;
        view.summaryRequired = formatLeRobotRuntimeBytes(in.package->size + unpacked + kRuntimeHeadroomBytes);
    }

    // The order decides which button appears. A paused download still has its package and no
    // message, so it must be tested before the start case. Continue comes before repair because it
    // can carry the repair as its second button. With a message but no repair and no retry, as on
    // an unsupported platform, no branch applies and only the message is shown.
    if (active) {
        view.action = LeRobotRuntimeGateAction::progress;
    } else if (in.loading) {
        view.action = LeRobotRuntimeGateAction::loadingOffer;
        view.spinnerText = QStringLiteral("正在读取适用于当前系统的组件信息…");
    } else if (local && !hasMessage) {
        // A local package installs by itself, so there is a spinner and no button.
        view.action = LeRobotRuntimeGateAction::readingLocal;
        view.spinnerText = QStringLiteral("正在读取随软件提供的支持文件…");
    } else if (paused) {
        view.action = LeRobotRuntimeGateAction::resume;
        view.primaryLabel = in.isUpdate ? QStringLiteral("继续更新") : QStringLiteral("继续下载");
    } else if (in.package && !local && !hasMessage) {
        view.action = LeRobotRuntimeGateAction::start;
        view.primaryLabel = in.isUpdate ? QStringLiteral("开始更新") : QStringLiteral("下载并继续");
    } else if (hasMessage && in.continueOffered) {
        view.action = LeRobotRuntimeGateAction::continueOrRepair;
        view.primaryLabel = QStringLiteral("继续使用当前版本");
        if (in.repairOffered)
            view.secondaryLabel = QStringLiteral("在线修复");
    } else if (hasMessage && in.repairOffered) {
        view.action = LeRobotRuntimeGateAction::repair;
        view.primaryLabel = QStringLiteral("在线修复");
    } else if (hasMessage && in.canRetry) {
        // Unconfigured: a package folder put beside the application is found again.
        view.action = LeRobotRuntimeGateAction::retry;
        view.primaryLabel = unconfigured ? QStringLiteral("重新检查") : QStringLiteral("重新尝试");
    }

    view.message = in.message;
    view.showsPause = active && in.pauseOffered;

    if (active) {
        const RuntimeInstallProgress &event = *in.progress;
        // Only these two stages show a byte count, and a total of zero leaves the bar
        // indeterminate. A counted stage reads, for example, "50.0 MB / 1.5 GB".
        const bool counted = (event.stage == Stage::readingBundled || event.stage == Stage::downloading)
            && event.totalBytes > 0;
        view.determinate = counted;
        view.fraction = counted ? event.fraction() : 0.0;
        view.stageText = stageText(event);
        if (counted)
            view.bytesText =
                formatLeRobotRuntimeBytes(event.doneBytes) + QStringLiteral(" / ") + formatLeRobotRuntimeBytes(event.totalBytes);
        view.showsLocalNote = local;
    }
    return view;
}

QVariantMap leRobotRuntimeGateViewMap(const LeRobotRuntimeGateView &v)
{
    // Indexed by the enum's value, so the names must stay in the order of
    // LeRobotRuntimeGateAction. A member added there needs its name at the same position here, or
    // the lookup gives the wrong name or runs past the end.
    static const char *const actions[] = {"none", "progress", "loadingOffer", "readingLocal", "resume",
                                          "start", "continueOrRepair", "repair", "retry"};
    // An unset explanation or message becomes an invalid QVariant, which QML sees as undefined and
    // can tell from an empty text.
    return {
        {QStringLiteral("glyph"), v.glyph},
        {QStringLiteral("title"), v.title},
        {QStringLiteral("explanation"), v.explanation ? QVariant(*v.explanation) : QVariant()},
        {QStringLiteral("showsSummary"), v.showsSummary},
        {QStringLiteral("summaryDownload"), v.summaryDownload},
        {QStringLiteral("summaryInstalled"), v.summaryInstalled},
        {QStringLiteral("summaryRequired"), v.summaryRequired},
        {QStringLiteral("action"), QString::fromLatin1(actions[int(v.action)])},
        {QStringLiteral("spinnerText"), v.spinnerText},
        {QStringLiteral("primaryLabel"), v.primaryLabel},
        {QStringLiteral("secondaryLabel"), v.secondaryLabel},
        {QStringLiteral("message"), v.message ? QVariant(*v.message) : QVariant()},
        {QStringLiteral("showsPause"), v.showsPause},
        {QStringLiteral("determinate"), v.determinate},
        {QStringLiteral("fraction"), v.fraction},
        {QStringLiteral("stageText"), v.stageText},
        {QStringLiteral("bytesText"), v.bytesText},
        {QStringLiteral("showsLocalNote"), v.showsLocalNote},
    };
}
