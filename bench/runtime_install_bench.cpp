// Runtime installation: a 200 MB runtime package served by nginx over loopback TLS,
// downloaded, verified (SHA-256), unpacked and promoted by RuntimeInstaller. Its time
// as a ratio to curl -o + sha256sum + unzip of the same package from the same server
// in the same run (once before and once after ours; their mean), and the UI thread's
// longest stall meanwhile as a ratio to one 60 Hz frame.

#include "common/sha256_hasher.h"
#include "fixtures/http/loopback_nginx.h"
#include "runtime/runtime_installer.h"
#include "ui_thread_pulse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Measures one complete installation between two runs of the command-line tools on the same
// archive. main builds and hashes the archive, starts nginx on its folder, and gives the URL and
// digest to both sides. The installer reports through an event stream that collect drains as a
// coroutine, so installSeconds has to keep the main thread's event loop turning until that stream
// ends. The archive must exist before it is hashed, and the server must be listening before the
// first measurement. Setup errors and a failed installation give exit status 1, while a missed bar
// shows only in the printed ratios.
constexpr qint64 kMiB = 1024 * 1024;
constexpr int kLargeFiles = 40;       // 40 × 5 MiB of incompressible bytes ...
constexpr int kSmallFiles = 400;      // ... and small files as a Python tree has
// Unit for the UI stall: 1000 / 60 is about 16.67 ms, so a stall of 25 ms prints as ratio 1.50.
constexpr double kFrameMs = 1000.0 / 60.0;
const QString kCertificate = QStringLiteral(ORVEXDECK_TLS_FIXTURE "/loopback_tls.crt");
const QString kKey = QStringLiteral(ORVEXDECK_TLS_FIXTURE "/loopback_tls.key");

// Blocks with no time limit until the program ends. Its standard output is thrown away and its
// error output goes to the bench's own, so a caller that needs the output has to drive a QProcess
// itself, as peerSeconds does for sha256sum.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // waitForFinished gives false when the program could not be started. The exit code means
    // something only after a normal exit, so the exit status is tested first.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A runtime folder of about 200 MiB, zipped under the top-level folder "runtime".
QString makePackage(const QString &work)
{
    const QString tree = QDir(work).filePath(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/lib/site"));
    // Opening creates an empty file, and the temporary QFile closes it again at the end of the
    // statement.
    QFile(tree + QStringLiteral("/orvexdeck-runtime.json")).open(QIODevice::WriteOnly);
    // The fixed seed yields the same byte sequence in each run, so package contents do not vary
    // between runs.
    QRandomGenerator random(5);
    QByteArray block(5 * kMiB, Qt::Uninitialized);
    for (int i = 0; i < kLargeFiles; ++i) {
        // fillRange counts 32-bit words, hence the division: 5,242,880 bytes are 1,310,720 words.
        // This overwrites the whole uninitialized block before it is written out.
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        QFile file(tree + QStringLiteral("/lib/blob-%1.bin").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(block);
    }
    for (int i = 0; i < kSmallFiles; ++i) {
        QFile file(tree + QStringLiteral("/lib/site/module_%1.py").arg(i));
        file.open(QIODevice::WriteOnly);
        // For i = 7 the line "x = 7" with its newline is 6 bytes, repeated to 1200; three-digit
        // numbers give 1600 bytes.
        file.write(QByteArray("x = %1\n").replace("%1", QByteArray::number(i)).repeated(200));
    }
    // The archive gets a folder of its own because main passes that folder to nginx, apart from
    // the unpacked tree and the peer's files.
    const QString zip = QDir(work).filePath(QStringLiteral("www/runtime.zip"));
    QDir().mkpath(QFileInfo(zip).path());
    // An empty path tells main that packing failed, and it stops before starting the server.
    if (!run(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(ORVEXDECK_RUNTIME_ARCHIVES_FIXTURE "/make_runtime_archive.py"), QStringLiteral("folder"),
              tree, QStringLiteral("runtime"), zip}))
        return {};
    QDir(tree).removeRecursively();
    return zip;
}

// curl -o, sha256sum and unzip of the package, one after the other.
double peerSeconds(const QUrl &url, const QString &work, const QString &sha256)
{
    const QString archive = QDir(work).filePath(QStringLiteral("peer.zip"));
    const QString folder = QDir(work).filePath(QStringLiteral("peer"));
    // Leftovers are removed before the clock starts. unzip would otherwise ask about overwriting
    // existing files, and the deletion would count as tool time.
    QFile::remove(archive);
    QDir(folder).removeRecursively();
    QElapsedTimer clock;
    clock.start();
    // Bypassing proxies and trusting the fixture certificate matches the installer's side, which
    // uses a NoProxy manager and the CA added in main. curl without -f also exits 0 on an HTTP
    // error page; the digest comparison below is what notices that.
    const bool fetched = run(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--noproxy"),
                                                      QStringLiteral("*"), QStringLiteral("--cacert"), kCertificate,
                                                      QStringLiteral("-o"), archive, url.toString()});
    QProcess hashing;
    hashing.start(QStringLiteral("sha256sum"), {archive});
    hashing.waitForFinished(-1);
    // sha256sum prints the digest first and the file name after it, so only the start of the
    // output is compared.
    const bool verified = hashing.readAllStandardOutput().startsWith(sha256.toLatin1());
    const bool unpacked = run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), folder});
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!fetched || !verified || !unpacked)
        std::printf("peer failed (curl %d, sha256sum %d, unzip %d)\n", fetched, verified, unpacked);
    QFile::remove(archive);
    QDir(folder).removeRecursively();
    return seconds;
}

