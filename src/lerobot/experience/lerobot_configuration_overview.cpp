/*
 * Turns a saved profile and two port flags into the cards and progress values of the configuration
 * dashboard. The set of completed tasks is worked out first, and the count, the fraction and the
 * next open task are taken from it. Each card is then filled from its own profile condition and,
 * where it lies behind the next open task, overwritten with the locked look. A second function
 * flattens the result into a QVariantMap for the view. Nothing is kept between calls, so a change
 * of the profile or the ports shows up after the overview is built again.
 */
#include "lerobot/experience/lerobot_configuration_overview.h"

#include "lerobot/experience/lerobot_workflow_steps.h"

namespace {

using Tone = LeRobotConfigTaskTone;

// The fixed part of a card. The title is not held here: it comes from leRobotSteps() at the same
// index.
struct TaskHeading {
    const char *key;
    int glyph;
    const char *number;
    const char *description;
};

// Indexed by the same i as leRobotSteps() and the switch in leRobotConfigurationOverview(), so a
// row moved here has to move in both of them too. The loop reads the table without a bounds check
// and needs at least kLeRobotConfigurationTaskCount rows.
const TaskHeading kTaskHeadings[] = {
    {"lerobot-step-product", 0xE1BB, "01", "SO-ARM101 主臂 + 从臂"},
    {"lerobot-step-ports", 0xE356, "02", "为主臂、从臂分配串口"},
    {"lerobot-step-camera", 0xE064, "03", "环境相机必选，从臂相机可选"},
    {"lerobot-step-motors", 0xE0AC, "04", "检查两台机械臂的舵机连接"},
    {"lerobot-step-calibration", 0xE0AF, "05", "标定每个关节的零位与行程"},
    {"lerobot-step-teleop", 0xE0DF, "06", "主从同步联动测试"},
};

// Both, one or none of the two arms' flags: the two-arm tasks read the same way.
void twoArmState(LeRobotConfigTaskCard &card, int count, const QString &bothDetail, const QString &noneDetail)
{
    // count is the sum of two flags, so the last branch stands for exactly one finished arm, which
    // is why its "1 / 2" can be a fixed text.
    if (count == 2) {
        card.statusLabel = QStringLiteral("已完成");
        card.detail = bothDetail;
        card.tone = Tone::done;
    } else if (count == 0) {
        card.statusLabel = QStringLiteral("待配置");
        card.detail = noneDetail;
        card.tone = Tone::pending;
    } else {
        card.statusLabel = QStringLiteral("进行中");
        card.detail = QStringLiteral("1 / 2");
        card.tone = Tone::running;
    }
}


// pending takes the default branch, so a tone added to the enum is also named "pending" until it
// gets a case of its own.
const char *toneName(LeRobotConfigTaskTone tone)
{
    switch (tone) {
    case LeRobotConfigTaskTone::done:
        return "done";
    case LeRobotConfigTaskTone::running:
        return "running";
    default:
        return "pending";
    }
}

} // namespace

