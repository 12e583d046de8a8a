/*
 * Builds the shell commands that start, check and stop the car's ROS 2 demos, and runs them over
 * SSH for the examples panel. A press goes through toggle, which stops the running demo, starts
 * the chosen one if it is another, and hands the printed process id to watchLaunch. That coroutine
 * asks a few times whether the process still lives and turns an early end into an error text. Both
 * coroutines write running_ and error_, so launch_ decides whose result still counts, and both
 * look at their QPointer after a wait before touching the object.
 */
#include "halvek/halvek_examples.h"

#include "halvek/halvek_controller.h"

#include "device_setup/login/device_ssh_session.h"
#include "common/shell_quote.h"

#include <qcoro/qcorotimer.h>

namespace {

const QString kNoSession = QStringLiteral("未建立 SSH 连接，无法启动示例。");
const QString kFailed = QStringLiteral("操作失败，请确认设备连接正常。");
// The log lines shown for a launch that ended, and at most this much of them.
constexpr int kLogLinesShown = 8;
constexpr qsizetype kLogTextShown = 1200;

// Runs one command; anything but exit status 0 (zsh missing, the command killed) fails.
// The standard output on success, nothing on failure.
QCoro::Task<std::optional<QString>> succeeded(std::shared_ptr<SshConnection> connection, QString command)
{
    auto running = connection->runCommand(std::move(command));
    const SshCommandResult result = co_await running;
    if (result.exitCode != 0)
        co_return std::nullopt;
    co_return result.stdoutText;
}

// The process id the start command printed last (start-up files may print before it).
QString launchedProcessId(const QString &output)
{
    // Reads from the end, so a number printed by a start-up file does not win: "7\n4182\n" gives
    // 4182. Zero, negative numbers and words are passed over; without a positive number the result
    // is empty.
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = line->trimmed();
        bool numeric = false;
        if (text.toLongLong(&numeric) > 0 && numeric)
            return text;
    }
    return {};
}

} // namespace

const QList<HalvekExample> &halvekExampleCatalog()
{
    static const QList<HalvekExample> catalog{
        {QStringLiteral("智能巡线"), QStringLiteral("跟随地面色带行驶"),
         QStringLiteral("example line_follow_clean_node.launch.py"), QStringLiteral("/line_following/image_result")},
        {QStringLiteral("颜色追踪"), QStringLiteral("云台跟随指定颜色物体"),
         QStringLiteral("example color_track_node.launch.py"), QStringLiteral("/object_tracking/image_result")},
        {QStringLiteral("颜色分拣"), QStringLiteral("机械臂按颜色抓取分类"),
         QStringLiteral("example color_sorting_node.launch.py"), std::nullopt},
        {QStringLiteral("标签识别"), QStringLiteral("识别 AR 标签并显示位姿"), QStringLiteral("example ar_detect.launch.py"),
         std::nullopt},
        {QStringLiteral("自动驾驶"), QStringLiteral("识别车道与标志自主行驶"),
         QStringLiteral("example self_driving.launch.py"), QStringLiteral("/self_driving/image_result")},
        {QStringLiteral("手势控制"), QStringLiteral("用手势指挥底盘动作"),
         QStringLiteral("example hand_gesture_control.launch.py"), std::nullopt},
    };
    return catalog;
}

QString halvekShellCommand(const QString &homeFolder, const QString &command)
{
    return QStringLiteral("zsh -c 'source ") + homeFolder + QStringLiteral("/.zshrc >/dev/null 2>&1; ") + command
           + QStringLiteral("'");
}

QString halvekExampleLogPath(const QString &homeFolder)
{
    return homeFolder + QStringLiteral("/.orvexdeck-example.log");
}

QString halvekExampleStartCommand(const QString &homeFolder, const HalvekExample &example)
{
    // The log path stands in double quotes because a single quote would end the zsh argument. The
    // plain > empties the log at each start, so its last lines belong to this launch. The exit
    // status is that of echo, so a launch that fails still looks started here; noticing it is left
    // to the later checks.
    return halvekShellCommand(homeFolder, QStringLiteral("nohup ros2 launch ") + example.launchArgs + QStringLiteral(" >\"") +
                                              halvekExampleLogPath(homeFolder) + QStringLiteral("\" 2>&1 & echo $!"));
}

QString halvekLaunchCheckCommand(const QString &homeFolder, const QString &processId)
{
    // kill -0 sends no signal and just tells whether the process can be signalled; when it fails,
    // tail prints the last 8 log lines instead.
    return QStringLiteral("kill -0 ") + processId + QStringLiteral(" 2>/dev/null && echo ") +
           QString::fromLatin1(kHalvekLaunchAlive) + QStringLiteral(" || tail -n %1 ").arg(kLogLinesShown) +
           shellQuote(halvekExampleLogPath(homeFolder)) + QStringLiteral(" 2>/dev/null");
}

QString halvekLaunchEndedText(const QString &title, const QString &logEnd)
{
    QString lines = logEnd.trimmed();
    if (lines.isEmpty())
        return QStringLiteral("“") + title + QStringLiteral("”启动后随即退出，设备上没有留下输出。");
    // The end is kept because it tells how the launch ended: of 1500 characters the last 1200
    // stay, behind an ellipsis.
    if (lines.size() > kLogTextShown)
        lines = QStringLiteral("…") + lines.right(kLogTextShown);
    return QStringLiteral("“") + title + QStringLiteral("”启动后随即退出，设备上的最后输出：\n") + lines;
}

