/*
 * Turns the English output of interactive LeRobot tools into Chinese messages, with the button
 * labels and stdin lines that answer them. LeRobotPromptAccumulator::add joins each chunk to a
 * bounded tail and hands it to interpretFrom, which gives up on text without a key word, then
 * tries single lines from the last backwards and finally the whole text as one line. interpretLine
 * holds the rules and returns the first that fits. The accumulator carries state between calls, so
 * chunks must arrive in output order; interpretLeRobotPrompt keeps none and scans all the text it
 * is given.
 */
#include "lerobot/output/lerobot_prompt_interpreter.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// Counted in QString's 16-bit units, not bytes. A prompt split over chunks is found only while all
// its parts fit within this length.
constexpr qsizetype kTailLimit = 4096;

// The name is trimmed and lower-cased first, so "Gripper " matches too. An unknown motor gets a
// general wording, which keeps the sentences built around it complete.
QString motorName(const QString &motor)
{
    const QString key = motor.trimmed().toLower();
    if (key == QStringLiteral("shoulder_pan"))
        return QStringLiteral("底座旋转舵机");
    if (key == QStringLiteral("shoulder_lift"))
        return QStringLiteral("肩部抬升舵机");
    if (key == QStringLiteral("elbow_flex"))
        return QStringLiteral("肘部舵机");
    if (key == QStringLiteral("wrist_flex"))
        return QStringLiteral("腕部俯仰舵机");
    if (key == QStringLiteral("wrist_roll"))
        return QStringLiteral("腕部旋转舵机");
    if (key == QStringLiteral("gripper"))
        return QStringLiteral("夹爪舵机");
    return QStringLiteral("当前舵机");
}

LeRobotPromptHint notice(QString message) { return {std::move(message), std::nullopt, {}, {}, {}, {}}; }

// QString() makes input present though it holds no text, unlike the nullopt in notice, so a bare
// Enter is still to be sent. The USB and motor steps pass no kind yet carry an input and a label.
LeRobotPromptHint enter(QString message, QString label, std::optional<LeRobotPromptKind> kind = std::nullopt)
{
    return {std::move(message), kind, QString(), std::move(label), std::nullopt, std::nullopt};
}

