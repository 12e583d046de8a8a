#pragma once

#include "products/portals/portal_external_opener.h"

#include "support/scoped_environment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>

#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <vector>

// The portals' loopback HTTPS sites for the phone's portal tabs: 127.0.0.1 is the forum
// and the course site, 127.0.0.2 the documents and sign-in site, both on one port with
// the tests' loopback certificate (trusted by the browser engine by its key, and by
// Qt's own TLS for the catalogue and the pictures). Every address handed to the system
// browser is recorded instead of opened. The engine renders through the application's
// shared OpenGL context, which the test program asks for before its application exists.
class MobilePortalSites {
public:
    MobilePortalSites()
    {
        port_ = freePort();
        const QByteArray base1 = "https://127.0.0.1:" + QByteArray::number(port_);
        const QByteArray base2 = "https://127.0.0.2:" + QByteArray::number(port_);
        environment_.set("ORVEXDECK_FORUM_URL", base1 + "/");
        environment_.set("ORVEXDECK_COURSE_BASE_URL", base1);
        environment_.set("ORVEXDECK_COURSE_DOCS_URL", base2);
        environment_.set("ORVEXDECK_LOGIN_SITE_URL", base2);
        QByteArray flags = "--ignore-certificate-errors-spki-list=" + certificateKeyPin();
        if (geteuid() == 0)
            flags += " --no-sandbox";
        // Read once, when the engine starts in this process.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QStringLiteral(ORVEXDECK_LOOPBACK_CERT));
        QSslConfiguration::setDefaultConfiguration(tls);
        setPortalUrlOpener([this](const QUrl &url) {
            externalOpens.append(url.toString());
            return true;
        });
        for (const char *host : {"127.0.0.1", "127.0.0.2"}) {
            auto site = std::make_unique<QProcess>();
            site->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            site->start(QStringLiteral("python3"), {QStringLiteral(ORVEXDECK_PORTAL_SITE), QString::fromLatin1(host),
                                                    QString::number(port_), QStringLiteral(ORVEXDECK_LOOPBACK_CERT),
                                                    QStringLiteral(ORVEXDECK_LOOPBACK_KEY)});
            if (!site->waitForStarted() || !site->waitForReadyRead(10000) || !site->readLine().startsWith("ready"))
                throw std::runtime_error("the loopback portal site did not start");
            sites_.push_back(std::move(site));
        }
    }
    ~MobilePortalSites()
    {
        setPortalUrlOpener({});
        for (const auto &site : sites_) {
            site->terminate();
            site->waitForFinished(5000);
        }
    }

    int port() const { return port_; }
    QString forum(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path); }
    QString documents(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.2:%1%2").arg(port_).arg(path);
    }

    // The paths requested so far, from both sites.
    QStringList requests()
    {
        for (const auto &site : sites_)
            requests_ += QString::fromUtf8(site->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return requests_;
    }
    int requestCount(const QString &path) { return int(requests().count(path)); }

    QStringList externalOpens;

private:
    // A port free on both loopback addresses.
    static int freePort()
    {
        for (int attempt = 0; attempt < 50; ++attempt) {
            QTcpServer first;
            if (!first.listen(QHostAddress(QStringLiteral("127.0.0.1"))))
                continue;
            QTcpServer second;
            if (second.listen(QHostAddress(QStringLiteral("127.0.0.2")), first.serverPort()))
                return first.serverPort();
        }
        throw std::runtime_error("no loopback port is free on both addresses");
    }

    static QByteArray certificateKeyPin()
    {
        QFile file(QStringLiteral(ORVEXDECK_LOOPBACK_CERT));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the loopback certificate is missing");
        const QSslCertificate certificate(file.readAll());
        return QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256).toBase64();
    }

    int port_ = 0;
    ScopedEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> sites_;
    QStringList requests_;
};
