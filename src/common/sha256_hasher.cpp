#include "common/sha256_hasher.h"

#include "common/file_system_exception.h"

#include <QFile>

#include <openssl/evp.h>

QString Sha256Exception::className() const { return QStringLiteral("Sha256Exception"); }

struct Sha256Hasher::Context {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256Hasher::Sha256Hasher() : context_(std::make_unique<Context>())
{
    if (!context_->ctx || EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr) != 1)
        throw Sha256Exception(QStringLiteral("系统的加密库无法计算 SHA-256 校验值。"));
}

Sha256Hasher::Sha256Hasher(const Sha256Hasher &other) : context_(std::make_unique<Context>())
{
    if (!context_->ctx || EVP_MD_CTX_copy_ex(context_->ctx, other.context_->ctx) != 1)
        throw Sha256Exception(QStringLiteral("系统的加密库无法计算 SHA-256 校验值。"));
}

Sha256Hasher &Sha256Hasher::operator=(const Sha256Hasher &other)
{
    if (this != &other)
        *this = Sha256Hasher(other);
    return *this;
}

Sha256Hasher::Sha256Hasher(Sha256Hasher &&) noexcept = default;
Sha256Hasher &Sha256Hasher::operator=(Sha256Hasher &&) noexcept = default;
Sha256Hasher::~Sha256Hasher() = default;

void Sha256Hasher::addData(const char *data, qsizetype size)
{
    if (size > 0)
        EVP_DigestUpdate(context_->ctx, data, static_cast<size_t>(size));
}

QString Sha256Hasher::hexDigest() const
{
    Sha256Hasher finished(*this);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(finished.context_->ctx, digest, &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), static_cast<qsizetype>(length)).toHex());
}

Sha256Hasher Sha256Hasher::ofFile(const QString &path, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemException::cannotRead(path, file.errorString());
    Sha256Hasher hasher;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 remaining = length < 0 ? file.size() : length;
    while (remaining > 0) {
        const qint64 got = file.read(buffer.data(), std::min<qint64>(buffer.size(), remaining));
        if (got <= 0)
            throw FileSystemException::cannotRead(path, file.errorString());
        hasher.addData(buffer.constData(), got);
        remaining -= got;
    }
    return hasher;
}