// The first fitting rule wins, which matters for the flat text, where phrases of several lines can
// meet. Plain phrases are compared with a lower-cased copy and so must be written in lower case;
// the patterns run on the line itself, which keeps the case of what they capture.
std::optional<LeRobotPromptHint> interpretLine(const QString &line)
{
    // Compiled once and reused by later calls. The capture ends at a blank or quote: "is
    // '/dev/ttyACM0'" gives /dev/ttyACM0.
    static const QRegularExpression port(QStringLiteral("the port of this motorsbus is ['`]?([^\\s'`]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression connectMotor(QStringLiteral("connect the controller board to the '([^']+)' motor only"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression idSet(QStringLiteral("'([^']+)' motor id set to ([0-9]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString lower = line.toLower();
    const auto has = [&](const char *text) { return lower.contains(QLatin1String(text)); };

    if (has("finding all available ports for the motorsbus"))
        return notice(QStringLiteral("正在读取当前串口列表。"));
    if (has("remove the usb cable from your motorsbus") && has("press enter"))
        return enter(QStringLiteral("请拔下当前要识别的机械臂 USB 线，然后点击“已拔下，继续”。"), QStringLiteral("已拔下，继续"));
    if (has("the port of this motorsbus is")) {
        // The phrase alone is enough for this rule. When nothing follows it the pattern fails, and
        // the message leaves the port out.
        const auto match = port.match(line);
        const QString found = match.hasMatch() ? match.captured(1).trimmed() : QString();
        return notice(found.isEmpty() ? QStringLiteral("串口已识别。") : QStringLiteral("已识别到串口：") + found + QStringLiteral("。"));
    }
    if (has("reconnect the usb cable"))
        return notice(QStringLiteral("串口已识别，请重新连接 USB 线。"));
    if (has("could not detect the port") && has("no difference was found"))
        return notice(QStringLiteral("未检测到端口变化。请确认只拔下目标机械臂的 USB 线后重试。"));
    if (has("could not detect the port") && has("more than one port was found"))
        return notice(QStringLiteral("检测到多个端口变化。请一次只拔下一个机械臂 USB 线后重试。"));
    // Both patterns hold a quote; most lines of a long log have none.
    const bool quoted = line.contains(u'\'');
    // A default-constructed match reports no match, so a line without a quote falls through to the
    // next rules without running the pattern.
    if (const auto match = quoted ? connectMotor.match(line) : QRegularExpressionMatch(); match.hasMatch())
        return enter(QStringLiteral("先关闭机械臂电源，只把 Lattivo 三针总线线连接到") + motorName(match.captured(1))
                         + QStringLiteral("，确认该舵机没有再串联其他舵机；重新接通电源后点击“已单独连接并通电”。"),
                     QStringLiteral("已单独连接并通电"));
    if (const auto match = quoted ? idSet.match(line) : QRegularExpressionMatch(); match.hasMatch())
        return notice(motorName(match.captured(1)) + QStringLiteral(" ID 已写入为 ") + match.captured(2) + QStringLiteral("。"));
    // The one prompt with two answers: the primary button sends a bare Enter, the secondary one
    // sends "c".
    if (has("press enter to use provided calibration file"))
        return LeRobotPromptHint{QStringLiteral("检测到已有校准文件。可直接复用，也可以重新校准。"),
                                 LeRobotPromptKind::calibrationExisting,
                                 QString(),
                                 QStringLiteral("使用已有校准"),
                                 QStringLiteral("c"),
                                 QStringLiteral("重新校准")};
    if (has("move") && has("middle of its range"))
        return enter(QStringLiteral("请摆成 L 形中位姿势：底座朝正前，上臂接近竖直，前臂接近水平，腕部与前臂成直线，夹爪半开。"),
                     QStringLiteral("中位姿势已就绪"), LeRobotPromptKind::calibrationNeutral);
    if (has("recording positions") && has("press enter to stop"))
        return enter(QStringLiteral("请依次缓慢移动底座、肩部、肘部、腕部俯仰和夹爪到两端；腕部旋转无需操作，会使用完整一圈范围。"),
                     QStringLiteral("停止记录"), LeRobotPromptKind::calibrationRange);
    if (has("writing calibration file associated with the id"))
        return notice(QStringLiteral("正在把已有校准写入电机。"));
    // Has a kind but no input, so the caller can recognise the end of calibration while nothing is
    // sent to the tool.
    if (has("calibration saved to"))
        return LeRobotPromptHint{QStringLiteral("校准已保存。后续会按当前机械臂 ID 自动复用。"),
                                 LeRobotPromptKind::calibrationSaved,
                                 std::nullopt,
                                 std::nullopt,
                                 std::nullopt,
                                 std::nullopt};
    return std::nullopt;
}

} // namespace

namespace {

// Every rule of interpretLine needs one of these words in the lower-cased line (the
// regular expressions need "motor"). None holds a blank, so the flat text cannot make
// one up from two lines either: text whose lower case has none holds no prompt. Task
// logs seldom do, and one pass over the text is far cheaper than the rules per line.
bool mayHoldPrompt(const QString &text)
{
    // A new rule in interpretLine must contain one of these words, or its word has to be added
    // here; otherwise interpretFrom returns before the rule is tried.
    static const QLatin1String words[] = {QLatin1String("motor"),       QLatin1String("usb"),
                                          QLatin1String("port"),        QLatin1String("calibration"),
                                          QLatin1String("middle"),      QLatin1String("positions")};
    const QString lower = text.toLower();
    return std::any_of(std::begin(words), std::end(words), [&](QLatin1String word) { return lower.contains(word); });
}

// The prompt of text, testing single lines only from the line that holds position
// from on (earlier lines are known to hold none), then the flat text.
std::optional<LeRobotPromptHint> interpretFrom(const QString &text, qsizetype from)
{
    if (!mayHoldPrompt(text))
        return std::nullopt;
    // The joined copy finds a prompt broken over lines: "Recording positions" and "press ENTER to
    // stop" fit no rule alone, but do once the line break becomes a blank.
    QString flat = text;
    flat.replace(u'\n', u' ');
    flat = flat.trimmed();
    if (flat.isEmpty())
        return std::nullopt;
    qsizetype end = text.size();
    while (end > 0) {
        qsizetype start = end;
        // A carriage return ends a line as well, so text redrawn in place is tested piece by
        // piece. "\r\n" merely yields an empty line, which is skipped below.
        while (start > 0 && text.at(start - 1) != u'\n' && text.at(start - 1) != u'\r')
            --start;
        const QString line = text.mid(start, end - start).trimmed();
        if (!line.isEmpty())
            if (auto hint = interpretLine(line))
                return hint;
        // Checked after the test because the line holding from may have grown with the newest
        // chunk. It also stops at start 0, so end never becomes negative.
        if (start <= from)
            break;
        end = start - 1;
    }
    // Uses the whole text, including lines before from: they held no prompt alone but may begin
    // one that ends in the new chunk.
    return interpretLine(flat);
}

} // namespace

std::optional<LeRobotPromptHint> interpretLeRobotPrompt(const QString &text) { return interpretFrom(text, 0); }

std::optional<LeRobotPromptHint> LeRobotPromptAccumulator::add(const QString &chunk)
{
    if (chunk.isEmpty())
        return std::nullopt;
    // Lines that ended before this chunk were tested already and held no prompt.
    qsizetype from = 0;
    for (qsizetype at = tail_.size(); at > 0; --at)
        if (tail_.at(at - 1) == u'\n' || tail_.at(at - 1) == u'\r') {
            // With the tail "a\nPress" from becomes 2, as only "Press" can still grow.
            from = at;
            break;
        }
    if (chunk.size() >= kTailLimit) {
        // Only the chunk's own end stays: it is taken from the chunk, not from a copy of
        // the tail and the whole chunk.
        tail_ = chunk.right(kTailLimit);
        from = 0;
    } else {
        tail_ += chunk;
    }
    if (tail_.size() > kTailLimit) {
        // Dropping the oldest text shifts every index. With 4000 kept, from 3900 and a chunk of
        // 200, 104 units go and from becomes 3796; it stops at 0 when the unfinished line itself
        // is cut.
        from = std::max<qsizetype>(0, from - (tail_.size() - kTailLimit));
        tail_ = tail_.right(kTailLimit);
    }
    auto hint = interpretFrom(tail_, from);
    // Without clearing, the same prompt would be found again with the next chunk. When there is no
    // hint the tail stays, so that a later chunk can complete it.
    if (hint)
        tail_.clear();
    return hint;
}
