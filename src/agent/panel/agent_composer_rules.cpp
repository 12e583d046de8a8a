/*
 * Holds the composer's decisions and measurements as free functions that keep no state between
 * calls: what the action button does, what a key means, how large things are and which labels,
 * levels and menu entries appear. The deciding functions are chains of early returns in which the
 * first match wins, so the order of the tests is part of the rule. Several results share a scale
 * or geometry with the painted items, notably the effort level and the track index.
 */
#include "agent/panel/agent_composer_rules.h"

#include "agent/settings/pellam_ai_model.h"
#include "common/orvex_exception.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

// Listening outranks everything, so a recording can be stopped even during a turn. A running turn
// is tested before the connection: with content the button queues, without it the button stops the
// turn. When nothing can act, the look still follows the content, but the last field disables it.
AgentComposerActionLook agentComposerActionLook(bool listening, bool running, bool connected, bool hasContent)
{
    using namespace AgentComposerAction;
    if (listening)
        return {StopListening, QStringLiteral("停止录音"), QStringLiteral("stop-recording"), true};
    if (running && hasContent)
        return {Queue, QStringLiteral("发送（排入当前任务，不打断）"), QStringLiteral("send"), true};
    if (running)
        return {Stop, QStringLiteral("停止"), QStringLiteral("stop"), true};
    if (connected && hasContent)
        return {Send, QStringLiteral("发送"), QStringLiteral("send"), true};
    if (connected)
        return {StartListening, QStringLiteral("语音输入"), QStringLiteral("microphone"), true};
    return {Disabled, hasContent ? QStringLiteral("发送") : QStringLiteral("语音输入"),
            hasContent ? QStringLiteral("send") : QStringLiteral("microphone"), false};
}

// Composing is tested first, so an Enter pressed then stays with the field and never sends.
AgentComposerKeyOutcome agentComposerKeyOutcome(int key, Qt::KeyboardModifiers modifiers, bool composing, bool empty)
{
    if (composing)
        return AgentComposerKeyOutcome::leaveToField;
    // The paste test compares modifiers exactly, so the keypad flag has to be masked out first.
    // Ctrl+Shift+V does not match and is left to the field.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_V && (held == Qt::ControlModifier || held == Qt::MetaModifier))
        return AgentComposerKeyOutcome::paste;
    if (key == Qt::Key_Escape && empty)
        return AgentComposerKeyOutcome::unfocus;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const Qt::KeyboardModifiers others = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;
    // Shift must be the only one of these modifiers; Ctrl+Shift+Enter falls through to the next
    // test and goes to the field.
    if (enter && (held & Qt::ShiftModifier) && !(held & others))
        return AgentComposerKeyOutcome::insertLineBreak;
    // After this test only an Enter without these modifiers can reach send.
    if (held & (others | Qt::ShiftModifier))
        return AgentComposerKeyOutcome::leaveToField;
    if (enter)
        return AgentComposerKeyOutcome::send;
    return AgentComposerKeyOutcome::leaveToField;
}

double agentComposerWidth(bool expanded, double availableWidth)
{
    return std::min(expanded ? AgentComposerLayout::kExpandedMaxWidth : AgentComposerLayout::kCollapsedMaxWidth,
                    availableWidth);
}

// Counts the wrapped lines by laying the text out as the field would. The added space puts a
// character after a final newline, so "a" plus a newline counts as two lines.
double agentComposerTextAreaHeight(const QString &text, const QFont &font, double composerWidth)
{
    // The field's padding: 16 left, 48 right (the action button).
    const double lineWidth = std::max(0.0, composerWidth - 16 - 48);
    // QTextLayout breaks lines only at the Unicode line separator.
    QString laidOut = text + u' ';
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    // A word longer than the line is broken inside, so it adds to the height instead of running
    // past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // Each line needs its width before the next is created, because the next one starts where this
    // one ended.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        ++lines;
    }
    layout.endLayout();
    return std::clamp(lines * AgentComposerLayout::kLineHeight + 26, AgentComposerLayout::kMinTextAreaHeight,
                      AgentComposerLayout::kMaxTextAreaHeight);
}

QString agentComposerHint(bool planMode)
{
    return planMode ? QStringLiteral("告诉 OrvexDeck Agent 如何优化计划…") : QStringLiteral("输入任务");
}

