/*
 * Follows the output of one task and turns it into progress snapshots. Chunks enter through add,
 * which cuts them into lines, keeps an unfinished tail for the next call and passes the lines to
 * the parser that the command id selects. Recording and evaluation lines also move the episode
 * counters, so they must be read in order and only once; training and model lines change no
 * counters. finish combines the counters, the expected totals and the latest snapshot into a
 * closing one, so it belongs after the last chunk.
 */
#include "lerobot/output/lerobot_progress_tracker.h"

#include "lerobot/output/lerobot_output_formats.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const QString kRecord = QStringLiteral("dataset.record");
const QString kEvaluate = QStringLiteral("evaluate.policy");
const QString kTrain = QStringLiteral("policy.train");
const QString kModel = QStringLiteral("model.smolvla.prepare");

// A line without a break longer than this is no progress line; its head is dropped so
// that a stream without line breaks is not parsed over and over.
constexpr qsizetype kPendingLimit = 4096;

// A carriage return counts as a break because progress bars redraw themselves with it instead of
// starting a new line.
bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }

// The position of the next "\n" or "\r" at or after from, or -1.
qsizetype nextLineBreak(QStringView text, qsizetype from)
{
    for (qsizetype at = from; at < text.size(); ++at)
        if (isLineBreak(text[at]))
            return at;
    return -1;
}

// The position after the run of line breaks that starts at from.
qsizetype skipLineBreaks(QStringView text, qsizetype from)
{
    while (from < text.size() && isLineBreak(text[from]))
        ++from;
    return from;
}

// Only the joined form is found: "--steps=5000" with the prefix "--steps=" gives 5000. The first
// argument with the prefix decides, so a malformed value there gives none even if a later one
// would parse.
std::optional<qint64> firstCount(const QStringList &arguments, const QString &prefix)
{
    for (const QString &argument : arguments)
        if (argument.startsWith(prefix))
            return parseLeRobotInteger(argument.mid(prefix.size()));
    return std::nullopt;
}

// An optional group that took no part in the match has length 0 and gives none, as does a number
// too large for qint64. Callers thus treat a missing and an unusable number alike.
std::optional<qint64> capturedInteger(const QRegularExpressionMatch &match, int group)
{
    if (match.capturedLength(group) == 0)
        return std::nullopt;
    return parseLeRobotInteger(match.captured(group));
}

