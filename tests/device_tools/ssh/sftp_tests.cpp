#include "ssh_test_support.h"

#include "common/file_system_exception.h"
#include "device_tools/ssh/ssh_exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include "fixtures/sshd/sshd_test_suite.h"

using namespace ssh_test;

namespace {

class SftpTest : public SshdTestSuite {
protected:
    void SetUp() override
    {
        SshdTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        connection_ = await(connector_->connect(profileFor(*sshd_)));
        sftp_ = await(connection_->openSftp());
        root_ = sshd_->home() + QStringLiteral("/") +
                QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(QDir().mkpath(root_));
        own(root_);
    }
    void TearDown() override
    {
        if (sftp_)
            sftp_->close();
        if (connection_)
            await(connection_->close());
        if (!root_.isEmpty())
            QDir(root_).removeRecursively();
    }

    // Files made here by the (root) test belong to the remote user, as its own would.
    void own(const QString &path) const
    {
        QFileInfo owner(sshd_->home());
        [[maybe_unused]] int rc = ::chown(QFile::encodeName(path).constData(), owner.ownerId(), owner.groupId());
    }
    QString put(const QString &name, const QByteArray &bytes) const
    {
        const QString path = root_ + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        own(path);
        return path;
    }
    static QByteArray pattern(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char((i * 131 + i / 4099) & 0xFF);
        return bytes;
    }

    IsolatedConnector connector_;
    std::shared_ptr<SshConnection> connection_;
    std::unique_ptr<SftpConnection> sftp_;
    QString root_;
};


// A chunk source over bytes, optionally failing after some chunks.
struct ByteSource {
    QByteArray bytes;
    qsizetype chunkSize = 100000;
    int failAfter = -1;
    qsizetype offset = 0;
    int given = 0;
};

QCoro::Task<std::optional<QByteArray>> nextChunk(ByteSource *source)
{
    if (source->failAfter >= 0 && source->given == source->failAfter)
        throw FileSystemException::cannotRead(QStringLiteral("/local/source.bin"), QStringLiteral("磁盘错误"));
    if (source->offset >= source->bytes.size())
        co_return std::nullopt;
    const QByteArray chunk = source->bytes.mid(source->offset, source->chunkSize);
    source->offset += chunk.size();
    ++source->given;
    co_return chunk;
}

SshChunkSource sourceOf(ByteSource *source)
{
    return [source] { return nextChunk(source); };
}

TEST_F(SftpTest, ListsDirectoriesFirstByLowerCasedNameWithoutDotsOrFollowingLinks)
{
    put(QStringLiteral("b.txt"), "bb");
    put(QStringLiteral("A.txt"), "a");
    QDir(root_).mkdir(QStringLiteral("zeta"));
    QDir(root_).mkdir(QStringLiteral("Alpha"));
    QDir(root_).mkdir(QStringLiteral("empty"));
    QFile::link(root_ + QStringLiteral("/zeta"), root_ + QStringLiteral("/link-to-dir"));
    const auto entries = await(sftp_->listDirectory(root_));
    QStringList names;
    for (const auto &entry : entries)
        names << entry.name + (entry.isDirectory ? QStringLiteral("/") : QString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha/"), QStringLiteral("empty/"), QStringLiteral("zeta/"),
                                  QStringLiteral("A.txt"), QStringLiteral("b.txt"), QStringLiteral("link-to-dir")}));
    const auto b = std::find_if(entries.begin(), entries.end(), [](auto &e) { return e.name == u"b.txt"; });
    EXPECT_EQ(b->size, 2);
    ASSERT_TRUE(b->modified.has_value());
    EXPECT_LT(std::abs(b->modified->secsTo(QDateTime::currentDateTime())), 300);
    EXPECT_TRUE(await(sftp_->listDirectory(root_ + QStringLiteral("/empty"))).isEmpty());

    const QString missing = failureOf(sftp_->listDirectory(root_ + QStringLiteral("/missing")));
    EXPECT_TRUE(missing.startsWith(QStringLiteral("无法读取远端目录："))) << missing.toStdString();
}

