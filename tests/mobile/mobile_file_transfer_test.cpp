/*
 * Drives a MobileFileTransferController from end to end and compares its message, stage, path and
 * entries with what is really on disk in the home folder of the sshd user. The fixture opens the
 * device connection first, then builds the controller on it with a scripted picker, and a test
 * body runs only if the start task has brought the stage to "ready". Uploads take their source
 * from the picker's next field and downloads leave their result in its saved fields, so no system
 * dialog takes part. The two MobileFileSize tests check plain functions and need neither the
 * fixture nor a server.
 */
#include "mobile_workspace_rig.h"

#include "fixtures/sshd/sshd_test_suite.h"
#include "mobile/files/mobile_file_size.h"
#include "mobile/files/mobile_file_transfer_controller.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <csignal>
#include <unistd.h>

// The phone's file section on one SFTP channel of the device's connection, against a
// private sshd: browsing, folder names, uploads and downloads with their limits, the
// save dialog, a channel the device closed.
namespace {

using mobile_workspace_test::PhoneDeviceOnSshd;
using mobile_workspace_test::ScriptedFilePicker;
using ssh_test::await;

// The pattern repeats after 251 bytes, a prime, so it does not line up with blocks of a power of
// two: byte 0 is 7, byte 1 is 138, byte 2 is 269 % 251 = 18. A block lost or swapped with its
// neighbour in a transfer therefore changes the bytes compared.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) % 251);
    return bytes;
}

// Each test gets a fresh controller that is already listing the login folder. The picker is shared
// with it, so a test can script the next pick and read the last save on the very object the
// controller holds.
class MobileFileTransfer : public SshdTestSuite {
protected:
    void SetUp() override
    {
        // GoogleTest calls only this override, so the base class's set-up has to be run by hand,
        // and before sshd_ is used.
        SshdTestSuite::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test meets a null
        // controller_.
        ASSERT_TRUE(phone_.open(*sshd_));
        picker_ = std::make_shared<ScriptedFilePicker>();
        controller_ = std::make_unique<MobileFileTransferController>(phone_.connection(), picker_);
        await(controller_->startTask());
        ASSERT_EQ(controller_->stage(), QStringLiteral("ready")) << controller_->message().toStdString();
    }