// Units are powers of 1024 with one decimal: 1536 gives "1.5 KB" and 1572864 gives "1.5 MB". Plain
// bytes have no decimal.
QString formatAgentAttachmentSize(qint64 bytes)
{
    if (bytes > 1048575)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

// Decodes strictly: a character outside the base64 alphabet gives nullopt, not a partly decoded
// result. Only the encoding is checked, not whether the bytes form a picture.
std::optional<QByteArray> decodeAgentAttachmentImage(const QByteArray &base64)
{
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

QList<AgentModelMenuEntry> agentModelMenuEntries(const AgentSettings &settings)
{
    // Comparing canonical names marks the current model even if the setting spells it differently
    // from the list.
    const std::optional<QString> current = pellamAiCanonicalModel(settings.model);
    const QString trimmed = settings.model.trimmed();
    QList<AgentModelMenuEntry> entries;
    for (const QString &model : settings.availableModels()) {
        const std::optional<QString> canonical = pellamAiCanonicalModel(model);
        // Two user models both give none: only the user's own entry is theirs.
        const bool selected = canonical ? canonical == current : !current && !trimmed.isEmpty() && model == trimmed;
        entries.append({model, pellamAiModelLabel(model), selected, false});
    }
    // The closing entry has no model name; its last flag tells it apart from the models.
    entries.append({QString(), QStringLiteral("更多模型"), false, true});
    return entries;
}

QString agentModelButtonLabel(const QString &model) { return pellamAiModelLabel(model.trimmed()); }

// A supported effort is returned unchanged; otherwise the model's effective one is used, which may
// be none. agentShownReasoningEffort then falls back to the effort it was given.
std::optional<AgentReasoningEffort> agentDisplayReasoningEffort(const QString &model, AgentReasoningEffort effort)
{
    if (supportedAgentReasoningEfforts(model).contains(effort))
        return effort;
    return effectiveAgentReasoningEffort(model, effort);
}

AgentReasoningEffort agentShownReasoningEffort(const QString &model, AgentReasoningEffort effort)
{
    return agentDisplayReasoningEffort(model, effort).value_or(effort);
}

double agentEffortLevel(const QString &model, AgentReasoningEffort effort)
{
    const QList<AgentReasoningEffort> levels = supportedAgentReasoningEfforts(model);
    const qsizetype at = levels.indexOf(effort);
    // An unsupported effort, or a model with fewer than two levels, counts as full, which also
    // avoids a division by zero. Otherwise the fourth of five levels gives 3 / 4 = 0.75, enough
    // for two strong bars in AgentEffortBars.
    if (at < 0 || levels.size() < 2)
        return 1.0;
    return double(at) / double(levels.size() - 1);
}

QString agentReasoningLevelName(AgentReasoningEffort effort)
{
    static const QStringList names{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                                   QStringLiteral("Xhigh"), QStringLiteral("Max"),  QStringLiteral("Ultra")};
    // Indexed by the enum's number, so the names must keep the enum's order; a number outside the
    // list gives an empty string.
    return names.value(int(effort));
}

int agentReasoningTrackIndex(double x, double width, int count)
{
    // With one level there is nothing to choose, and a width of 30 or less leaves no travel to
    // divide by.
    if (count < 2 || width <= 30)
        return 0;
    // Inverts the knob placement of AgentReasoningTrackPaint: at width 230 with five levels, x =
    // 90 gives 0.375, then 1.5, which rounds to level 2.
    const double t = std::clamp((x - 15) / (width - 30), 0.0, 1.0);
    return int(std::round(t * (count - 1)));
}

QRectF agentReasoningPopoverRect(const QRectF &anchor, double screenWidth, double screenHeight)
{
    using namespace AgentReasoningPopover;
    const double width = std::min(kMaxWidth, std::max(0.0, screenWidth - 16));
    // Lines up the right edges, then keeps 8 from the screen's sides. The inner max stops the
    // upper bound falling below the lower one, which std::clamp does not allow.
    const double left = std::clamp(anchor.right() - width, 8.0, std::max(8.0, screenWidth - width - 8));
    double top = anchor.top() - kHeight - 6;
    // Too little room above puts the popover below the anchor; the clamp after it may then shift
    // it over the anchor on a low screen.
    if (top < 8)
        top = anchor.bottom() + 6;
    top = std::clamp(top, 8.0, std::max(8.0, screenHeight - kHeight - 8));
    return QRectF(left, top, width, kHeight);
}

int agentContextPercent(const AgentContextUsage &usage) { return int(std::round(usage.ratio() * 100)); }

QString agentContextRingLabel(const AgentContextUsage &usage)
{
    if (usage.status == AgentContextStatus::compressing)
        return QStringLiteral("正在压缩上下文");
    return QStringLiteral("上下文 ") + QString::number(agentContextPercent(usage)) + u'%';
}

QString agentContextRingColorRole(AgentContextStatus status)
{
    // Without a default case a compiler can warn about a status not handled here; the return after
    // the switch covers values outside the enum.
    switch (status) {
    case AgentContextStatus::ready:
        return QStringLiteral("accent");
    case AgentContextStatus::warning:
        return QStringLiteral("warning");
    case AgentContextStatus::full:
    case AgentContextStatus::compressing:
        return QStringLiteral("danger");
    }
    return QStringLiteral("accent");
}

// An exception_ptr can only be examined by rethrowing it. The failure must not be null, which
// rethrow_exception does not permit.
QString agentFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvexException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}
