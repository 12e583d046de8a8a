/*
 * Turns the raw state of a running turn into text for the user and decides which failures count as
 * transient. The failure functions take an exception_ptr and rethrow it to recover its type; the
 * two friendly ones show known types by their message alone and pass the rest to failureText
 * behind a prefix. The pointer must not be null, since rethrowing a null one is undefined.
 */
#include "agent/session/agent_turn_texts.h"

#include "agent/model_client/agent_model_exception.h"
#include "common/orvex_exception.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QRegularExpression>
#include <QStringList>

namespace AgentTurnTexts {

QString toolCallPreviewLabel(const QString &partialArguments)
{
    // The arguments are still incomplete JSON, so a pattern is used instead of a parser. The
    // closing quote is required: `{"path":"src/ma` gives no path yet. The escape branch keeps a \"
    // inside the value from ending it early.
    static const QRegularExpression pathMember(
        QStringLiteral("\"(?:path|file_path)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpressionMatch match = pathMember.match(partialArguments);
    const QString path = match.hasMatch() ? match.captured(1) : QString();
    // size() counts UTF-16 units, not bytes, so the figure is approximate for non-ASCII text; 1536
    // units show as "1.5".
    const QString size = QString::number(double(partialArguments.size()) / 1024.0, 'f', 1);
    if (!path.isEmpty())
        return path + QStringLiteral(" · ") + size + QStringLiteral(" KB");
    return QStringLiteral("正在编写… ") + size + QStringLiteral(" KB");
}

bool isTransientModelError(const QString &textForm)
{
    // Matched as case-sensitive substrings of the failure's text, so rewording one of these
    // messages where it is raised also changes what counts as transient.
    static const QStringList marks{
        QStringLiteral("Connection closed"), QStringLiteral("Connection reset"), QStringLiteral("ClientException"),
        QStringLiteral("SocketException"),   QStringLiteral("HandshakeException"), QStringLiteral("无法连接模型服务"),
        QStringLiteral("模型请求超时"),       QStringLiteral("暂时不可用"),       QStringLiteral("这一轮没有收到任何内容"),
        QStringLiteral("模型连接空转")};
    for (const QString &mark : marks) {
        if (textForm.contains(mark))
            return true;
    }
    return false;
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvexException &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString friendlyModelError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AgentModelException &error) {
        return error.message();
    } catch (const AgentModelStreamException &error) {
        // "模型数据流中断（…）。" says it whole.
        return error.message();
    } catch (...) {
        // failureText rethrows the same pointer inside this handler, which is allowed and lets it
        // choose the text by type again.
        return QStringLiteral("Agent 请求失败：") + failureText(failure);
    }
}

QString friendlyConnectionError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SshConnectionException &error) {
        return error.message();
    } catch (...) {
        return QStringLiteral("无法连接设备 SSH：") + failureText(failure);
    }
}

} // namespace AgentTurnTexts
