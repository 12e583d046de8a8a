#include "ssh_test_support.h"

#include "fixtures/sshd/sshd_test_suite.h"

#include "device_tools/ssh/sftp_upload_folders.h"
#include "device_tools/ssh/sftp_upload_leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <qcoro/qcorotimer.h>

#include <iostream>

#include <sys/stat.h>

// The record of the folders uploads write into, across runs: what a run that was killed
// mid-upload left on the device is removed by the next run's first connection, and a
// sweep never touches the files of uploads running now.
using namespace ssh_test;

namespace {

// The uploads' own hidden files in folder.
QStringList hiddenUploadFiles(const QString &folder)
{
    static const QRegularExpression naming(QStringLiteral("^\\..+\\.(upload|replaced)-[0-9a-f]+$"));
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (naming.match(name).hasMatch())
            found << name;
    }
    found.sort();
    return found;
}

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A source that gives chunks until it is told to end.
struct GatedSource {
    bool finish = false;
    int given = 0;
    SshChunkSource source()
    {
        return [this]() -> QCoro::Task<std::optional<QByteArray>> {
            if (given == 0) {
                ++given;
                co_return QByteArray(64 * 1024, 'r');
            }
            while (!finish)
                co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return std::nullopt;
        };
    }
};

} // namespace

class SftpUploadFoldersAcrossRunsTest : public SshdTestSuite {
protected:
    // A folder in the device user's home, with files the device user owns.
    QString makeFolder(const QString &name)
    {
        const QString folder = sshd_->home() + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        sshd_->giveToUser(folder);
        return folder;
    }
    void put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        sshd_->giveToUser(path);
    }
    QString login() const { return SftpUploadLeftovers::loginKey(sshd_->user(), sshd_->host(), sshd_->port()); }

    QTemporaryDir dir_;
    const QString record_ = dir_.filePath(QStringLiteral("upload_folders.json"));
};