    // A file of the device's user in its home folder.
    QString deviceFile(const QString &name, const QByteArray &bytes)
    {
        // Written straight to disk and not over SFTP, so the controller has no part in making the
        // file and learns of it only from a new listing.
        const QString path = QDir(sshd_->home()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        sshd_->giveToUser(path);
        return path;
    }

    // A picked file on the phone with the name the picker reports.
    MobilePickedFile picked(const QString &reportedName, const QByteArray &bytes)
    {
        // Each call writes the same picked.bin, so a later pick overwrites the bytes of an earlier
        // one. Only one picked file can be in use at a time.
        const QString path = phoneFolder_.filePath(QStringLiteral("picked.bin"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        MobilePickedFile picked = SystemMobileFilePicker::localFile(path);
        picked.name = reportedName;
        return picked;
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Members are destroyed in reverse order, so the controller goes first and the connection it
    // was built with goes last.
    PhoneDeviceOnSshd phone_;
    QTemporaryDir phoneFolder_;
    std::shared_ptr<ScriptedFilePicker> picker_;
    std::unique_ptr<MobileFileTransferController> controller_;
};

} // namespace

TEST(MobileFileSize, SizesReadWithOneDecimalFromAKibibyteOn)
{
    // Both sides of a unit's border are covered. 1048575 bytes are 1023.999 KB and read "1024.0
    // KB": the unit is chosen from the bytes, before rounding. 1610612736 / 1073741824 gives
    // exactly 1.5.
    const std::pair<qint64, QString> cases[] = {
        {0, QStringLiteral("0 B")},
        {1023, QStringLiteral("1023 B")},
        {1024, QStringLiteral("1.0 KB")},
        {1048575, QStringLiteral("1024.0 KB")},
        {1048576, QStringLiteral("1.0 MB")},
        {67108864, QStringLiteral("64.0 MB")},
        {1610612736, QStringLiteral("1.5 GB")},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatFileSize(bytes), text) << bytes;
}

TEST(MobileFileSize, PathRulesOfTheDevicesSide)
{
    EXPECT_EQ(MobileFileTransferController::joinRemote(QStringLiteral("/"), QStringLiteral("a")), QStringLiteral("/a"));
    EXPECT_EQ(MobileFileTransferController::joinRemote(QStringLiteral("/home/pi/"), QStringLiteral("a")),
              QStringLiteral("/home/pi/a"));
    // The parent of a one-component path is the root and not an empty string, and an empty path
    // counts as the root too.
    EXPECT_EQ(MobileFileTransferController::parentRemote(QStringLiteral("/home/pi")), QStringLiteral("/home"));
    EXPECT_EQ(MobileFileTransferController::parentRemote(QStringLiteral("/home")), QStringLiteral("/"));
    EXPECT_EQ(MobileFileTransferController::parentRemote(QString()), QStringLiteral("/"));
    EXPECT_EQ(MobileFileTransferController::pickedFileName(QStringLiteral("C:\\Users\\me\\notes.txt")),
              QStringLiteral("notes.txt"));
    EXPECT_EQ(MobileFileTransferController::pickedFileName(QStringLiteral("/sdcard/ a.txt ")), QStringLiteral("a.txt"));
    // Built in the system's zone but passed as UTC, so the expected text comes out only if the
    // suffix is turned back into local time. 9:07 also needs both fields padded with a zero.
    const QDateTime march(QDate(2024, 3, 5), QTime(9, 7), QTimeZone::systemTimeZone());
    EXPECT_EQ(MobileFileTransferController::modifiedSuffix(march.toUTC()), QStringLiteral(" · 2024-03-05 09:07"));
    EXPECT_EQ(MobileFileTransferController::modifiedSuffix(std::nullopt), QString());
}

TEST_F(MobileFileTransfer, StartsInTheLoginFolderAndGoesUpToTheRoot)
{
    deviceFile(QStringLiteral(".hidden-note"), "x");
    EXPECT_EQ(controller_->currentPath(), QDir(sshd_->home()).canonicalPath());
    // The hidden note was written after SetUp had started the controller, so the folder has to be
    // listed again.
    await(controller_->loadTask(controller_->currentPath(), false));
    QStringList names;
    for (const SftpEntry &entry : controller_->entries())
        names << entry.name;
    EXPECT_TRUE(names.contains(QStringLiteral(".hidden-note"))) << names.join(u' ').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral(".")));
    EXPECT_FALSE(names.contains(QStringLiteral("..")));

    QString path = controller_->currentPath();
    // The expected path is worked out here and not taken from the controller, so the loop ends at
    // "/" even if the controller stays where it is.
    while (path != u"/") {
        await(controller_->goUpTask());
        ASSERT_EQ(controller_->message(), QString());
        path = QFileInfo(path).path();
        EXPECT_EQ(controller_->currentPath(), path);
    }
    EXPECT_FALSE(controller_->canGoUp());
    await(controller_->goUpTask());
    EXPECT_EQ(controller_->currentPath(), QStringLiteral("/"));

    // A folder listed there opens by its name.
    await(controller_->enterTask(QStringLiteral("home")));
    EXPECT_EQ(controller_->currentPath(), QStringLiteral("/home"));
}

TEST_F(MobileFileTransfer, FolderNamesThatAreNotOneComponentAreRefused)
{
    const QString refused = QStringLiteral("文件夹名称不能包含路径分隔符。");
    for (const QString &name : {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("."), QStringLiteral(".."),
                                QString(256, u'n'), QStringLiteral("   ")}) {
        // Without this a message left by the previous name could pass for the answer to this one.
        controller_->clearMessage();
        await(controller_->createDirectoryTask(name));
        EXPECT_EQ(controller_->message(), refused) << name.toStdString();
        EXPECT_TRUE(controller_->messageIsError());
    }
    // 255 characters are the longest name taken. With the two leading blanks 257 are passed in, so
    // the length has to be measured after trimming.
    const QString longest(255, u'n');
    await(controller_->createDirectoryTask(QStringLiteral("  ") + longest));
    EXPECT_EQ(controller_->message(), QStringLiteral("已创建文件夹 ") + longest + QStringLiteral("。"));
    EXPECT_FALSE(controller_->messageIsError());
    EXPECT_TRUE(QFileInfo(QDir(sshd_->home()).filePath(longest)).isDir());
    EXPECT_NE(std::find_if(controller_->entries().cbegin(), controller_->entries().cend(),
                           [&](const SftpEntry &entry) { return entry.name == longest && entry.isDirectory; }),
              controller_->entries().cend());
}

TEST_F(MobileFileTransfer, UploadsAreByteExactWithProgressAndReplaceAFileOfTheSameName)
{
    // The 17 bytes over 3 MiB leave an uneven tail, so a lost last piece would show.
    const QByteArray first = patternBytes(3 * 1024 * 1024 + 17);
    picker_->next = picked(QStringLiteral("C:\\Users\\me\\notes.txt"), first);
    QList<double> progress;
    QObject::connect(controller_.get(), &MobileFileTransferController::changed, [&] {
        if (controller_->progress())
            progress << *controller_->progress();
    });
    await(controller_->uploadTask());
    EXPECT_EQ(controller_->message(), QStringLiteral("已上传 notes.txt。"));
    const QString target = QDir(sshd_->home()).filePath(QStringLiteral("notes.txt"));
    EXPECT_EQ(readAll(target), first);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), 0.0);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_FALSE(controller_->busy());
    EXPECT_FALSE(controller_->progress().has_value());

    // Seven bytes go over a file of 3145745. Were the target not cut to the new length, the old
    // tail would still be there.
    const QByteArray second("shorter");
    picker_->next = picked(QStringLiteral("notes.txt"), second);
    await(controller_->uploadTask());
    EXPECT_EQ(readAll(target), second);

    // A name the device could not take is refused before anything moves.
    picker_->next = picked(QStringLiteral("C:\\Users\\me\\"), second);
    // A path that ends in a separator has nothing after it, so the name left for the device is
    // empty.
    await(controller_->uploadTask());
    EXPECT_EQ(controller_->message(), QStringLiteral("无法使用该文件名称。"));
}

