// Start-up time: from process start to the first frame shown, for OrvexDeck and for a
// minimal Qt Quick window started the same way, in the same run. Both print one
// marker line on standard error when that frame has been presented. Runs alternate
// between the two; the medians are compared. Last line: the ratio (bar: <= 1.3).
#include "bench_median.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr int kGiveUpMs = 30000;

std::optional<double> timeToFirstFrame(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(kGiveUpMs))
        return std::nullopt;
    QByteArray seen;
    std::optional<double> elapsedMs;
    while (timer.elapsed() < kGiveUpMs && process.state() == QProcess::Running) {
        if (!process.waitForReadyRead(100))
            continue;
        seen += process.readAllStandardError();
        if (seen.contains("orvexdeck: first-visible-frame")) {
            elapsedMs = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return elapsedMs;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEXDECK_STARTUP_TRACE"), QStringLiteral("1"));
    // A fresh application-support folder: no stored preferences influence the start.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());

    const QString orvexdeck = QStringLiteral(ORVEXDECK_APP_PATH);
    const QString baseline = QStringLiteral(BASELINE_APP_PATH);

    // One unmeasured start of each warms the file cache and the shader cache.
    timeToFirstFrame(orvexdeck, environment);
    timeToFirstFrame(baseline, environment);

    std::vector<double> orvexdeckTimes, peer;
    for (int run = 0; run < kRuns; ++run) {
        const auto a = timeToFirstFrame(orvexdeck, environment);
        const auto b = timeToFirstFrame(baseline, environment);
        if (!a || !b) {
            out << "start-up benchmark: a program did not report its first frame" << Qt::endl;
            return 1;
        }
        orvexdeckTimes.push_back(*a);
        peer.push_back(*b);
        out << QStringLiteral("run %1: OrvexDeck %2 ms, minimal Qt Quick window %3 ms")
                   .arg(run + 1)
                   .arg(*a, 0, 'f', 1)
                   .arg(*b, 0, 'f', 1)
            << Qt::endl;
    }
    const double ratio = median(orvexdeckTimes) / median(peer);
    out << QStringLiteral("median: OrvexDeck %1 ms, minimal Qt Quick window %2 ms")
               .arg(median(orvexdeckTimes), 0, 'f', 1)
               .arg(median(peer), 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("start-up ratio (OrvexDeck / minimal Qt Quick window, first frame shown): %1 (bar <= 1.3)")
               .arg(ratio, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
