/*
 * Checks a token, runs the login command as the state's task, restricts the stored token file and
 * inspects the runtime again to learn whether the login took. The screen can go away during either
 * wait, so the state is checked before it is used again.
 */
#include "lerobot/experience/lerobot_hub_login.h"

#include "lerobot/commands/lerobot_command_builder.h"
#include "lerobot/experience/lerobot_experience_state.h"

#include <QDir>
#include <QFile>
#include <QPointer>

bool leRobotHubTokenValid(const QString &text)
{
    const QString token = text.trimmed();
    // The prefix counts towards the 12, so nine more characters must follow it.
    return token.startsWith(QLatin1String("hf_")) && token.size() >= 12;
}

void secureLeRobotHubTokenFile(const QString &huggingFaceHome)
{
    const QString token = QDir(huggingFaceHome).filePath(QStringLiteral("token"));
    if (!QFile::exists(token))
        return;
    QFile::setPermissions(huggingFaceHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(token, QFile::ReadOwner | QFile::WriteOwner);
}

QCoro::Task<bool> loginLeRobotHub(LeRobotExperienceState &state, QString token)
{
    const LeRobotExperienceServices &services = state.services();
    LeRobotTaskExecution *task = state.task();
    if (task->active() || !services.runtimePaths || !services.workspacePaths || !leRobotHubTokenValid(token))
        co_return false;
    const LeRobotCommandBuilder commands(*services.runtimePaths, *services.workspacePaths);
    // Copied before the wait, because the token file is secured afterwards even if the state has
    // gone.
    const QString home = services.workspacePaths->huggingFaceHome();
    QPointer<LeRobotExperienceState> screen(&state);
    auto running = task->run(commands.hfLogin(token.trimmed()));
    token.fill(u'\0');
    const std::optional<LeRobotCommandResult> result = co_await running;
    secureLeRobotHubTokenFile(home);
    // The screen pointer is tested first: state is a reference and may dangle once the wait is
    // over.
    if (!screen || state.disposed() || !result || result->exitCode != 0)
        co_return false;
    auto inspecting = state.runtimeGate()->reinspect();
    co_await inspecting;
    if (!screen || state.disposed())
        co_return false;
    // Exit code 0 is not enough; the fresh inspection decides both the result and the status.
    const bool authenticated = state.runtimeGate()->hubAuthenticated();
    if (authenticated)
        task->setStatus(QStringLiteral("Hugging Face 登录成功，可以上传数据集和策略。"), false);
    else
        task->setStatus(QStringLiteral("登录命令已完成，但未检测到有效凭据，请检查 Token 权限后重试。"), true);
    co_return authenticated;
}
