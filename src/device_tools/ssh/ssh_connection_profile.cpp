#include "device_tools/ssh/ssh_connection_profile.h"

#include "device_tools/ssh/ssh_exceptions.h"

void SshConnectionProfile::validate() const
{
    if (host.trimmed().isEmpty())
        throw SshConnectionException(QStringLiteral("SSH 主机不能为空。"));
    if (port < 1 || port > 65535)
        throw SshConnectionException(QStringLiteral("SSH 端口必须在 1-65535 之间。"));
    if (username.trimmed().isEmpty())
        throw SshConnectionException(QStringLiteral("SSH 用户名不能为空。"));
    if (authType == SshAuthenticationType::privateKey) {
        if (!privateKeyPem || privateKeyPem->trimmed().isEmpty())
            throw SshConnectionException(QStringLiteral("请输入 SSH 私钥 PEM。"));
    } else if (password.isEmpty()) {
        throw SshConnectionException(QStringLiteral("请输入 SSH 密码。"));
    }
}
