#pragma once

#include "code/support/fake_sftp_connection.h"

#include <QHash>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

class CodeWorkspaceSession;

// The fake SFTP with listings that answer late: a folder given a delay is listed only
// after it, so a test can hold the workspace busy or overtake an older listing.
class SlowListingSftp : public FakeSftpConnection {
public:
    using FakeSftpConnection::FakeSftpConnection;
    QHash<QString, int> listingDelaysMs;
    QCoro::Task<QList<SftpEntry>> listDirectory(QString path) override;
};

// A started code workspace over a temporary "device" folder for the view tests, with a
// second folder standing for this computer's files.
class CodeViewsRig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *session READ session CONSTANT)
    Q_PROPERTY(QString home READ home CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit CodeViewsRig(QObject *parent = nullptr);
    ~CodeViewsRig() override;

    QObject *session() const;
    QString home() const { return home_; }
    bool ready() const;

    // Files on the device; each returns the file's remote path.
    Q_INVOKABLE QString put(const QString &relative, const QString &text);
    Q_INVOKABLE QString putPdf(const QString &relative, int pages);
    Q_INVOKABLE QString putEncryptedPdf(const QString &relative);
    Q_INVOKABLE QString putDocx(const QString &relative, const QString &paragraph);
    Q_INVOKABLE QString putPng(const QString &relative, int width, int height);
    Q_INVOKABLE QString makeDir(const QString &relative);
    Q_INVOKABLE QStringList names(const QString &relative) const;
    Q_INVOKABLE QString read(const QString &relative) const;
    // A file of this computer; returns its file URL.
    Q_INVOKABLE QString localFile(const QString &name, const QString &text);

    Q_INVOKABLE void openFile(const QString &path, double knownSize = -1);
    Q_INVOKABLE bool hasDocument(const QString &path) const;
    Q_INVOKABLE void openRoot(const QString &path);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void delayListing(const QString &path, int milliseconds);
    Q_INVOKABLE void failListing(const QString &path);

Q_SIGNALS:
    void readyChanged();

private:
    QString write(const QString &relative, const QByteArray &bytes) const;

    QTemporaryDir dir_;
    QString home_;
    QString local_;
    std::shared_ptr<SlowListingSftp> sftp_;
    std::shared_ptr<LocalShellConnection> shell_;
    std::unique_ptr<CodeWorkspaceSession> session_;
};