// The view rebuilds its list, and loses its scroll position, whenever the listing is
// announced: progress steps must leave it alone.
TEST_F(MobileFileTransfer, OnlyANewListingIsAnnouncedAsChangedEntriesNotEachProgressStep)
{
    picker_->next = picked(QStringLiteral("big.bin"), patternBytes(3 * 1024 * 1024));
    QSignalSpy listings(controller_.get(), &MobileFileTransferController::entriesChanged);
    QSignalSpy changes(controller_.get(), &MobileFileTransferController::changed);
    await(controller_->uploadTask());
    // The count of one listing below means something only if several steps were announced during
    // the same upload.
    EXPECT_GT(changes.count(), 3) << "the upload reports its progress";
    EXPECT_EQ(listings.count(), 1) << "the folder listed again once, after the upload";

    controller_->refresh();
    EXPECT_TRUE(listings.wait(20000));
    EXPECT_EQ(listings.count(), 2);
}

TEST_F(MobileFileTransfer, DownloadsUpToSixtyFourMebibytesAndACancelledSaveSaysNothing)
{
    // The limit is inclusive: a file of exactly this size is saved, and one byte more is refused.
    const QByteArray limit = patternBytes(MobileFileTransferController::kDownloadLimit);
    deviceFile(QStringLiteral("limit.bin"), limit);
    deviceFile(QStringLiteral("over.bin"), patternBytes(MobileFileTransferController::kDownloadLimit + 1));
    await(controller_->loadTask(controller_->currentPath(), false));

    await(controller_->downloadTask(QStringLiteral("over.bin")));
    EXPECT_EQ(controller_->message(), QStringLiteral("文件超过移动端单次下载上限（64.0 MB）。"));
    EXPECT_EQ(picker_->saves, 0) << "nothing is transferred";

    await(controller_->downloadTask(QStringLiteral("limit.bin")));
    EXPECT_EQ(controller_->message(), QStringLiteral("已保存 limit.bin。"));
    EXPECT_EQ(picker_->savedName, QStringLiteral("limit.bin"));
    EXPECT_TRUE(picker_->savedBytes == limit);

    picker_->acceptSave = false;
    // The success text of the download before may still stand. Once it is cleared, an empty
    // message afterwards shows that the cancelled save wrote none.
    controller_->clearMessage();
    await(controller_->downloadTask(QStringLiteral("limit.bin")));
    EXPECT_EQ(picker_->saves, 2);
    EXPECT_EQ(controller_->message(), QString());
}

