#pragma once

#include "workbench/terminal/terminal_test_support.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "workbench/file_transfer/file_transfer_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace file_transfer_test {

// Bytes whose every position differs from its neighbours, so a shifted or truncated
// copy never compares equal.
inline QByteArray pattern(qsizetype size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 4099 + seed) & 0xFF);
    return bytes;
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A session against the private sshd, with a folder of its own on each side: the
// remote one in the test user's home (owned by that user, as its own files would be)
// and a local temporary folder.
class FileTransferSuite : public SshdTestSuite {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        login_ = std::make_unique<terminal_test::SshdLogin>(*sshd_);
        folderName_ = QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        remoteRoot_ = sshd_->home() + u'/' + folderName_;
        QDir(remoteRoot_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(remoteRoot_));
        own(remoteRoot_);
        ASSERT_TRUE(local_.isValid());
    }
    void TearDown() override
    {
        if (!remoteRoot_.isEmpty())
            QDir(remoteRoot_).removeRecursively();
    }

    void own(const QString &path) const
    {
        QFileInfo owner(sshd_->home());
        [[maybe_unused]] int rc = ::chown(QFile::encodeName(path).constData(), owner.ownerId(), owner.groupId());
    }
    QString remote(const QString &name) const { return remoteRoot_ + u'/' + name; }
    QString local(const QString &name) const { return local_.filePath(name); }
    void putRemote(const QString &name, const QByteArray &bytes) const
    {
        writeFile(remote(name), bytes);
        own(remote(name));
    }
    void makeRemoteFolder(const QString &name) const
    {
        QDir().mkpath(remote(name));
        own(remote(name));
    }

    // Starts the session on the local folder and waits until the remote pane is ready
    // and shows the test's remote folder.
    void open(FileTransferSession &session)
    {
        session.setLocalFolder(local_.path());
        session.start();
        ASSERT_TRUE(spinUntil([&] { return !session.isConnecting() && !session.localLoading(); }, 30000));
        ASSERT_EQ(session.remoteStage(), RemoteStage::Ready) << session.remoteError().toStdString();
        session.enterRemote(folderName_);
        settle(session);
        ASSERT_EQ(session.remoteFolder(), remoteRoot_);
    }
    // Waits until no remote operation and no local listing runs.
    static void settle(FileTransferSession &session)
    {
        ASSERT_TRUE(spinUntil([&] { return !session.remoteBusy() && !session.localLoading(); }, 30000));
    }
    // Waits until the queue worker has stopped.
    static void drain(FileTransferSession &session)
    {
        ASSERT_TRUE(spinUntil([&] { return !session.isPumping(); }, 120000));
        settle(session);
    }
    static QStringList namesOf(const QList<FileEntry> &entries)
    {
        QStringList names;
        for (const FileEntry &entry : entries)
            names.append(entry.name);
        return names;
    }
    static QList<TransferStatus::Value> statusesOf(const FileTransferSession &session)
    {
        QList<TransferStatus::Value> statuses;
        for (const TransferTask &task : session.tasks())
            statuses.append(task.status);
        return statuses;
    }
    // Files of a folder whose names hold a download's or upload's temporary marker.
    static QStringList leftovers(const QString &folder)
    {
        QStringList found;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name.contains(QStringLiteral(".orvexdeck-")) || name.contains(QStringLiteral(".upload-"))
                || name.contains(QStringLiteral(".replaced-")))
                found.append(name);
        return found;
    }

    std::unique_ptr<terminal_test::SshdLogin> login_;
    QString folderName_;
    QString remoteRoot_;
    QTemporaryDir local_;
};

} // namespace file_transfer_test
