#pragma once

#include "common/cancel_signal.h"
#include "common/sha256_hasher.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The running SHA-256 of a ".part" file as this process wrote it, so a finished
// download need not be read back. It counts only while the file still has the length
// and modification time recorded after the last write.
struct PartDigest {
    QString path;
    qint64 length = -1;
    QDateTime modified;
    std::optional<Sha256Hasher> hasher;

    bool matches(const QString &file) const;
    void record(const QString &file, qint64 writtenLength);
    void forget() { *this = PartDigest(); }
};

// The proxy the client would take to this address (the fetch runs outside the client).
QNetworkProxy archiveFetchProxy(QNetworkAccessManager &http, const QUrl &url);

// One GET of the archive, from `offset` on, into its ".part" file.
struct ArchiveFetchJob {
    QUrl url;
    QNetworkProxy proxy;
    qint64 offset = 0;
    QString partPath;
    std::chrono::milliseconds idleTimeout{60000};
    // Hashed along while it covers the kept bytes (see PartDigest); the fetch owns it
    // until it ends.
    std::shared_ptr<PartDigest> digest;
    // The limit until the answer's head has arrived; zero: the idle limit.
    std::chrono::milliseconds headTimeout{0};
    // A 206 answer to a range request must say it starts at `offset` ("content-range:
    // bytes <offset>-..."); otherwise the fetch ends as rangeMismatch, writing nothing.
    bool checkContentRange = false;
};

// How a fetch ended.
struct ArchiveFetchOutcome {
    enum class Kind {
        complete,   // the body ended where its framing says it does
        cancelled,
        badStatus,  // the answer was neither 200 nor 206 (`status`)
        idle,       // nothing arrived for the idle limit
        transport,  // connection, TLS or protocol failure (`socketLevel`, `message`)
        fileError,  // the ".part" file could not be written (`message`)
        rangeMismatch, // a 206 answer starting elsewhere than asked (checkContentRange)
    };
    Kind kind = Kind::transport;
    int status = 0;
    bool socketLevel = false;
    QString message;
    // A transport failure where the connection closed before the announced body end.
    bool cutShort = false;
};

// Runs the fetch with libcurl on a worker thread of its own, so the body goes from the
// connection to the file and the digest in large pieces without waiting for this
// thread's event loop; libcurl's receive buffer and the hasher's queue bound the memory
// it takes. Follows up to 10 redirects to https addresses, answers 200 to a range
// request by starting the file over, and sends `onProgress` (on this thread, at most
// every 120 ms) the length received so far. `cancel` stops it within 50 ms.
QCoro::Task<ArchiveFetchOutcome> fetchArchive(ArchiveFetchJob job, std::shared_ptr<CancelSignal> cancel,
                                              std::function<void(qint64 received)> onProgress);