QString halvekExampleStopCommand(const QString &homeFolder)
{
    // The pattern relies on the catalog's launchArgs beginning with "example "; an entry from
    // another package would not be stopped. pkill exits with 1 when nothing matches, and || true
    // turns that into success, so stopping with no demo running is not a failure.
    return halvekShellCommand(homeFolder, QStringLiteral("pkill -f \"[r]os2 launch example\" || true"));
}

HalvekExamplesState::HalvekExamplesState(QObject *parent) : QObject(parent) {}

void HalvekExamplesState::setController(HalvekController *controller)
{
    if (controller_ == controller)
        return;
    controller_ = controller;
    Q_EMIT changed();
}

QVariantList HalvekExamplesState::examples() const
{
    QVariantList list;
    for (const HalvekExample &example : halvekExampleCatalog()) {
        // The key comes from launchArgs, so two entries must not share the same arguments.
        list << QVariantMap{
            {QStringLiteral("title"), example.title},
            {QStringLiteral("description"), example.description},
            {QStringLiteral("launchArgs"), example.launchArgs},
            {QStringLiteral("key"), QStringLiteral("halvek-example-") + example.launchArgs},
        };
    }
    return list;
}

QString HalvekExamplesState::streamUrl() const
{
    if (running_ < 0 || !controller_)
        return {};
    const std::optional<QString> &topic = halvekExampleCatalog().at(running_).imageTopic;
    return topic ? controller_->streamUrl(*topic) : QString();
}

QString HalvekExamplesState::streamWaitingText() const
{
    if (running_ < 0)
        return {};
    return halvekExampleCatalog().at(running_).title + QStringLiteral("的画面尚未就绪…");
}

QCoro::Task<> HalvekExamplesState::toggle(int index)
{
    if (index < 0 || index >= halvekExampleCatalog().size())
        co_return;
    const std::shared_ptr<DeviceSshSession> session = controller_ ? controller_->sshSession() : nullptr;
    if (!session || !session->connection()) {
        error_ = kNoSession;
        Q_EMIT changed();
        co_return;
    }
    if (busy_)
        co_return;
    busy_ = true;
    error_.clear();
    // Taking a new number before the first wait retires the watch of an earlier launch, so
    // running_ cannot change under this call.
    const int launch = ++launch_;
    Q_EMIT changed();
    QPointer<HalvekExamplesState> self(this);
    // Pressing the running row just stops it: with running_ at 2, index 2 ends at -1, while index
    // 4 stops demo 2 and then starts demo 4.
    const bool same = index == running_;
    // Home folder and connection are copied before the waits, since the controller may be gone
    // when they end.
    const QString home = controller_->homeFolder();
    const std::shared_ptr<SshConnection> connection = session->connection();
    bool ok = false;
    QString processId;
    try {
        auto stopping = succeeded(connection, halvekExampleStopCommand(home));
        ok = (co_await stopping).has_value();
        if (ok && !same) {
            auto starting = succeeded(connection, halvekExampleStartCommand(home, halvekExampleCatalog().at(index)));
            const std::optional<QString> output = co_await starting;
            ok = output.has_value();
            if (output)
                processId = launchedProcessId(*output);
        }
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    if (ok)
        running_ = same ? -1 : index;
    else
        error_ = kFailed;
    busy_ = false;
    Q_EMIT changed();
    // A start that printed no process id still counts as running but is not watched, because the
    // check command needs an id.
    if (ok && !same && !processId.isEmpty())
        watchLaunch(launch, index, processId, connection, home); // not awaited: it reports through the state
}

QCoro::Task<> HalvekExamplesState::watchLaunch(int launch, int index, QString processId,
                                               std::shared_ptr<SshConnection> connection, QString home)
{
    QPointer<HalvekExamplesState> self(this);
    for (int check = 0; check < kLaunchChecks; ++check) {
        // The wait comes first, so the three checks fall roughly 2, 4 and 6 seconds after the
        // start, plus the time the commands take.
        co_await QCoro::sleepFor(kLaunchCheckEvery);
        if (!self || launch_ != launch)
            co_return;
        SshCommandResult result;
        try {
            auto checking = connection->runCommand(halvekLaunchCheckCommand(home, processId));
            result = co_await checking;
        } catch (...) {
            // Whether it runs cannot be told now; the panel keeps what it knows.
            co_return;
        }
        // Another press may have come while the command ran; its answer is then about an old
        // launch and is dropped.
        if (!self || launch_ != launch)
            co_return;
        if (result.stdoutText.contains(QString::fromLatin1(kHalvekLaunchAlive)))
            continue;
        ++launch_;
        running_ = -1;
        error_ = halvekLaunchEndedText(halvekExampleCatalog().at(index).title, result.stdoutText);
        Q_EMIT changed();
        co_return;
    }
}

void HalvekExamplesState::startToggle(int index)
{
    toggle(index); // not awaited: the state tells the view
}