TEST_F(MobileFileTransfer, AChannelTheDeviceClosedFailsAsClosedUntilARetryOpensANewOne)
{
    // The device ends the SFTP server behind the channel.
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-u"), sshd_->user(), QStringLiteral("sftp-server")});
    pgrep.waitForFinished(10000);
    const QStringList pids = QString::fromLatin1(pgrep.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // With no match there would be no channel to break, and with two the signal might hit the
    // server of another connection.
    ASSERT_EQ(pids.size(), 1);
    ASSERT_EQ(::kill(pids.first().toInt(), SIGKILL), 0);
    QTest::qWait(300);

    const QString before = controller_->currentPath();
    // The first step after it fails with the SFTP layer's own text and keeps the folder.
    await(controller_->loadTask(QStringLiteral("/"), true));
    EXPECT_FALSE(controller_->message().isEmpty());
    EXPECT_TRUE(controller_->messageIsError());
    EXPECT_EQ(controller_->currentPath(), before) << "a failed listing keeps the folder";
    // Once the channel's end has come in, every later step says so.
    await(controller_->createDirectoryTask(QStringLiteral("x")));
    EXPECT_EQ(controller_->message(), QStringLiteral("SFTP 通道已关闭。"));
    await(controller_->loadTask(QStringLiteral("/"), true));
    EXPECT_EQ(controller_->message(), QStringLiteral("SFTP 通道已关闭。"));
    // A closed channel shows in the message alone. The stage stays "ready" before and after the
    // retry, so the listing that follows is what proves the new channel works.
    EXPECT_EQ(controller_->stage(), QStringLiteral("ready"));

    await(controller_->retryTask());
    EXPECT_EQ(controller_->stage(), QStringLiteral("ready"));
    EXPECT_EQ(controller_->message(), QString());
    await(controller_->loadTask(QStringLiteral("/"), true));
    EXPECT_EQ(controller_->currentPath(), QStringLiteral("/"));
}

TEST_F(MobileFileTransfer, ALargeUploadIsStreamedNotHeldInMemory)
{
    // 200 MiB, read from the phone's file a piece at a time.
    const QString path = phoneFolder_.filePath(QStringLiteral("large.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One block written 200 times: an array of the whole file would itself raise the memory
        // that is measured below.
        const QByteArray chunk = patternBytes(1024 * 1024);
        for (int i = 0; i < 200; ++i)
            file.write(chunk);
    }
    // A line such as "VmRSS:   51200 kB" loses its six-character label, is trimmed, and its first
    // field gives 51200. Without such a line the result is 0.
    const auto residentKiB = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return 0LL;
    };
    const qint64 before = residentKiB();
    qint64 peak = before;
    QTimer sampler;
    // The timer can fire only while await runs the event loop, which is just the time of the
    // upload.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(20);
    picker_->next = SystemMobileFilePicker::localFile(path);
    await(controller_->uploadTask(), 300000);
    sampler.stop();
    EXPECT_EQ(controller_->message(), QStringLiteral("已上传 large.bin。"));
    EXPECT_EQ(QFileInfo(QDir(sshd_->home()).filePath(QStringLiteral("large.bin"))).size(), 200LL * 1024 * 1024);
    // 32 * 1024 KiB are 32 MiB, less than a sixth of the file: room for buffers, but far too
    // little for the whole content.
    EXPECT_LT(peak - before, 32 * 1024) << "KiB added at the peak";
}