TEST_F(SftpTest, CappedDownloadReturnsWholeFilesAndRefusesLargerOnes)
{
    const QByteArray content = pattern(300000);
    const QString path = put(QStringLiteral("data.bin"), content);
    std::vector<std::pair<qint64, qint64>> progress;
    const auto bytes = await(sftp_->downloadBytes(path, content.size(), [&](qint64 done, qint64 total) {
        progress.emplace_back(done, total);
    }));
    EXPECT_EQ(bytes, content);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), std::make_pair(qint64(content.size()), qint64(content.size())));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    EXPECT_EQ(failureOf(sftp_->downloadBytes(path, content.size() - 1)),
              QStringLiteral("文件大小超过单次读取上限（293 KB）。"));
    EXPECT_EQ(failureOf(sftp_->downloadBytes(path, 0)), QStringLiteral("下载大小限制必须大于 0。"));
    const QString missing = failureOf(sftp_->downloadBytes(root_ + QStringLiteral("/nope"), 10));
    EXPECT_TRUE(missing.startsWith(QStringLiteral("下载文件失败："))) << missing.toStdString();

    progress.clear();
    const QString empty = put(QStringLiteral("empty"), {});
    EXPECT_TRUE(await(sftp_->downloadBytes(empty, 10, [&](qint64 d, qint64 t) { progress.emplace_back(d, t); }))
                    .isEmpty());
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{0, 0}}));
}

TEST_F(SftpTest, StreamedDownloadIsPulledChunkByChunkAndCanBeCancelled)
{
    const QByteArray content = pattern(3 * 1024 * 1024 + 17);
    const QString path = put(QStringLiteral("big.bin"), content);
    auto stream = sftp_->downloadStream(path, content.size() + 1);
    QByteArray received;
    int chunks = 0;
    while (auto chunk = await(stream->next())) {
        received += *chunk;
        ++chunks;
    }
    EXPECT_EQ(received, content);
    EXPECT_GT(chunks, 1);

    // Cancelled after one chunk: the file is closed and the session stays usable.
    auto partial = sftp_->downloadStream(path, content.size());
    EXPECT_TRUE(await(partial->next()).has_value());
    partial->cancel();
    EXPECT_FALSE(await(partial->next()).has_value());
    EXPECT_EQ(await(sftp_->downloadBytes(path, content.size())), content);
}

TEST_F(SftpTest, UploadWritesStreamsWithProgressAndReplacesOnlyOnSuccess)
{
    ByteSource source{pattern(1024 * 1024 + 5)};
    std::vector<std::pair<qint64, qint64>> progress;
    const QString target = root_ + QStringLiteral("/up.bin");
    await(sftp_->uploadStream(target, 999, sourceOf(&source), [&](qint64 d, qint64 t) { progress.emplace_back(d, t); }));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), source.bytes);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(qint64(source.bytes.size()), qint64(999)));
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // Over an existing executable file: mode kept, content replaced.
    const QString script = put(QStringLiteral("run.sh"), "old");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ByteSource replacement{QByteArray("new content")};
    await(sftp_->uploadStream(script, 11, sourceOf(&replacement)));
    QFile replaced(script);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("new content"));
    EXPECT_TRUE(QFileInfo(script).permissions() & QFile::ExeOwner);

    // A source that breaks midway leaves the original intact and no stray file.
    ByteSource broken{pattern(500000), 100000, 2};
    const QString message = failureOf(sftp_->uploadStream(script, 500000, sourceOf(&broken)));
    EXPECT_EQ(message, QStringLiteral("上传文件失败：FileSystemException(无法读取文件 /local/source.bin：磁盘错误)"));
    QFile kept(script);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("new content"));
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(QDir(root_).entryList(QDir::Files | QDir::Hidden).size(), 2) << QDir(root_).entryList(QDir::Files | QDir::Hidden).join(u',').toStdString();

    // An empty stream leaves an empty file and reports (0, total) once.
    ByteSource nothing;
    progress.clear();
    await(sftp_->uploadStream(root_ + QStringLiteral("/empty"), 0, sourceOf(&nothing),
                              [&](qint64 d, qint64 t) { progress.emplace_back(d, t); }));
    EXPECT_EQ(QFileInfo(root_ + QStringLiteral("/empty")).size(), 0);
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{0, 0}}));
}

