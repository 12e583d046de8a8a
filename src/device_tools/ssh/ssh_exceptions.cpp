#include "device_tools/ssh/ssh_exceptions.h"

#include "device_tools/ssh/ssh_messages.h"

SshConnectionException::SshConnectionException(QString message, std::optional<QString> cause)
    : OrvexException(std::move(message)), cause_(std::move(cause))
{
}

QString SshConnectionException::className() const { return QStringLiteral("SshConnectionException"); }

QString SshConnectionException::toString() const
{
    if (!cause_)
        return OrvexException::toString();
    return className() + u'(' + message() + QStringLiteral(", cause: ") + *cause_ + u')';
}

SshHostKeyChangedException::SshHostKeyChangedException(SshHostKeyChange change)
    : SshConnectionException(SshMessages::kHostKeyChanged), change_(std::move(change))
{
}

QString SshHostKeyChangedException::className() const { return QStringLiteral("SshHostKeyChangedException"); }

QString SftpConnectionException::className() const { return QStringLiteral("SftpConnectionException"); }

QString SshLibraryFailure::className() const { return QStringLiteral("SshLibraryFailure"); }
QString SftpChannelClosedFailure::className() const { return QStringLiteral("SftpChannelClosedFailure"); }

QString sshFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SshLibraryFailure &failure) {
        return failure.text();
    } catch (const OrvexException &failure) {
        return failure.toString();
    } catch (...) {
        // A library's own text is not for users.
        return QStringLiteral("未知错误");
    }
}
