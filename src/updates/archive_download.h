#pragma once

#include "network/archive_fetch.h"
#include "updates/update_stage_progress.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// A transport failure of the archive request: at the socket level (connection refused
// or dropped, no route) or another failure of the HTTP client (TLS, aborted).
struct ArchiveTransportFailure {
    bool socketLevel = false;
    QString message;
};

// Fetches the archive into its ".part" file: resumes with a range request, restarts
// when the server ignores the range, reports progress at most every 120 ms and fails
// when no data arrives for the idle limit (also before the answer starts).
// Returns true when the cancel request stopped it. Throws UpdateStageException for a
// bad status or the idle limit, ArchiveTransportFailure for the transport, and
// OrvexException when the file cannot be written.
QCoro::Task<bool> downloadArchive(QPointer<QNetworkAccessManager> http, QUrl url, qint64 size, QString partPath,
                                  std::chrono::milliseconds idleTimeout, std::shared_ptr<CancelSignal> cancel,
                                  UpdateStageEventSink onEvent, std::shared_ptr<PartDigest> digest);
