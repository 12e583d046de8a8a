#pragma once

#include <QString>

#include <exception>

// The pieces of a turn that depend only on their inputs: the live label of a tool call
// the model is still writing, the retry rule and the failure texts.
namespace AgentTurnTexts {

// The path being written (the first closed "path" or "file_path" string, escapes kept)
// and the arguments' size in KB, or "正在编写… <size> KB" without a path.
QString toolCallPreviewLabel(const QString &partialArguments);

// A failure the model service may not repeat: dropped or refused connections, time-outs,
// an answer that never came.
bool isTransientModelError(const QString &textForm);

// "ClassName(message)" of the application's exceptions, what() of others.
QString failureText(const std::exception_ptr &failure);

// The message of an AgentModelException or a broken stream, else "Agent 请求失败：" and
// the text form.
QString friendlyModelError(const std::exception_ptr &failure);

// An SshConnectionException's message, else "无法连接设备 SSH：" and the text form.
QString friendlyConnectionError(const std::exception_ptr &failure);

} // namespace AgentTurnTexts
