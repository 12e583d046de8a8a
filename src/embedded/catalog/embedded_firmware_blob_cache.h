#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The firmware download cache: one file per segment digest, "<sha256>.bin", in one
// folder. File names come only from validated digests (64 lower-case hexadecimal
// digits), so nothing outside the folder is ever read, written or deleted.
class EmbeddedFirmwareBlobCache {
public:
    explicit EmbeddedFirmwareBlobCache(QString folder);

    const QString &folder() const { return folder_; }

    // Exactly 64 lower-case hexadecimal digits.
    static bool isValidDigest(const QString &sha256);
    // The SHA-256 of bytes as 64 lower-case hexadecimal digits.
    static QString digestOf(const QByteArray &bytes);

    // The blob file of a valid digest; none for any other text.
    std::optional<QString> fileFor(const QString &sha256) const;

    // The cached bytes when the blob exists and still matches its digest. A blob that
    // no longer matches is deleted. Reading or deleting failures raise OrvexException.
    std::optional<QByteArray> take(const QString &sha256) const;

    // Stores bytes under their digest (written to a sibling and renamed into place, so
    // a reader never sees half a blob). Failures are ignored: the cache is optional.
    void store(const QString &sha256, const QByteArray &bytes) const;

private:
    QString folder_;
};