LeRobotConfigurationOverview leRobotConfigurationOverview(const LeRobotProfile &profile, bool portsAvailable,
                                                          bool portIdentityIssue)
{
    LeRobotConfigurationOverview overview;
    const QSet<int> completed = completedLeRobotConfigurationSteps(profile, portsAvailable);
    overview.completedCount = int(completed.size());
    overview.allDone = overview.completedCount == kLeRobotConfigurationTaskCount;
    // Used as an index into leRobotSteps() on the next line even when all tasks are done, so it
    // has to be a valid position in that case too.
    overview.nextIndex = nextIncompleteLeRobotConfigurationIndex(completed);
    overview.nextTitle = leRobotSteps()[overview.nextIndex].title;
    // The cast avoids an integer division: three of six tasks give 0.5 instead of 0.
    overview.fraction = double(overview.completedCount) / kLeRobotConfigurationTaskCount;

    // Each flag counts as 0 or 1, so both sums run from 0 to 2, the range twoArmState() tells
    // apart.
    const int motorChecks = int(profile.followerMotorsConfigured()) + int(profile.leaderMotorsConfigured());
    const int armsCalibrated = int(profile.followerCalibrated()) + int(profile.leaderCalibrated());

    for (int i = 0; i < kLeRobotConfigurationTaskCount; ++i) {
        LeRobotConfigTaskCard card;
        card.key = QString::fromLatin1(kTaskHeadings[i].key);
        card.glyph = kTaskHeadings[i].glyph;
        card.title = leRobotSteps()[i].title;
        card.number = QString::fromLatin1(kTaskHeadings[i].number);
        card.description = QString::fromUtf8(kTaskHeadings[i].description);
        switch (i) {
        case 0: {
            const bool confirmed = profile.devicePairingConfirmed();
            card.statusLabel = confirmed ? QStringLiteral("已完成") : QStringLiteral("待确认");
            card.detail = confirmed ? QStringLiteral("已确认") : QStringLiteral("确认配对");
            card.tone = confirmed ? Tone::done : Tone::pending;
            break;
        }
        case 1: {
            const bool both = profile.hasPorts();
            // The first problem that applies names the state: a duplicate port hides an identity
            // issue, which in turn hides a missing device.
            const bool duplicate = profile.hasDuplicatePorts();
            if (duplicate)
                card.statusLabel = QStringLiteral("端口重复");
            else if (portIdentityIssue)
                card.statusLabel = QStringLiteral("身份需确认");
            else if (both && !portsAvailable)
                card.statusLabel = QStringLiteral("设备未连接");
            else if (both)
                card.statusLabel = QStringLiteral("已完成");
            else
                card.statusLabel = QStringLiteral("待配置");
            // Chosen apart from the label and without looking at duplicates: two ports that are
            // set and available are listed, leader first, even under the duplicate label.
            if (both && portsAvailable)
                card.detail = profile.leaderPort() + QStringLiteral(" · ") + profile.followerPort();
            else if (both && portIdentityIssue)
                card.detail = QStringLiteral("请重新识别主从臂");
            else if (both)
                card.detail = QStringLiteral("请重新连接 USB");
            else
                card.detail = QStringLiteral("选择端口");
            card.tone = both && !duplicate && portsAvailable ? Tone::done : Tone::pending;
            break;
        }
        case 2: {
            // The follower camera changes the detail text but not the status or the tone, in line
            // with the heading that calls it optional.
            const bool configured = profile.hasConfiguredCameras();
            card.statusLabel = configured ? QStringLiteral("已完成") : QStringLiteral("待配置");
            if (configured && profile.hasFollowerCamera())
                card.detail = QStringLiteral("环境 + 从臂");
            else if (configured)
                card.detail = QStringLiteral("环境相机");
            else
                card.detail = QStringLiteral("检测相机");
            card.tone = configured ? Tone::done : Tone::pending;
            break;
        }
        case 3:
            twoArmState(card, motorChecks, QStringLiteral("已配置"), QStringLiteral("检查连接"));
            break;
        case 4:
            twoArmState(card, armsCalibrated, QStringLiteral("已校准"), QString());
            break;
        default: {
            const bool verified = profile.teleopVerified();
            card.statusLabel = verified ? QStringLiteral("已完成") : QStringLiteral("待配置");
            card.detail = verified ? QStringLiteral("已验证") : QString();
            card.tone = verified ? Tone::done : Tone::pending;
            break;
        }
        }
        // A task is locked exactly when an earlier one is incomplete, even if its own
        // condition already holds.
        if (!overview.allDone && overview.nextIndex < i) {
            // Replaces what the switch has just set, so it has to run after it. With nextIndex 1,
            // cards 2 to 5 are locked, card 1 stays open as the task to do and card 0 keeps its
            // finished look.
            card.blocker = overview.nextTitle;
            card.glyph = kLeRobotLockGlyph;
            card.tone = Tone::pending;
            card.statusLabel = QStringLiteral("未解锁");
            card.detail = QStringLiteral("先完成 ") + overview.nextTitle;
        }
        overview.cards.append(card);
    }
    return overview;
}

// nextIndex is not passed on, and blocker is reduced to the locked flag; the title it holds still
// reaches the view inside the locked card's detail.
QVariantMap leRobotConfigurationOverviewMap(const LeRobotConfigurationOverview &overview)
{
    QVariantList cards;
    for (const LeRobotConfigTaskCard &card : overview.cards) {
        cards.append(QVariantMap{{QStringLiteral("key"), card.key},
                                 {QStringLiteral("glyph"), card.glyph},
                                 {QStringLiteral("title"), card.title},
                                 {QStringLiteral("number"), card.number},
                                 {QStringLiteral("description"), card.description},
                                 {QStringLiteral("statusLabel"), card.statusLabel},
                                 {QStringLiteral("detail"), card.detail},
                                 {QStringLiteral("tone"), QString::fromLatin1(toneName(card.tone))},
                                 {QStringLiteral("locked"), card.blocker.has_value()}});
    }
    return {{QStringLiteral("cards"), cards},
            {QStringLiteral("completedCount"), overview.completedCount},
            {QStringLiteral("allDone"), overview.allDone},
            {QStringLiteral("nextTitle"), overview.nextTitle},
            {QStringLiteral("fraction"), overview.fraction}};
}
