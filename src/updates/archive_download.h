#pragma once

#include "common/sha256_hasher.h"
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

// The cancel request of one preparation. Each preparation has its own, so a request
// meant for a run that is still winding down cannot leak into the next one.
class StageCancelRequest : public QObject {
    Q_OBJECT
public:
    bool requested() const { return requested_; }
    void request()
    {
        requested_ = true;
        Q_EMIT requestedNow();
    }

Q_SIGNALS:
    void requestedNow();

private:
    bool requested_ = false;
};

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
                                  std::chrono::milliseconds idleTimeout, std::shared_ptr<StageCancelRequest> cancel,
                                  UpdateStageEventSink onEvent, std::shared_ptr<PartDigest> digest);
