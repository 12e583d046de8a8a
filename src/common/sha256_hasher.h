#pragma once

#include "common/orvex_exception.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The system's cryptography library could not hash (it lacks SHA-256 or failed).
class Sha256Exception : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Streaming SHA-256. Backed by libcrypto, whose SHA-256 uses the processor's SHA
// extensions: Qt's own implementation is several times slower, which matters when a
// large download is checked. Copyable (a copy continues from the same state), so a
// caller can keep a running digest and finish a copy of it.
class Sha256Hasher {
public:
    Sha256Hasher();
    Sha256Hasher(const Sha256Hasher &other);
    Sha256Hasher &operator=(const Sha256Hasher &other);
    Sha256Hasher(Sha256Hasher &&) noexcept;
    Sha256Hasher &operator=(Sha256Hasher &&) noexcept;
    ~Sha256Hasher();

    void addData(const char *data, qsizetype size);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }

    // 64 lower-case hexadecimal digits of everything added so far; the hasher itself
    // keeps its state.
    QString hexDigest() const;

    // Hashes the first `length` bytes of a file (all of it when negative), streamed.
    // Throws FileSystemException when the file cannot be read.
    static Sha256Hasher ofFile(const QString &path, qint64 length = -1);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
