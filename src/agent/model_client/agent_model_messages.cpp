/*
 * Builds the idle and broken-stream texts by setting a value known only at run time inside fixed
 * wording.
 */
#include "agent/model_client/agent_model_messages.h"

namespace AgentModelMessages {

QString idle(qint64 seconds)
{
    return QStringLiteral("模型连接空转超过 %1 秒，已断开。").arg(seconds);
}

QString streamBroken(const QString &transportText)
{
    return QStringLiteral("模型数据流中断（") + transportText + QStringLiteral("）。");
}

} // namespace AgentModelMessages