TEST_F(SftpUploadFoldersAcrossRunsTest, AKilledRunsPartialFileIsRemovedByTheNextRunsFirstConnection)
{
    const QString folder = makeFolder(QStringLiteral("crashed"));
    // As a run killed between the two renames of a replacement leaves it: the original
    // aside, the complete new file still hidden, nothing at the target.
    put(folder + QStringLiteral("/.kept.txt.replaced-1a"), "original");
    put(folder + QStringLiteral("/.kept.txt.upload-2b"), "replacement");
    // An original aside whose replacement is in place.
    put(folder + QStringLiteral("/.gone.txt.replaced-3c"), "older original");
    put(folder + QStringLiteral("/gone.txt"), "newer file");
    // Names that only look like ours.
    put(folder + QStringLiteral("/.notes.upload-xyz"), "mine");
    put(folder + QStringLiteral("/notes.upload-ab"), "mine too");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.cache.upload-ab")));
    sshd_->giveToUser(folder + QStringLiteral("/.cache.upload-ab"));

    // A run of the application uploads into the folder and is killed mid-upload.
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(SFTP_KILLED_UPLOADER),
              {record_, dir_.filePath(QStringLiteral("known_hosts_run.json")), sshd_->host(),
               QString::number(sshd_->port()), sshd_->user(), folder + QStringLiteral("/big.bin")});
    ASSERT_TRUE(run.waitForStarted());
    run.write(sshd_->password().toUtf8() + '\n');
    run.closeWriteChannel();
    QByteArray said;
    ASSERT_TRUE(pollUntil([&] {
        said += run.readAll();
        return said.contains("uploading") || said.contains("failed") || run.state() == QProcess::NotRunning;
    }, 60000)) << said.toStdString();
    ASSERT_TRUE(said.contains("uploading")) << said.toStdString();
    const QByteArray recorded = contentOf(record_);
    EXPECT_TRUE(recorded.contains(folder.toUtf8())) << recorded.toStdString();
    EXPECT_FALSE(recorded.contains(sshd_->password().toUtf8())) << "the record holds the password";
    run.kill();
    ASSERT_TRUE(run.waitForFinished(10000));
    const QStringList before = hiddenUploadFiles(folder);
    ASSERT_EQ(before.size(), 4) << before.join(u' ').toStdString();
    ASSERT_EQ(before.filter(QStringLiteral(".big.bin.upload-")).size(), 1) << "the killed upload left no partial file";

    // The next run: a fresh record read from the same file, its first connection.
    auto uploads = std::make_shared<SftpUploadFolders>(record_);
    ClientSshConnector connector(std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts_next.json"))),
                                 {}, uploads);
    auto connection = await(connector.connect(profileFor(*sshd_)));
    EXPECT_TRUE(pollUntil([&] { return hiddenUploadFiles(folder).isEmpty(); }, 15000))
        << hiddenUploadFiles(folder).join(u' ').toStdString();
    EXPECT_EQ(contentOf(folder + QStringLiteral("/kept.txt")), QByteArray("original"))
        << "an original whose replacement never arrived is put back";
    EXPECT_EQ(contentOf(folder + QStringLiteral("/gone.txt")), QByteArray("newer file"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/big.bin")));
    EXPECT_EQ(contentOf(folder + QStringLiteral("/.notes.upload-xyz")), QByteArray("mine"));
    EXPECT_EQ(contentOf(folder + QStringLiteral("/notes.upload-ab")), QByteArray("mine too"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/.cache.upload-ab")).isDir());
    // The folder is clean: it leaves the record, on disk too.
    EXPECT_TRUE(pollUntil([&] { return SftpUploadFolders(record_).toSweep(login()).isEmpty(); }))
        << contentOf(record_).toStdString();
    await(connection->close());
}

TEST_F(SftpUploadFoldersAcrossRunsTest, ASweepLeavesTheFilesOfUploadsRunningNowAndACleanFolderLeavesTheRecord)
{
    const QString folder = makeFolder(QStringLiteral("busy"));
    auto uploads = std::make_shared<SftpUploadFolders>(record_);
    ClientSshConnector connector(std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts.json"))), {},
                                 uploads);
    auto connection = await(connector.connect(profileFor(*sshd_)));
    auto sftp = await(connection->openSftp());
    GatedSource gated;
    Outcome<void> upload;
    record<void>(sftp->uploadStream(folder + QStringLiteral("/new.bin"), 0, gated.source()), &upload);
    ASSERT_TRUE(pollUntil([&] { return hiddenUploadFiles(folder).size() == 1; }));
    EXPECT_TRUE(contentOf(record_).contains(folder.toUtf8())) << "the folder is not on record while an upload runs";

    // Meanwhile another upload into the folder ended unclean, and an earlier run left a
    // partial file there: the next connection sweeps the folder.
    put(folder + QStringLiteral("/.old.bin.upload-ff"), "left by a lost link");
    uploads->uploadStarted(login(), folder, {});
    uploads->uploadEnded(login(), folder, {}, false);
    ASSERT_EQ(uploads->toSweep(login()), QStringList{folder});
    auto second = await(connector.connect(profileFor(*sshd_)));
    ASSERT_TRUE(pollUntil([&] { return uploads->toSweep(login()).isEmpty(); }, 15000));
    const QStringList left = hiddenUploadFiles(folder);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.first().startsWith(QStringLiteral(".new.bin.upload-"))) << "the running upload's file was swept";

    gated.finish = true;
    ASSERT_TRUE(spinUntil([&] { return upload.done; }, 30000));
    EXPECT_FALSE(upload.error) << "the running upload failed";
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/new.bin")).size(), 64 * 1024);

    // More uploads into the folder right after: the record is written when the folder
    // comes and goes, not for each file (each write is a new file renamed over it).
    const ino_t before = inodeOf(record_);
    int writes = 0;
    for (int file = 0; file < 5; ++file) {
        bool given = false;
        await(sftp->uploadStream(folder + QStringLiteral("/more-%1.txt").arg(file), 0,
                                 [&given]() -> QCoro::Task<std::optional<QByteArray>> {
                                     if (given)
                                         co_return std::nullopt;
                                     given = true;
                                     co_return QByteArray("more");
                                 }));
        writes += inodeOf(record_) != before ? 1 : 0;
    }
    EXPECT_TRUE(hiddenUploadFiles(folder).isEmpty());
    // Nothing of the folder is left to sweep: it leaves the file a moment later.
    EXPECT_TRUE(pollUntil([&] { return !contentOf(record_).contains(folder.toUtf8()); }, 10000))
        << contentOf(record_).toStdString();
    std::cout << "[ record   ] uploads after the first whose end saw the record file rewritten: " << writes << " of 5"
              << std::endl;
    await(second->close());
    await(connection->close());
}
