#pragma once

#include <QString>

// The model client's fixed texts. The session's retry rule matches parts of them
// ("无法连接模型服务", "模型请求超时", "暂时不可用", "这一轮没有收到任何内容", "模型连接空转").
namespace AgentModelMessages {

inline QString notConfigured() { return QStringLiteral("请先在 Agent 设置中填写模型地址和模型名称。"); }
inline QString badAddress() { return QStringLiteral("模型地址格式不正确，请填写 http:// 或 https:// 地址。"); }
inline QString timedOut() { return QStringLiteral("模型请求超时，请检查网络或模型服务状态。"); }
inline QString cannotConnect(const QString &cause) { return QStringLiteral("无法连接模型服务：") + cause; }
inline QString invalidJson() { return QStringLiteral("模型服务返回了无效 JSON。"); }
inline QString unavailable() { return QStringLiteral("模型服务暂时不可用，请稍后重试。"); }
inline QString streamIncomplete() { return QStringLiteral("模型服务未能完成响应。"); }
inline QString emptyTurn() { return QStringLiteral("模型连接中断：这一轮没有收到任何内容。"); }
inline QString unrecognisedResult() { return QStringLiteral("模型服务返回了无法识别的结果。"); }
inline QString noAssistantMessage() { return QStringLiteral("模型服务没有返回 assistant 消息。"); }
inline QString bodyTooLarge() { return QStringLiteral("模型服务返回的内容过大，已停止读取。"); }
inline QString invalidUtf8() { return QStringLiteral("模型数据流中断（收到的内容不是有效的 UTF-8 编码）。"); }
// The idle limit named in whole seconds (120 in the product).
QString idle(qint64 seconds);
// A broken stream keeps the transport's words, which the retry rule recognises.
QString streamBroken(const QString &transportText);
// The stream ended inside an event: a cut transfer, worded so the retry rule sees one.
inline QString streamEndedInsideEvent() { return streamBroken(QStringLiteral("Connection closed inside an event")); }
// The stream ended between events but before the protocol's closing event.
inline QString streamEndedBeforeClose() { return streamBroken(QStringLiteral("Connection closed before the answer ended")); }

} // namespace AgentModelMessages