// Writes stay in flight between the chunks of an upload: other requests on the same
// session in between, and a download's read-ahead, must each get their own answers.
TEST_F(SftpTest, UploadSharesItsSessionWithListingsAndDownloads)
{
    const QByteArray downloaded = pattern(3 * 1024 * 1024 + 3);
    const QString source = put(QStringLiteral("down.bin"), downloaded);

    // A listing between two chunks of an upload.
    struct ListingSource {
        ByteSource bytes;
        SftpConnection *sftp;
        QString folder;
        QStringList listed;
    } listing{{pattern(2 * 1024 * 1024 + 11), 256 * 1024}, sftp_.get(), root_};
    auto chunks = [&listing]() -> QCoro::Task<std::optional<QByteArray>> {
        if (listing.bytes.given == 3)
            for (const auto &entry : co_await listing.sftp->listDirectory(listing.folder))
                listing.listed << entry.name;
        co_return co_await nextChunk(&listing.bytes);
    };
    const QString first = root_ + QStringLiteral("/first.bin");
    await(sftp_->uploadStream(first, listing.bytes.bytes.size(), chunks));
    EXPECT_TRUE(listing.listed.contains(QStringLiteral("down.bin"))) << listing.listed.join(u',').toStdString();
    QFile firstFile(first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstFile.readAll(), listing.bytes.bytes);

    // An upload while a download of the same session has read-ahead pending.
    auto stream = sftp_->downloadStream(source, downloaded.size());
    QByteArray received = *await(stream->next());
    ByteSource uploaded{pattern(1024 * 1024 + 7)};
    const QString second = root_ + QStringLiteral("/second.bin");
    await(sftp_->uploadStream(second, uploaded.bytes.size(), sourceOf(&uploaded)));
    while (auto chunk = await(stream->next()))
        received += *chunk;
    EXPECT_EQ(received, downloaded);
    QFile secondFile(second);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(secondFile.readAll(), uploaded.bytes);
}

// Two downloads of one session pulled in turn, each with its read-ahead in flight,
// and a listing between them: every read gets its own answer to the end of each file.
TEST_F(SftpTest, DownloadsTakingTurnsOnOneSessionEachGetTheirOwnBytes)
{
    const QByteArray first = pattern(2 * 1024 * 1024 + 5);
    const QByteArray second = pattern(1024 * 1024).right(700001);
    auto one = sftp_->downloadStream(put(QStringLiteral("one.bin"), first), first.size());
    auto two = sftp_->downloadStream(put(QStringLiteral("two.bin"), second), second.size());
    QByteArray gotOne;
    QByteArray gotTwo;
    bool oneDone = false;
    bool twoDone = false;
    for (int turn = 0; !oneDone || !twoDone; ++turn) {
        if (!oneDone) {
            const auto chunk = await(one->next());
            oneDone = !chunk;
            gotOne += chunk.value_or(QByteArray());
        }
        if (turn == 1)
            EXPECT_EQ(await(sftp_->listDirectory(root_)).size(), 2);
        if (!twoDone) {
            const auto chunk = await(two->next());
            twoDone = !chunk;
            gotTwo += chunk.value_or(QByteArray());
        }
    }
    EXPECT_EQ(gotOne, first);
    EXPECT_EQ(gotTwo, second);
}

