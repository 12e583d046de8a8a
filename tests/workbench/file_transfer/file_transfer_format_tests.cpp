/*
 * Pins down pure functions through tables of inputs and expected results, with no session, network
 * or disk involved. The format tests feed sizes, entries and dates to FileTransferFormat and
 * compare the exact text. The path tests cover joining, finding the parent, refusing names that
 * are more than one component, and the order in which entries are listed. The last test sets the
 * fields of a TransferTask by hand to check the fraction that progress() derives from them.
 */
#include "workbench/file_transfer/file_transfer_format.h"
#include "workbench/file_transfer/file_transfer_paths.h"
#include "workbench/file_transfer/transfer_task.h"

#include <QTimeZone>
#include <gtest/gtest.h>

// The texts the panes and the queue show, and the path rules both panes share.
namespace {

TEST(FileTransferFormatTest, SizesCountInBinaryUnitsWithOneDecimalBelowTen)
{
    // The unit is chosen before rounding: 1048575 bytes is still below 1 MB, so it is divided by
    // 1024 to 1023.999 and shown as 1024 KB. The decimal goes away from ten upwards, which is why
    // 10240 gives "10 KB" while 1536 gives "1.5 KB".
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {10240, "10 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1073741824, "1.0 GB"},
        {1099511627776, "1.0 TB"},
        {1125899906842624, "1024 TB"}, // no unit beyond TB
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileTransferFormat::bytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(FileTransferFormatTest, TypesComeFromTheLastExtension)
{
    // A leading dot starts a hidden name and a trailing dot has nothing after it, so both count as
    // plain files. Extensions come out in lower case, and a directory stays a folder even when its
    // name contains a dot, as in "dir.d".
    const struct {
        const char *name;
        bool isDirectory;
        const char *type;
    } cases[] = {
        {"src", true, "文件夹"},       {"data.tar.gz", false, "gz"}, {"archive.TAR", false, "tar"},
        {".bashrc", false, "文件"},    {"Makefile", false, "文件"},  {"trailing.", false, "文件"},
        {"a.b.c.Py", false, "py"},      {"dir.d", true, "文件夹"},
    };
    for (const auto &c : cases) {
        const FileEntry entry{QString::fromUtf8(c.name), c.isDirectory, 0, std::nullopt};
        EXPECT_EQ(FileTransferFormat::type(entry), QString::fromUtf8(c.type)) << c.name;
    }
}

TEST(FileTransferFormatTest, DatesUseTheTimesOwnZone)
{
    EXPECT_EQ(FileTransferFormat::date(std::nullopt), QStringLiteral("--"));
    // 23:30 UTC is 07:30 on the next day in Shanghai, eight hours ahead, so the same instant has
    // to print as the 5th or the 6th depending on the zone the value carries.
    const QDateTime lateUtc(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(FileTransferFormat::date(lateUtc), QStringLiteral("2024年03月05日"));
    EXPECT_EQ(FileTransferFormat::date(lateUtc.toTimeZone(QTimeZone("Asia/Shanghai"))), QStringLiteral("2024年03月06日"));
}

TEST(FileTransferPathsTest, JoinAndParent)
{
    // A base that already ends in a slash gets no second one, and ".." is resolved instead of
    // being appended.
    const struct {
        const char *base, *name, *joined;
    } joins[] = {
        {"/home/pi", "a.txt", "/home/pi/a.txt"},
        {"/", "etc", "/etc"},
        {"/home/pi/", "x", "/home/pi/x"},
        {"/home/pi", "..", "/home"},
    };
    for (const auto &c : joins)
        EXPECT_EQ(FileTransferPaths::join(QString::fromUtf8(c.base), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.joined));

    // The root, the empty path and a name without a slash are their own parents, so going up
    // repeatedly comes to rest. A trailing slash is ignored: "/home/pi/" gives "/home", not
    // "/home/pi".
    const struct {
        const char *path, *parent;
    } parents[] = {
        {"/", "/"}, {"", ""}, {"/home/pi/", "/home"}, {"/home", "/"}, {"/home/pi", "/home"}, {"relative", "relative"},
        {"C:/Users", "C:"},
    };
    for (const auto &c : parents)
        EXPECT_EQ(FileTransferPaths::parent(QString::fromUtf8(c.path)), QString::fromUtf8(c.parent)) << c.path;
}

TEST(FileTransferPathsTest, PeerNamesMustBeOneComponent)
{
    // The NUL sits in the middle, so the string is three characters long here while a C string
    // function would stop after "a".
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("../x"), QStringLiteral("a\\b"), QStringLiteral("/"), nul})
        EXPECT_FALSE(FileTransferPaths::isSingleComponent(bad)) << bad.toStdString();
    // Dots are harmless unless they are the whole of "." or "..", so "..." and "a..b" have to
    // pass, as do spaces and non-ASCII characters.
    for (const QString &good : {QStringLiteral(".bashrc"), QStringLiteral("..."), QStringLiteral("a..b"),
                                QStringLiteral("数据 1.txt")})
        EXPECT_TRUE(FileTransferPaths::isSingleComponent(good)) << good.toStdString();
}

TEST(FileTransferPathsTest, EntriesSortFoldersFirstIgnoringCase)
{
    // Plain character order would put "Zeta" before "alpha", because capitals come first, and
    // "A.txt" ahead of both folders.
    QList<FileEntry> entries{{"b.txt", false, 0, {}}, {"Zeta", true, 0, {}}, {"A.txt", false, 0, {}},
                             {"alpha", true, 0, {}}};
    std::sort(entries.begin(), entries.end(), FileTransferPaths::lessThan);
    QStringList names;
    for (const auto &entry : entries)
        names.append(entry.name);
    EXPECT_EQ(names, (QStringList{"alpha", "Zeta", "A.txt", "b.txt"}));
}

TEST(TransferTaskTest, ProgressIsClampedAndUnknownSizesCountOnlyWhenDone)
{
    TransferTask task;
    task.size = 200;
    task.transferred = 50;
    EXPECT_DOUBLE_EQ(task.progress(), 0.25);
    task.transferred = 300; // the file grew while it was read
    EXPECT_DOUBLE_EQ(task.progress(), 1.0);
    // With a size of zero there is no ratio to compute, so the status alone decides between 0 and
    // 1, whatever transferred holds.
    task.size = 0;
    task.status = TransferStatus::Running;
    EXPECT_DOUBLE_EQ(task.progress(), 0.0);
    task.status = TransferStatus::Done;
    EXPECT_DOUBLE_EQ(task.progress(), 1.0);
}

} // namespace
