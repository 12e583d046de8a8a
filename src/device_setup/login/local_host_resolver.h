#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Knows this machine's own addresses, so a device found at one of them is reached at
// the loopback address. One process-wide instance; the set is refreshed on demand.
class LocalHostResolver : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QSet<QString>>()>;

    explicit LocalHostResolver(Loader loader = {});

    static LocalHostResolver &instance();

    QCoro::Task<> ensureLoaded();
    QString resolve(const QString &host) const;
    QCoro::Task<QString> resolveAsync(QString host);
    QCoro::Task<QStringList> resolveCandidatesAsync(QString host);

    // Every interface address except loopback and link-local, IPv4 and IPv6.
    static QSet<QString> listOwnAddresses();

Q_SIGNALS:
    void loadEnded();

private:
    bool isFresh() const;

    Loader loader_;
    std::optional<QSet<QString>> addresses_;
    bool loading_ = false;
    bool lastLoadFailed_ = false;
    QElapsedTimer sinceLoadEnded_;
};
