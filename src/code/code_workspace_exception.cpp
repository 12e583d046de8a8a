/*
 * Names the workspace's exceptions and turns a caught failure into text for the user.
 * codeFailureText rethrows the stored exception so that the catch clauses can sort it by type.
 */
#include "code/code_workspace_exception.h"

#include "device_tools/ssh/ssh_exceptions.h"

QString CodeWorkspaceException::className() const { return QStringLiteral("CodeWorkspaceException"); }

CodeTextFormatException::CodeTextFormatException()
    : CodeWorkspaceException(QStringLiteral("当前文件不是 UTF-8 文本，暂时无法编辑。"))
{
}

QString CodeTextFormatException::className() const { return QStringLiteral("CodeWorkspaceException"); }

QString codeFailureText(const std::exception_ptr &error)
{
    try {
        // A null pointer throws nothing and so ends at the general sentence too.
        if (error)
            std::rethrow_exception(error);
    } catch (const SftpConnectionException &failure) {
        return failure.message();
    } catch (const SshConnectionException &failure) {
        return failure.message();
    } catch (const CodeWorkspaceException &failure) {
        return failure.message();
    } catch (...) {
    }
    return QStringLiteral("操作未完成，请检查设备连接后重试。");
}
