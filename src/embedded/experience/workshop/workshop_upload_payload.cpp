/*
 * Reads the chosen firmware file on a worker thread and hands its bytes, or the reason for
 * refusing it, back to the awaiting coroutine. Two small path helpers pick a picture's content
 * type from its ending and cut a path down to its file name.
 */
#include "embedded/experience/workshop/workshop_upload_payload.h"

#include "auth/client/auth_client_exception.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

struct PayloadRead {
    QByteArray bytes;
    QString failure;
};

PayloadRead readPayloadFile(const QString &path)
{
    PayloadRead read;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        read.failure = QStringLiteral("固件文件不存在：") + path;
        return read;
    }
    // One byte past the limit is enough to refuse the file.
    read.bytes = file.read(kWorkshopPayloadMaxBytes + 1);
    // A file of exactly 8,388,608 bytes passes; one byte more makes the read return 8,388,609 and
    // is refused. A read that fails after opening also yields no bytes and is reported as an empty
    // file.
    if (read.bytes.isEmpty())
        read.failure = QStringLiteral("固件文件为空。");
    else if (read.bytes.size() > kWorkshopPayloadMaxBytes)
        read.failure = QStringLiteral("固件不能超过 8 MB。");
    return read;
}

} // namespace

QCoro::Task<QByteArray> readWorkshopUploadPayload(QString path)
{
    QFuture<PayloadRead> reading = QtConcurrent::run([path] { return readPayloadFile(path); });
    const PayloadRead read = co_await reading;
    // The worker returns its failure as text, so the exception is first raised here, in the
    // coroutine the caller awaits.
    if (!read.failure.isEmpty())
        throw AuthClientException(read.failure);
    co_return read.bytes;
}

QString workshopImageContentType(const QString &path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QStringLiteral(".png")))
        return QStringLiteral("image/png");
    if (lower.endsWith(QStringLiteral(".webp")))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

QString workshopFileBaseName(const QString &path)
{
    // Without any separator both searches give -1, so mid(0) returns the whole path.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(slash + 1);
}
