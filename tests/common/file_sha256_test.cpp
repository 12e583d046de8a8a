#include "common/file_sha256.h"

#include "common/sha256_hasher.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

QByteArray randomBytes(qsizetype size)
{
    QRandomGenerator random(5);
    QByteArray data(size, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(random.bounded(256));
    return data;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
}

} // namespace

TEST(FileSha256OnWorker, DigestMatchesHashingInlineForEmptySmallAndMultiPieceFiles)
{
    QTemporaryDir dir;
    // Empty, shorter than a piece, exactly one piece, and one byte over two pieces.
    for (const qsizetype size : {qsizetype(0), qsizetype(1000), qsizetype(1 << 20), qsizetype((2 << 20) + 1)}) {
        SCOPED_TRACE(size);
        const QByteArray data = randomBytes(size);
        Sha256Hasher inline_;
        inline_.addData(data);
        const QString path = writeFile(dir, QStringLiteral("f%1").arg(size), data);
        EXPECT_EQ(QCoro::waitFor(fileSha256OnWorker(path)), std::optional<QString>(inline_.hexDigest()));
    }
}

TEST(FileSha256OnWorker, ACancelBeforeTheFirstPieceGivesNothingAndAMissingFileThrows)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("data"), randomBytes(4096));
    auto cancelled = std::make_shared<std::atomic_bool>(true);
    EXPECT_EQ(QCoro::waitFor(fileSha256OnWorker(path, cancelled)), std::nullopt);

    // Awaited inside a task: waitFor never returns from a task that throws.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    const TaskOutcome outcome = runTask([](QString path) -> QCoro::Task<> { co_await fileSha256OnWorker(path); }(missing));
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("无法读取文件 ") + missing)) << outcome.message.toStdString();
}