// The patterns for real numbers accept any run of digits, signs, dots and "e", so text such as
// "1e-" can arrive here and is refused by the conversion.
std::optional<double> capturedReal(const QRegularExpressionMatch &match, int group)
{
    if (match.capturedLength(group) == 0)
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(group).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

LeRobotProgressTracker::LeRobotProgressTracker(QString commandId, std::optional<qint64> expectedEpisodes,
                                               std::optional<qint64> expectedSteps)
    : commandId_(std::move(commandId)), expectedEpisodes_(expectedEpisodes), expectedSteps_(expectedSteps)
{
}

// The totals come from the command line rather than from the output. Either may be missing, and
// the snapshots then carry no expected total.
LeRobotProgressTracker LeRobotProgressTracker::fromSpec(const LeRobotCommandSpec &spec)
{
    return LeRobotProgressTracker(spec.id, firstCount(spec.arguments, QStringLiteral("--dataset.num_episodes=")),
                                  firstCount(spec.arguments, QStringLiteral("--steps=")));
}

bool LeRobotProgressTracker::isRecording() const { return commandId_ == kRecord; }

bool LeRobotProgressTracker::isEvaluation() const { return commandId_ == kEvaluate; }

// Recording and evaluation report the same phases and differ only in wording. Any command other
// than evaluation gets the first text.
QString LeRobotProgressTracker::pick(const QString &recording, const QString &evaluation) const
{
    return isEvaluation() ? evaluation : recording;
}

// Returns the newest snapshot found in this chunk, or none if it held no progress. With "a"
// pending, the chunk "b\r\nc\nd" yields the lines "ab" and "c" and leaves "d" pending.
std::optional<LeRobotTaskProgress> LeRobotProgressTracker::add(const QString &chunk)
{
    // Lines are the pieces between runs of line breaks. Only the first can begin in the
    // unfinished line kept from before; the others are read in place, so a chunk of a
    // log of many megabytes is neither copied nor split into a list.
    const QStringView text(chunk);
    const qsizetype firstBreak = nextLineBreak(text, 0);
    std::optional<LeRobotTaskProgress> newest;
    if (firstBreak < 0) {
        // The whole unfinished line waits for its end, and is parsed now as well (a
        // prompt or bar may never get one).
        pending_ += chunk;
    } else {
        const QString firstLine = pending_ + chunk.first(firstBreak);
        // Skipping the whole run makes "\r\n" a single break. If a chunk boundary splits the pair,
        // the next chunk starts with an empty line, which parseLine ignores.
        const qsizetype afterFirst = skipLineBreaks(text, firstBreak);
        // Where the unfinished last line begins (the size when the chunk ends with a break).
        qsizetype lastStart = text.size();
        while (lastStart > afterFirst && !isLineBreak(text[lastStart - 1]))
            --lastStart;
        // Must come after firstLine was built, because it replaces the old pending text. Only the
        // tail is copied, not the whole chunk.
        pending_ = lastStart < text.size() ? chunk.sliced(lastStart) : QString();
        if (isRecording() || isEvaluation()) {
            // Recorder lines change the episode counts: every line counts, in order.
            newest = parseLine(firstLine);
            // Called for every parsed line, not just for the one returned, so a phase that begins
            // and ends within a single chunk is still counted.
            notePhase(newest);
            for (qsizetype start = afterFirst; start < lastStart;) {
                // Cannot be -1: whenever the loop runs, the character before lastStart is a break,
                // so one is found before the unfinished tail.
                const qsizetype end = nextLineBreak(text, start);
                if (auto parsed = parseLine(text.sliced(start, end - start))) {
                    notePhase(parsed);
                    newest = std::move(parsed);
                }
                start = skipLineBreaks(text, end);
            }
        } else {
            // Training and model lines only read the snapshot from before this chunk, so
            // the last line that parses is the newest: lines are read from the end.
            for (qsizetype end = lastStart; end > afterFirst && !newest;) {
                // Needs no lower bound, because the character at afterFirst is not a break and
                // stops the loop before end can reach it.
                while (isLineBreak(text[end - 1]))
                    --end;
                qsizetype start = end;
                while (start > afterFirst && !isLineBreak(text[start - 1]))
                    --start;
                newest = parseLine(text.sliced(start, end - start));
                end = start;
            }
            // The first line is the oldest of the chunk, so it is tried only when no later line
            // gave progress.
            if (!newest)
                newest = parseLine(firstLine);
        }
    }
    // Done before the pending text is parsed, so the patterns below run over at most this many
    // characters.
    if (pending_.size() > kPendingLimit)
        pending_ = pending_.right(kPendingLimit);
    // The pending text is newer than every complete line of the chunk, so its snapshot replaces
    // theirs. Clearing it matters for the counters: a "saved" marker without a total adds one
    // episode each time it is read. The break that arrives later then closes an empty line, which
    // is ignored.
    if (!pending_.isEmpty()) {
        if (auto parsed = parseLine(pending_)) {
            // Read before its line break arrives, so it is not read again: its phase counts now.
            pending_.clear();
            notePhase(parsed);
            newest = std::move(parsed);
        }
    }
    // A chunk without progress leaves latest_ alone, so finish and the training fallback still
    // have the last known state.
    if (newest)
        latest_ = newest;
    return newest;
}

// Counts changes of phase, not lines: after recording, the lines saving, saving, resetting add
// two. Training and model tasks are left out, since add skips lines for them and a count would
// depend on how the output was cut into chunks.
void LeRobotProgressTracker::notePhase(const std::optional<LeRobotTaskProgress> &parsed)
{
    if ((isRecording() || isEvaluation()) && parsed && parsed->phase != linePhase_) {
        linePhase_ = parsed->phase;
        ++phaseChanges_;
    }
}

std::optional<LeRobotTaskProgress> LeRobotProgressTracker::parseLine(QStringView rawLine)
{
    // Colour and cursor sequences can stand in the middle of a phrase or number and would stop the
    // patterns from matching. The check for the escape character spares ordinary lines the
    // replacement.
    static const QRegularExpression ansi(QStringLiteral("\x1B\\[[0-?]*[ -/]*[@-~]"));
    QString line = rawLine.toString();
    if (line.contains(u'\x1B'))
        line.remove(ansi);
    line = line.trimmed();
    if (line.isEmpty())
        return std::nullopt;
    if (commandId_ == kRecord || commandId_ == kEvaluate)
        return parseRecordingLine(line);
    if (commandId_ == kModel)
        return parseModelLine(line);
    if (commandId_ == kTrain)
        return parseTrainingLine(line);
    // Any other command produces no snapshots, and for it a successful finish returns none as
    // well.
    return std::nullopt;
}

LeRobotTaskProgress LeRobotProgressTracker::recordingPhase(LeRobotTaskPhase phase, const QString &title,
                                                           const QString &detail, std::optional<qint64> current) const
{
    return {phase, title, detail, current, expectedEpisodes_, std::nullopt};
}

std::optional<LeRobotTaskProgress> LeRobotProgressTracker::parseRecordingLine(const QString &line)
{
    // The fields must follow one another in this order. Episode and total are optional on their
    // own, so "phase=saved total=3" leaves group 2 empty and puts 3 in group 3.
    static const QRegularExpression marker(
        QStringLiteral("ORVEXDECK_RECORD_STATE\\s+phase=([a-z_]+)(?:\\s+episode=(\\d+))?(?:\\s+total=(\\d+))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression episodeLine(QStringLiteral("\\bRecording episode\\s+(\\d+)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    using P = LeRobotTaskPhase;

    // A marker line is settled within this block. An unknown phase gives none and does not go on
    // to the looser phrase tests below.
    if (const auto match = marker.match(line); match.hasMatch()) {
        const QString phase = match.captured(1).toLower();
        if (phase == QStringLiteral("recording"))
            return recordingSnapshot(capturedInteger(match, 2));
        if (phase == QStringLiteral("resetting"))
            return recordingPhase(P::resetting, pick(QStringLiteral("请复位场景，准备下一条示范"), QStringLiteral("正在准备自主运行")),
                                  pick(QStringLiteral("将机械臂和物体恢复到任务开始状态，确认画面正确后继续。"),
                                       QStringLiteral("请保持机械臂和任务场景不动，等待策略开始执行。")),
                                  currentEpisode_);
        if (phase == QStringLiteral("saving"))
            return recordingPhase(P::saving, pick(QStringLiteral("正在保存当前示范"), QStringLiteral("正在保存运行结果")),
                                  pick(QStringLiteral("请保持软件、摄像机和设备连接，保存完成前不要断电。"),
                                       QStringLiteral("正在整理相机画面和机械臂状态，完成前请保持设备连接。")),
                                  savedElseCurrent());
        // Shows the episode that is just ending, which is not yet part of the saved count.
        if (phase == QStringLiteral("finishing"))
            return recordingPhase(P::saving, pick(QStringLiteral("正在结束当前示范"), QStringLiteral("正在结束本次自主运行")),
                                  pick(QStringLiteral("当前示范会完整保存，保存完成后再复位场景。"),
                                       QStringLiteral("策略已经停止，正在保存完整运行结果。")),
                                  currentEpisode_);
        if (phase == QStringLiteral("reset_complete"))
            return recordingPhase(P::saving, pick(QStringLiteral("复位完成，正在继续"), QStringLiteral("场景已复位")),
                                  pick(QStringLiteral("请等待下一条示范开始后再移动主臂。"), QStringLiteral("正在准备下一次自主运行。")),
                                  savedElseCurrent());
        if (phase == QStringLiteral("stopping"))
            return recordingPhase(P::saving, pick(QStringLiteral("正在安全结束采集"), QStringLiteral("正在停止自主运行")),
                                  pick(QStringLiteral("软件正在整理已完成的示范并释放设备连接。"),
                                       QStringLiteral("软件正在停止策略并丢弃未完成的运行片段。")),
                                  savedElseCurrent());
        if (phase == QStringLiteral("saved"))
            return savedSnapshot(capturedInteger(match, 3));
        if (phase == QStringLiteral("discard_requested") || phase == QStringLiteral("discarding")
            || phase == QStringLiteral("discarded"))
            return discardSnapshot();
        return std::nullopt;
    }

    const QString lower = line.toLower();
    if (lower.contains(QStringLiteral("orvexdeck_control_ack record.stop"))) {
        // Set by this acknowledgement, not by the "stopping" marker, and not reset afterwards. It
        // makes finish count only episodes known to be saved and changes the closing texts.
        stopRequested_ = true;
        return recordingPhase(P::saving, pick(QStringLiteral("正在安全结束采集"), QStringLiteral("正在停止自主运行")),
                              pick(QStringLiteral("软件会丢弃当前未完成片段，并保存此前完成的示范。"),
                                   QStringLiteral("软件会立即停止策略，未完成的运行片段不会写入结果。")),
                              savedElseCurrent());
    }
    // The plain log line feeds the same method as the marker. Reading both for one episode is
    // harmless, because the same number leaves the counters as they are.
    if (const auto match = episodeLine.match(line); match.hasMatch())
        return recordingSnapshot(capturedInteger(match, 1));
    if (lower.contains(QStringLiteral("reset the environment")))
        return recordingPhase(P::resetting, pick(QStringLiteral("请复位场景，准备下一条示范"), QStringLiteral("正在准备自主运行")),
                              pick(QStringLiteral("将物体和机械臂周围环境恢复到任务开始状态。"),
                                   QStringLiteral("请保持机械臂和任务场景不动，等待策略开始执行。")),
                              currentEpisode_);
    // The episode number stays as it is, since the repeated take replaces the current one.
    if (lower.contains(QStringLiteral("re-record episode")))
        return recordingPhase(P::recording, QStringLiteral("正在重新采集当前示范"),
                              QStringLiteral("上一条不会计入数据集，请重新完成任务动作。"), currentEpisode_);
    if (lower.contains(QStringLiteral("stop recording")))
        return recordingPhase(P::saving, pick(QStringLiteral("正在完成数据保存"), QStringLiteral("正在完成运行结果保存")),
                              QStringLiteral("正在写入数据索引并释放摄像机和机械臂连接。"), savedElseCurrent());
    return std::nullopt;
}

// Episode numbers in the output need not start at zero, for example when a dataset is continued,
// so the first one seen becomes the base. If 10 comes first and 11 next, the relative value is 1:
// one episode is taken as saved and the current one is number 2.
LeRobotTaskProgress LeRobotProgressTracker::recordingSnapshot(std::optional<qint64> episode)
{
    if (episode) {
        if (!firstEpisode_)
            firstEpisode_ = episode;
        const qint64 relative = *episode - *firstEpisode_;
        // The start of a later episode implies that the earlier ones are done. The count is only
        // raised here, so recording the same episode again does not lower it.
        if (relative > savedEpisodes_.value_or(0))
            savedEpisodes_ = relative;
        currentEpisode_ = relative + 1;
    } else if (!currentEpisode_) {
        currentEpisode_ = 1;
    }
    const qint64 current = currentEpisode_.value_or(1);
    const QString title =
        isEvaluation() ? QStringLiteral("正在自主执行任务")
        : expectedEpisodes_
            ? QStringLiteral("正在采集第 ") + QString::number(current) + QStringLiteral(" / ")
                  + QString::number(*expectedEpisodes_) + QStringLiteral(" 条示范")
            : QStringLiteral("正在采集第 ") + QString::number(current) + QStringLiteral(" 条示范");
    return recordingPhase(LeRobotTaskPhase::recording, title,
                          pick(QStringLiteral("请完整演示当前任务；完成后保持机械臂和物体不动，再点击完成。"),
                               QStringLiteral("请与从臂保持安全距离并持续观察动作；出现异常时立即停止运行。")),
                          currentEpisode_);
}

// The reported total is relative to the same base as the episode numbers: with a first episode of
// 10, a total of 12 means 2 saved in this run. If the total or the base is missing, the count goes
// up by one, which is why such a line must not be read twice.
LeRobotTaskProgress LeRobotProgressTracker::savedSnapshot(std::optional<qint64> total)
{
    if (!total || !firstEpisode_)
        savedEpisodes_ = savedEpisodes_.value_or(0) + 1;
    else
        savedEpisodes_ = std::clamp<qint64>(*total - *firstEpisode_, 0, std::max<qint64>(0, expectedEpisodes_.value_or(*total)));
    const QString saved = QString::number(*savedEpisodes_);
    const QString detail = isEvaluation()  ? QStringLiteral("正在完成本次自主运行并释放设备连接。")
                           : stopRequested_ ? QStringLiteral("正在结束采集并整理已完成的数据。")
                                            : QStringLiteral("正在准备下一条示范。");
    return recordingPhase(LeRobotTaskPhase::saving,
                          pick(QStringLiteral("第 ") + saved + QStringLiteral(" 条示范已保存"), QStringLiteral("运行结果已保存")),
                          detail, savedEpisodes_);
}

// Discarding does not lower the saved count, since only the unfinished episode is lost. An unset
// count becomes 0 so that the snapshot shows a number; repeated discard lines change nothing more.
LeRobotTaskProgress LeRobotProgressTracker::discardSnapshot()
{
    if (!savedEpisodes_)
        savedEpisodes_ = 0;
    return recordingPhase(LeRobotTaskPhase::saving,
                          pick(QStringLiteral("正在丢弃未完成片段"), QStringLiteral("正在丢弃未完成的运行结果")),
                          pick(QStringLiteral("已完成的示范会保留，当前未完成片段不会写入训练数据。"),
                               QStringLiteral("本次未完成运行不会写入结果，已有运行记录不会受影响。")),
                          savedEpisodes_);
}

std::optional<LeRobotTaskProgress> LeRobotProgressTracker::parseTrainingLine(const QString &line)
{
    static const QRegularExpression checkpoint(QStringLiteral("\\bCheckpoint policy after step\\s+(\\d+)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The time per update is optional, so a line with just step and loss still matches and merely
    // lacks the estimate of the remaining time.
    static const QRegularExpression logLine(
        QStringLiteral("\\bstep:([0-9.]+[KMBTQ]?).*?\\bloss:([0-9.eE+\\-]+)(?:.*?\\bupdt_s:([0-9.eE+\\-]+))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bar(QStringLiteral("\\b(\\d{1,3})%\\|.*?\\|\\s*(\\d+)\\s*/\\s*(\\d+)\\s*\\[([^\\]]+)\\]"));

    if (const auto match = checkpoint.match(line); match.hasMatch()) {
        const auto step = capturedInteger(match, 1);
        // The line carries no loss of its own, so the value comes from latestLoss().
        return LeRobotTaskProgress{LeRobotTaskPhase::checkpointing,
                                   QStringLiteral("正在保存第 ") + match.captured(1) + QStringLiteral(" 步检查点"),
                                   QStringLiteral("保存期间请保持软件和训练设备运行。"), step, expectedSteps_, latestLoss()};
    }
    if (const auto match = logLine.match(line); match.hasMatch()) {
        // Steps may be abbreviated, so "step:1.5K" is read as 1500.
        const auto step = parseLeRobotCompactInteger(match.captured(1));
        const auto loss = capturedReal(match, 2);
        const auto secondsPerUpdate = capturedReal(match, 3);
        std::optional<qint64> remaining;
        if (step && expectedSteps_ && secondsPerUpdate && *secondsPerUpdate > 0) {
            // A step past the expected end counts as nothing left instead of giving a negative
            // time. With 1000 expected steps, step 400 and 0.5 seconds per update, 600 steps
            // remain, which is 300 seconds.
            const qint64 left = std::clamp<qint64>(*expectedSteps_ - *step, 0, std::max<qint64>(0, *expectedSteps_));
            remaining = static_cast<qint64>(std::llround(static_cast<double>(left) * *secondsPerUpdate));
        }
        return trainingSnapshot(remaining, loss, step);
    }
    // The percentage is needed to recognise a bar but is not used. Both step numbers come from the
    // bar itself, not from the expected steps.
    if (const auto match = bar.match(line); match.hasMatch()) {
        const QString done = match.captured(2);
        const QString all = match.captured(3);
        const QString bracket = match.captured(4);
        std::optional<QString> detail;
        // The estimate stands between "<" and the next comma: "00:10<01:40, 5.00it/s" gives
        // "01:40", shown as 1 minute 40 seconds. Text that is no clock time, such as "?", is shown
        // unchanged.
        if (const qsizetype less = bracket.indexOf(u'<'); less >= 0) {
            const qsizetype comma = bracket.indexOf(u',', less + 1);
            const QString estimate = (comma < 0 ? bracket.mid(less + 1) : bracket.mid(less + 1, comma - less - 1)).trimmed();
            const auto seconds = parseLeRobotClockSeconds(estimate);
            detail = QStringLiteral("预计剩余 ") + (seconds ? formatLeRobotDuration(*seconds) : estimate);
        }
        return LeRobotTaskProgress{LeRobotTaskPhase::training,
                                   QStringLiteral("正在训练策略：") + done + QStringLiteral(" / ") + all + QStringLiteral(" 步"),
                                   detail, parseLeRobotInteger(done), parseLeRobotInteger(all), latestLoss()};
    }
    return std::nullopt;
}

LeRobotTaskProgress LeRobotProgressTracker::trainingSnapshot(std::optional<qint64> remainingSeconds,
                                                             std::optional<double> loss,
                                                             std::optional<qint64> step) const
{
    // If the step could not be read, the last known one is used, so the displayed progress does
    // not vanish for one line.
    if (!step && latest_)
        step = latest_->current;
    QStringList parts;
    if (loss)
        parts << QStringLiteral("loss ") + formatLeRobotFourDigits(*loss);
    if (remainingSeconds)
        parts << QStringLiteral("预计剩余 ") + formatLeRobotDuration(*remainingSeconds);
    std::optional<QString> detail;
    if (!parts.isEmpty())
        detail = parts.join(QStringLiteral(" · "));
    // Both numbers are needed for the detailed title; if either is missing the plain one is used.
    const QString title = step && expectedSteps_ ? QStringLiteral("正在训练策略：") + QString::number(*step) + QStringLiteral(" / ")
                                                       + QString::number(*expectedSteps_) + QStringLiteral(" 步")
                                                 : QStringLiteral("正在训练策略");
    return {LeRobotTaskPhase::training, title, detail, step, expectedSteps_, loss};
}

std::optional<LeRobotTaskProgress> LeRobotProgressTracker::parseModelLine(const QString &line) const
{
    static const QRegularExpression marker(QStringLiteral("ORVEXDECK_MODEL_PROGRESS\\s+current=(\\d+)\\s+total=(\\d+)"));
    const auto match = marker.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const auto current = capturedInteger(match, 1);
    const auto total = capturedInteger(match, 2);
    // Digits always match the pattern but may not fit in qint64, in which case the line is
    // dropped.
    if (!current || !total)
        return std::nullopt;
    // A total of 0 gives 0 percent instead of a division by zero, and a current value above the
    // total stays at 100. For example, 512 of 2048 gives 25.
    const qint64 percent =
        *total > 0 ? std::llround(std::clamp(static_cast<double>(*current) / static_cast<double>(*total) * 100, 0.0, 100.0))
                   : 0;
    return LeRobotTaskProgress{LeRobotTaskPhase::preparingModel,
                               QStringLiteral("正在准备 SmolVLA 基座模型：") + QString::number(percent) + u'%',
                               formatLeRobotBytes(*current) + QStringLiteral(" / ") + formatLeRobotBytes(*total)
                                   + QStringLiteral("，完成后可离线复用。"),
                               current, total, std::nullopt};
}

// A failed task keeps its last snapshot, so the phase in which it stopped remains visible and is
// not marked completed.
std::optional<LeRobotTaskProgress> LeRobotProgressTracker::finish(bool success)
{
    if (!success)
        return latest_;
    const bool recordingTask = isRecording() || isEvaluation();
    if (!latest_ && !(recordingTask && stopRequested_))
        return std::nullopt;
    LeRobotTaskProgress final;
    final.phase = LeRobotTaskPhase::completed;
    if (recordingTask) {
        // The number of the last episode started, or the value of the latest snapshot if no
        // episode start was seen.
        const qint64 count = currentEpisode_.value_or(latest_ && latest_->current ? *latest_->current : 0);
        qint64 saved = savedEpisodes_.value_or(0);
        // After a normal end the last started episode counts as saved even if no line confirmed
        // it. With 5 started and 4 confirmed this gives 5; after a stop it stays at 4, because the
        // unfinished one was discarded.
        if (!stopRequested_)
            saved = std::max(saved, count);
        const std::optional<qint64> total = expectedEpisodes_ ? expectedEpisodes_ : latest_ ? latest_->total : std::nullopt;
        // Needs a known total that was reached. A run without a total, or one that was stopped,
        // gets the title for an early but orderly end.
        const bool complete = !stopRequested_ && total && saved >= *total;
        if (isEvaluation()) {
            final.title = stopRequested_ ? QStringLiteral("自主运行已停止") : QStringLiteral("自主运行已完成");
            final.detail = !stopRequested_ ? QStringLiteral("本次运行结果已保存。")
                           : saved > 0     ? QStringLiteral("本次完整运行结果已保存。")
                                           : QStringLiteral("本次未完成运行已丢弃，不会写入运行结果。");
        } else {
            final.title = complete ? QStringLiteral("数据采集已完成") : QStringLiteral("数据采集已安全结束");
            final.detail = saved > 0 ? QStringLiteral("本次已安全保存 ") + QString::number(saved) + QStringLiteral(" 条示范。")
                                     : QStringLiteral("本次没有保存完整示范。");
        }
        final.current = saved;
        final.total = total;
    } else {
        // latest_ has a value here, since a task that is neither recording nor evaluation returned
        // above without one. The fallbacks matter when the command line gave no step count.
        const std::optional<qint64> n = expectedSteps_ ? expectedSteps_ : expectedEpisodes_ ? expectedEpisodes_ : latest_->total;
        const bool training = commandId_ == kTrain;
        const bool model = commandId_ == kModel;
        final.title = training ? QStringLiteral("策略训练已完成")
                      : model  ? QStringLiteral("SmolVLA 基座模型已准备完成")
                               : QStringLiteral("数据采集已完成");
        final.detail = training ? QStringLiteral("训练结果和检查点已保存在输出目录。")
                       : model  ? QStringLiteral("模型已保存在 OrvexDeck 工作区，后续可以离线复用。")
                                : QStringLiteral("所有示范已保存到当前体验项目。");
        // Both are set to the same number so that the progress reads as full, even if the last
        // line seen was for an earlier step.
        final.current = n;
        final.total = n;
        final.loss = latest_->loss;
    }
    // Replaces the last running snapshot, so latest_ also reports the task as completed from now
    // on.
    latest_ = final;
    return final;
}
