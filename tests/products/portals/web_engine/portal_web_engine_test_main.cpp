// The embedded portal browser on the real browser engine, under its own X server: two
// loopback HTTPS hosts (127.0.0.1 the course site, 127.0.0.2 the documents site) with
// the test's loopback certificate, trusted for this engine only by its key. Every
// address handed to the system is recorded, through the portals' opener and through
// recording QDesktopServices handlers (which would see the engine's own hand-over).
#include "common/orvex_qml_test_setup.h"
#include "products/portals/portal_external_opener.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QProcess>
#include <QQmlEngine>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QtQuickTest>

#include <unistd.h>

#include <memory>
#include <vector>

class PortalTestRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList opens MEMBER opens_ NOTIFY changed)
    Q_PROPERTY(QStringList handedOver MEMBER handedOver_ NOTIFY changed)
    Q_PROPERTY(int port MEMBER port_ CONSTANT)
    Q_PROPERTY(QStringList requests READ requests)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit PortalTestRecorder(int port) : port_(port) {}

    QString screenshotDir() const
    {
        QDir().mkpath(QStringLiteral(ORVEXDECK_SCREENSHOT_DIR));
        return QStringLiteral(ORVEXDECK_SCREENSHOT_DIR);
    }

    void recordOpen(const QUrl &url)
    {
        opens_.append(url.toString());
        Q_EMIT changed();
    }
    void addSite(QProcess *site) { sites_.push_back(site); }
    void stopSites()
    {
        for (QProcess *site : sites_) {
            site->terminate();
            site->waitForFinished(5000);
        }
    }
    QStringList requests() const
    {
        QStringList all;
        for (QProcess *site : sites_)
            all += QString::fromUtf8(site->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        requests_ += all;
        return requests_;
    }

    // A cookie stored the way the sign-in priming stores them: through the C++ default
    // profile, which the primer's hidden page uses.
    Q_INVOKABLE void plantSessionCookie(const QUrl &site)
    {
        QNetworkCookie cookie("orvex_portal_session", "primed");
        cookie.setDomain(site.host());
        cookie.setPath(QStringLiteral("/"));
        QWebEngineProfile::defaultProfile()->cookieStore()->setCookie(cookie, site);
    }

public Q_SLOTS:
    void handOver(const QUrl &url)
    {
        handedOver_.append(url.toString());
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();

private:
    QStringList opens_;
    QStringList handedOver_;
    int port_;
    std::vector<QProcess *> sites_;
    mutable QStringList requests_;
};

namespace {

constexpr const char *kSchemes[] = {"http", "https", "mailto", "tel", "file", "smb", "orvexdeck-test"};

// A port free on both loopback addresses.
int freePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress(QStringLiteral("127.0.0.1"))))
            continue;
        QTcpServer second;
        if (second.listen(QHostAddress(QStringLiteral("127.0.0.2")), first.serverPort()))
            return first.serverPort();
    }
    qFatal("no free loopback port");
}

QByteArray certificateKeyPin(const QString &certificatePath)
{
    QFile file(certificatePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the loopback certificate is missing");
    const QSslCertificate certificate(file.readAll());
    return QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256).toBase64();
}

} // namespace

class Setup : public QObject {
    Q_OBJECT
public:
    Setup()
    {
        // The engine renders through one OpenGL context shared with the windows.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }

public Q_SLOTS:
    void applicationAvailable()
    {
        const int port = freePort();
        const QString certificate = QStringLiteral(ORVEXDECK_LOOPBACK_CERT);
        const QString key = QStringLiteral(ORVEXDECK_LOOPBACK_KEY);
        QByteArray flags = "--ignore-certificate-errors-spki-list=" + certificateKeyPin(certificate);
        if (geteuid() == 0)
            flags += " --no-sandbox";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        qputenv("ORVEXDECK_COURSE_BASE_URL", QByteArray("https://127.0.0.1:") + QByteArray::number(port));
        qputenv("ORVEXDECK_COURSE_DOCS_URL", QByteArray("https://127.0.0.2:") + QByteArray::number(port));
        qputenv("ORVEXDECK_FORUM_URL", QByteArray("https://127.0.0.1:") + QByteArray::number(port));
        // The catalogue loader and the card pictures use Qt's own TLS: trust the loopback
        // certificate there too.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(certificate);
        QSslConfiguration::setDefaultConfiguration(tls);
        // The theme switch of the screenshots stores its choice; keep it out of the real folder.
        QStandardPaths::setTestModeEnabled(true);

        recorder_ = std::make_unique<PortalTestRecorder>(port);
        setPortalUrlOpener([recorder = recorder_.get()](const QUrl &url) {
            recorder->recordOpen(url);
            return true;
        });
        for (const char *scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), recorder_.get(), "handOver");
        for (const char *host : {"127.0.0.1", "127.0.0.2"}) {
            auto *site = new QProcess(recorder_.get());
            site->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            site->start(QStringLiteral("python3"), {QStringLiteral(ORVEXDECK_PORTAL_SITE), QString::fromLatin1(host),
                                                    QString::number(port), certificate, key});
            if (!site->waitForStarted() || !site->waitForReadyRead(10000) || !site->readLine().startsWith("ready"))
                qFatal("the loopback site did not start");
            recorder_->addSite(site);
        }
        qmlRegisterSingletonInstance("PortalTestSupport", 1, 0, "PortalTestRecorder", recorder_.get());
    }

    void qmlEngineAvailable(QQmlEngine *engine) { orvex_qml_test::watchProductQmlMessages(engine); }

    void cleanupTestCase()
    {
        setPortalUrlOpener({});
        for (const char *scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        recorder_->stopSites();
        recorder_.reset();
    }

private:
    std::unique_ptr<PortalTestRecorder> recorder_;
};

QUICK_TEST_MAIN_WITH_SETUP(portal_web_engine, Setup)

#include "portal_web_engine_test_main.moc"