// A server that refuses writes: the refusal of a write still in flight fails the
// upload, which has removed its temporary file by the time it reports the failure,
// and the session goes on serving.
TEST(SftpRefusedWrites, FailTheUploadAndLeaveNoFile)
{
    SshdFixture::Options options;
    options.sftpServerFlags = QStringLiteral("-P write");
    SshdFixture sshd(options);
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    IsolatedConnector connector;
    auto connection = await(connector->connect(profileFor(sshd)));
    auto sftp = await(connection->openSftp());
    const QString target = sshd.home() + QStringLiteral("/refused.bin");
    for (const qsizetype size : {qsizetype(10), qsizetype(4 * 1024 * 1024)}) {
        ByteSource source{QByteArray(size, 'x'), 256 * 1024};
        const QString message = failureOf(sftp->uploadStream(target, size, sourceOf(&source)));
        EXPECT_TRUE(message.startsWith(QStringLiteral("上传文件失败：Permission denied"))) << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(QDir(sshd.home()).entryList({QStringLiteral(".refused.bin*")}, QDir::Files | QDir::Hidden),
                  QStringList());
    }
    EXPECT_FALSE(await(sftp->listDirectory(sshd.home())).isEmpty());
    sftp->close();
    await(connection->close());
}

TEST_F(SftpTest, FileOperationsAndTheirFailures)
{
    const QString folder = root_ + QStringLiteral("/made");
    await(sftp_->createDirectory(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(failureOf(sftp_->createDirectory(folder)).startsWith(QStringLiteral("新建远端文件夹失败：")));
    EXPECT_TRUE(failureOf(sftp_->createDirectory(root_ + QStringLiteral("/a/b")))
                    .startsWith(QStringLiteral("新建远端文件夹失败：")));

    const QString file = put(QStringLiteral("f.txt"), "x");
    await(sftp_->rename(file, folder + QStringLiteral("/g.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/g.txt")));
    EXPECT_TRUE(failureOf(sftp_->rename(file, folder + QStringLiteral("/h.txt")))
                    .startsWith(QStringLiteral("重命名远端文件失败：")));
    EXPECT_TRUE(failureOf(sftp_->deleteDirectory(folder)).startsWith(QStringLiteral("删除远端文件夹失败：")));
    await(sftp_->deleteFile(folder + QStringLiteral("/g.txt")));
    EXPECT_TRUE(failureOf(sftp_->deleteFile(folder + QStringLiteral("/g.txt")))
                    .startsWith(QStringLiteral("删除远端文件失败：")));
    await(sftp_->deleteDirectory(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));

    EXPECT_EQ(await(sftp_->canonicalize(QStringLiteral("."))), sshd_->home());
    EXPECT_EQ(await(sftp_->canonicalize(root_ + QStringLiteral("/../") + QFileInfo(root_).fileName())), root_);
    EXPECT_TRUE(failureOf(sftp_->canonicalize(root_ + QStringLiteral("/missing/x")))
                    .startsWith(QStringLiteral("无法访问远端目录：")));
}

TEST_F(SftpTest, EveryOperationFailsAfterClose)
{
    sftp_->close();
    sftp_->close();
    const QString closed = QStringLiteral("SFTP 通道已关闭。");
    ByteSource nothing;
    EXPECT_EQ(failureOf(sftp_->listDirectory(root_)), closed);
    EXPECT_EQ(failureOf(sftp_->downloadBytes(root_ + QStringLiteral("/x"), 10)), closed);
    EXPECT_EQ(failureOf(sftp_->uploadStream(root_ + QStringLiteral("/x"), 0, sourceOf(&nothing))), closed);
    EXPECT_EQ(failureOf(sftp_->rename(root_, root_)), closed);
    EXPECT_EQ(failureOf(sftp_->deleteFile(root_)), closed);
    EXPECT_EQ(failureOf(sftp_->deleteDirectory(root_)), closed);
    EXPECT_EQ(failureOf(sftp_->createDirectory(root_)), closed);
    EXPECT_EQ(failureOf(sftp_->canonicalize(root_)), closed);
    // The SSH connection beneath is untouched.
    EXPECT_EQ(await(connection_->runCommand(QStringLiteral("echo ok"))).stdoutText, QStringLiteral("ok\n"));
}

TEST_F(SftpTest, ClosingTheConnectionEndsTheSessionWithOperationMessages)
{
    await(connection_->close());
    const QString message = failureOf(sftp_->listDirectory(root_));
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法读取远端目录："))) << message.toStdString();
    connection_.reset();
}

} // namespace
