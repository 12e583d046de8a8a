/*
 * Gives a test a complete workspace on local files: the session talks to a fake SFTP connection
 * whose paths are real paths, so a test can prepare and check files directly. A test either calls
 * started(), or make() and then the start itself; tests of lower layers can use the fake
 * connection without a session. The session shares the connections with the rig, which lets a test
 * inject failures or read the call log while it runs.
 */
#pragma once

#include "code/support/fake_sftp_connection.h"

#include "code/code_workspace_session.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A workspace over the fake SFTP in a temporary folder: "home" is the login's home,
// the preferences file lies beside it, and commands run in this machine's shell.
struct CodeWorkspaceRig {
    // Must stay the first member: the paths below are built from it, and as members are destroyed
    // in reverse order the folder outlives the session.
    QTemporaryDir dir;
    QString home = dir.filePath(QStringLiteral("home"));
    QString storePath = dir.filePath(QStringLiteral("orvexdeck-code-workspaces.json"));
    std::shared_ptr<FakeSftpConnection> sftp = std::make_shared<FakeSftpConnection>(home);
    std::shared_ptr<LocalShellConnection> shell = std::make_shared<LocalShellConnection>();
    std::unique_ptr<CodeWorkspaceSession> session;

    CodeWorkspaceRig() { QDir().mkpath(home); }
    ~CodeWorkspaceRig()
    {
        // Null when a test never made a session. A test may have disposed of it already, so a
        // second dispose has to be harmless.
        if (session)
            session->dispose();
    }

    CodeWorkspaceSession &make(const QString &key = QStringLiteral("jetson:pi@serial1"))
    {
        CodeWorkspaceSession::Options options;
        options.storePath = storePath;
        // Copies of the shared pointers let the callback keep both connections alive without
        // capturing the rig.
        auto sftpHandle = sftp;
        auto shellHandle = shell;
        options.openConnection = [sftpHandle, shellHandle]() -> QCoro::Task<CodeWorkspaceSession::Connection> {
            // Each attempt gets the same fake object, so it must be opened again after an earlier
            // attempt or session closed it.
            sftpHandle->reopen();
            co_return CodeWorkspaceSession::Connection{shellHandle, sftpHandle, false};
        };
        session = std::make_unique<CodeWorkspaceSession>(WorkbenchDeviceLogin{}, key, options);
        return *session;
    }

    // A started workspace at home.
    CodeWorkspaceSession &started(const QString &key = QStringLiteral("jetson:pi@serial1"))
    {
        make(key);
        awaitTask(session->start());
        return *session;
    }

    QString path(const QString &relative) const { return home + u'/' + relative; }

    QString put(const QString &relative, const QByteArray &bytes) const
    {
        const QString target = path(relative);
        // Creates missing parents, so "src/main.py" works in an empty home.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return target;
    }

    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Names in a folder that a write left behind.
    QStringList leftovers(const QString &relative = QString()) const
    {
        // Looks in the one folder only, without descending, and includes hidden names so that a
        // temporary file starting with a dot is found too.
        QStringList found;
        for (const QString &name : QDir(relative.isEmpty() ? home : path(relative))
                                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name.contains(QStringLiteral(".orvexdeck-")))
                found.append(name);
        }
        return found;
    }
};

// The session's open document at a path, if there is one.
inline std::optional<CodeWorkspaceDocument> documentAt(const CodeWorkspaceSession &session, const QString &path)
{
    for (const CodeWorkspaceDocument &document : session.documents()) {
        if (document.path == path)
            return document;
    }
    return std::nullopt;
}