// Shared between the collect coroutine and the loop in installSeconds. last stays empty if the
// stream ends without an event.
struct Collected {
    std::optional<RuntimeInstallProgress> last;
    bool closed = false;
};

// Both pointers are taken by value, so the coroutine frame keeps the event stream and the state
// alive while it is suspended. An empty optional from next() marks the end of the stream.
QCoro::Task<> collect(std::shared_ptr<RuntimeInstallEvents> events, std::shared_ptr<Collected> state)
{
    for (;;) {
        QCoro::Task<std::optional<RuntimeInstallProgress>> taking = events->next();
        std::optional<RuntimeInstallProgress> event = co_await std::move(taking);
        if (!event)
            break;
        state->last = event;
    }
    // Set after the final event is stored, so whoever sees closed can rely on last being final.
    state->closed = true;
}

// ready is true only if the last event had the ready stage. lastMessage is empty when there was no
// event or it carried no message.
struct OursOutcome {
    double seconds = 0;
    double longestStallMs = 0;
    QString lastMessage;
    bool ready = false;
};

OursOutcome installSeconds(const RuntimePackage &package, const QString &work)
{
    const QString target = QDir(work).filePath(QStringLiteral("home/runtime"));
    // Any earlier target is removed before timing starts, so the installer begins without one.
    QDir(target).removeRecursively();
    auto http = std::make_shared<QNetworkAccessManager>();
    http->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    RuntimeInstallerOptions options;
    options.applicationFolder = QCoreApplication::applicationDirPath();
    RuntimeInstaller installer(http, options);
    UiThreadPulse pulse;
    // Events already queued are handled here, before the clock and the pulse start measuring, so
    // they count in neither figure.
    QCoreApplication::processEvents();
    OursOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    pulse.startMeasuring();
    auto state = std::make_shared<Collected>();
    // The returned task is not kept: a QCoro task starts at once and goes on by itself after its
    // handle is dropped. Completion is therefore signalled through state->closed.
    collect(installer.install(std::make_shared<CancelSignal>(), package, target,
                              target + QStringLiteral(".download")),
            state);
    // The coroutine resumes from within these passes, and closed is checked again after each one.
    while (!state->closed)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const std::optional<RuntimeInstallProgress> &last = state->last;
    // Read before the target folder is deleted, so the cleanup is not part of the installation
    // time.
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    pulse.stopMeasuring();
    outcome.longestStallMs = pulse.longestGapMs();
    outcome.ready = last && last->stage == RuntimeInstallStage::ready;
    outcome.lastMessage = last && last->message ? *last->message : QString();
    QDir(target).removeRecursively();
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile certificate(kCertificate);
    certificate.open(QIODevice::ReadOnly);
    tls.addCaCertificate(QSslCertificate(certificate.readAll()));
    // Must happen before installSeconds sends its request, because requests without a TLS
    // configuration of their own take the default one, which now includes the fixture certificate.
    QSslConfiguration::setDefaultConfiguration(tls);

    // Declared before nginx and so destroyed after it: the folder outlives the server object that
    // uses it.
    QTemporaryDir work;
    const QString zip = makePackage(work.path());
    if (zip.isEmpty()) {
        std::printf("could not build the package\n");
        return 1;
    }
    RuntimePackage package;
    package.size = QFileInfo(zip).size();
    package.sha256 = Sha256Hasher::ofFile(zip).hexDigest();
    LoopbackNginx nginx(work.path(), QFileInfo(zip).path(), kCertificate, kKey);
    if (!nginx.listening()) {
        std::printf("nginx did not start\n");
        return 1;
    }
    package.url = nginx.url(QStringLiteral("runtime.zip")).toString();
    std::printf("package: %.1f MiB\n", double(package.size) / kMiB);

    const double peerBefore = peerSeconds(nginx.url(QStringLiteral("runtime.zip")), work.path(), package.sha256);
    const OursOutcome ours = installSeconds(package, work.path());
    const double peerAfter = peerSeconds(nginx.url(QStringLiteral("runtime.zip")), work.path(), package.sha256);
    if (!ours.ready) {
        std::printf("installation failed: %s\n", qPrintable(ours.lastMessage));
        return 1;
    }
    // Averaging the runs on either side evens out a steady drift in machine speed. With 2.0 s
    // before and 2.4 s after, the peer time is 2.2 s, and an installation of 3.3 s gives ratio
    // 1.50.
    const double peer = (peerBefore + peerAfter) / 2;
    std::printf("curl + sha256sum + unzip: %.2f s and %.2f s; RuntimeInstaller: %.2f s\n", peerBefore, peerAfter,
                ours.seconds);
    std::printf("UI thread longest stall: %.1f ms, ratio to a 16.7 ms frame %.2f (bar <= 1)\n", ours.longestStallMs,
                ours.longestStallMs / kFrameMs);
    std::printf("runtime install ratio (ours / curl + sha256sum + unzip): %.2f (bar <= 1.5); UI stall ratio %.2f "
                "(bar <= 1)\n",
                ours.seconds / peer, ours.longestStallMs / kFrameMs);
    return 0;
}
