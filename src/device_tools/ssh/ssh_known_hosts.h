#pragma once

#include <QHash>
#include <QString>
#include <memory>

// Trust on first use: the key each host (host text and port) presented at its first
// connection, kept in an owner-only file so later runs still notice a changed key.
// Used on the UI thread only.
class SshKnownHosts {
public:
    enum class Verdict { FirstSeen, Matches, Changed };

    explicit SshKnownHosts(QString filePath);

    // The application's record in the application-support folder.
    static std::shared_ptr<SshKnownHosts> shared();

    // Compares fingerprint with the record for host:port; records it when the host is new.
    Verdict check(const QString &host, int port, const QString &fingerprint);

    // Drops the record of one host, for a device whose key legitimately changed.
    void forget(const QString &host, int port);

    const QString &filePath() const { return filePath_; }

private:
    void load();
    void save() const;
    static QString keyFor(const QString &host, int port);

    QString filePath_;
    QHash<QString, QString> fingerprints_;
    bool loaded_ = false;
};
