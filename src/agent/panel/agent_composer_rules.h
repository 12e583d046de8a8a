#pragma once

#include "agent/compaction/agent_context_usage.h"
#include "agent/settings/agent_settings.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <optional>

// The composer's round action button. In QML: AgentComposerAction.Send.
namespace AgentComposerAction {
Q_NAMESPACE
QML_ELEMENT
enum Value { StopListening, Queue, Stop, Send, StartListening, Disabled };
Q_ENUM_NS(Value)
} // namespace AgentComposerAction

struct AgentComposerActionLook {
    AgentComposerAction::Value action;
    QString tooltip;
    QString icon; // "stop-recording", "send", "stop" or "microphone"
    bool enabled;
};

// The button for the composer's state, the first matching row winning: listening,
// running with content, running, connected with content, connected, not connected.
AgentComposerActionLook agentComposerActionLook(bool listening, bool running, bool connected, bool hasContent);

// What a key press in the composer does before the editor sees it.
enum class AgentComposerKeyOutcome { leaveToField, unfocus, insertLineBreak, send, paste };
// empty: no text (trimmed) and no attachments. Control-V and Meta-V both paste, since
// either may be the platform's Command key.
AgentComposerKeyOutcome agentComposerKeyOutcome(int key, Qt::KeyboardModifiers modifiers, bool composing, bool empty);

namespace AgentComposerLayout {
inline constexpr double kExpandedMaxWidth = 480;
inline constexpr double kCollapsedMaxWidth = 320;
inline constexpr double kCollapsedHeight = 48;
inline constexpr double kLineHeight = 22;
inline constexpr double kMinTextAreaHeight = 68;
inline constexpr double kMaxTextAreaHeight = 160;
} // namespace AgentComposerLayout

double agentComposerWidth(bool expanded, double availableWidth);
// Lines of text (plus a trailing space) laid out at W - 64, times 22, plus 26, kept to
// 68 ... 160.
double agentComposerTextAreaHeight(const QString &text, const QFont &font, double composerWidth);
QString agentComposerHint(bool planMode);

// 1023 B, 1.5 KB, 1024.0 KB, 5.0 MB.
QString formatAgentAttachmentSize(qint64 bytes);
// Standard Base64, or none when the text is not valid Base64.
std::optional<QByteArray> decodeAgentAttachmentImage(const QByteArray &base64);

// One row of the model menu: a model (label, selection mark) or the settings row.
struct AgentModelMenuEntry {
    QString model;
    QString label;
    bool selected = false;
    bool openSettings = false;
};
QList<AgentModelMenuEntry> agentModelMenuEntries(const AgentSettings &settings);
QString agentModelButtonLabel(const QString &model);

// The effort to show for a model: the stored one when the model takes it, else the
// nearest it takes (none when it takes fewer than two levels).
std::optional<AgentReasoningEffort> agentDisplayReasoningEffort(const QString &model, AgentReasoningEffort effort);
// The shown effort, or the stored one when the model takes none to show.
AgentReasoningEffort agentShownReasoningEffort(const QString &model, AgentReasoningEffort effort);
// The effort's place among the model's levels, 0 ... 1; 1 when absent or with fewer than two.
double agentEffortLevel(const QString &model, AgentReasoningEffort effort);
// "Low", "Medium", "High", "Xhigh", "Max", "Ultra".
QString agentReasoningLevelName(AgentReasoningEffort effort);
// The level a pointer at x picks on a track `width` wide with `count` levels.
int agentReasoningTrackIndex(double x, double width, int count);

namespace AgentReasoningPopover {
inline constexpr double kHeight = 116;
inline constexpr double kMaxWidth = 258;
} // namespace AgentReasoningPopover
// Where the reasoning popover goes for a chip at anchor in a screen W by H: above the
// chip, right edges lined up, below it when there is no room above, 8 inside the edges.
QRectF agentReasoningPopoverRect(const QRectF &anchor, double screenWidth, double screenHeight);

int agentContextPercent(const AgentContextUsage &usage);
// "上下文 13%", or "正在压缩上下文".
QString agentContextRingLabel(const AgentContextUsage &usage);
// The palette colour of the ring's progress: "accent", "warning" or "danger".
QString agentContextRingColorRole(AgentContextStatus status);

// The text a failure shows after a notice's prefix: the message of our own exceptions,
// what() of others.
QString agentFailureText(std::exception_ptr failure);
