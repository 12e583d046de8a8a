#pragma once

#include "updates/archive_download.h"

#include <QNetworkProxy>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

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
    };
    Kind kind = Kind::transport;
    int status = 0;
    bool socketLevel = false;
    QString message;
};

// Runs the fetch with libcurl on a worker thread of its own, so the body goes from the
// connection to the file and the digest in large pieces without waiting for this
// thread's event loop; libcurl's receive buffer and the hasher's queue bound the memory
// it takes. Follows up to 10 redirects to https addresses, answers 200 to a range
// request by starting the file over, and sends `onProgress` (on this thread, at most
// every 120 ms) the length received so far. `cancel` stops it within 50 ms.
QCoro::Task<ArchiveFetchOutcome> fetchArchive(ArchiveFetchJob job, std::shared_ptr<StageCancelRequest> cancel,
                                              std::function<void(qint64 received)> onProgress);
